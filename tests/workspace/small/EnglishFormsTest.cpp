// Every built-in form the program registers has its texts in the shipped English file: a form
// that the language-file switch cannot see (registered too late) or a file not regenerated after
// a new form fails here.
#include <gtest/gtest.h>

#include "foundation/BuiltInForms.h"
#include "foundation/FSClasses.h"
#include "foundation/FormXML.h"
#include "foundation/XmlDoc.h"
#include "workspace/start/ProgramStart.h"

TEST(EnglishFile, HoldsTheTextsOfEveryBuiltInForm) {
    InstallFormLoaders(); // every form the program can show
    TXmlDocPtr english = XmlLoadFile(std::string(VC_SOURCE_DIR) + "/data/Languages/ENU.dat");
    ASSERT_TRUE(english);
    xmlNode* forms = XmlChild(XmlRoot(english.get()), "Forms");
    ASSERT_NE(forms, nullptr);
    int count = 0;
    for (const TBuiltInForm& f : EnumBuiltInForms()) {
        if (!IsBuiltInFormStream(f)) continue;
        TTempMemoryStream stream(f.Data, static_cast<int64_t>(f.Size));
        TXmlDocPtr form = FormStreamToXML(stream, TFormXMLMode::Language);
        const std::string name = XmlName(XmlRoot(form.get()));
        EXPECT_NE(XmlChild(forms, name), nullptr)
            << name << " is missing from data/Languages/ENU.dat: its forms must be registered by "
            << "RegisterProgramForms (the switch runs before the display opens); then run "
               "scripts/make-lang.sh";
        ++count;
    }
    EXPECT_GE(count, 5);
}
