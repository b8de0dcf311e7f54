#include "foundation/LangResource.h"

#include <cstdio>

#include "foundation/BuiltInForms.h"
#include "foundation/FSClasses.h"
#include "foundation/FormXML.h"
#include "foundation/WideFileUtils.h"
#include "foundation/XmlDoc.h"

namespace {
TShowInformationProc GShowInformation = nullptr;
}

bool MakeLanguageResource(std::string& FileName) {
    FileName.clear();
    std::string value;
    TFormXMLMode mode;
    const char* defName;
    if (WideFindCmdLineSwitch("MakeLangRes", "-/", true, value)) {
        mode = TFormXMLMode::Language;
        defName = MakeLangResDefaultName;
    } else if (WideFindCmdLineSwitch("MakeFormRes", "-/", true, value)) {
        mode = TFormXMLMode::Form;
        defName = MakeFormResDefaultName;
    } else {
        return false;
    }
    if (!value.empty() && value[0] == ':') value.erase(0, 1);
    std::string outName = value.empty() ? std::string(defName) : value;

    TXmlDocPtr doc = XmlNewDocument("LanguageResource");
    xmlNode* root = XmlRoot(doc.get());
    xmlNode* forms = nullptr;
    for (const TBuiltInForm& f : EnumBuiltInForms()) {
        if (!IsBuiltInFormStream(f)) continue;
        TTempMemoryStream stream(f.Data, static_cast<int64_t>(f.Size));
        TXmlDocPtr form = FormStreamToXML(stream, mode);
        if (!forms) forms = XmlAddChild(root, "Forms");
        // The conversion's own line breaks would break the file's indentation.
        XmlRemoveBlankText(XmlAppendCopy(forms, XmlRoot(form.get())));
    }
    XmlSaveFile(doc.get(), WideNormalizePath(outName));
    FileName = outName;
    return true;
}

void SetShowInformationProc(TShowInformationProc Proc) {
    GShowInformation = Proc;
}

void ShowLanguageResourceDone(const std::string& FileName) {
    std::string text = std::string(MakeLangResDoneText) + FileName;
    if (GShowInformation) {
        GShowInformation("Information", text);
    } else {
        std::fputs((text + "\n").c_str(), stdout);
        std::fflush(stdout);
    }
}
