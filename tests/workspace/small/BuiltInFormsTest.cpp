// Every built-in form of the program reads as its binary form stream and as the XML form file
// converted from it, and both give the same components with the same property values.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "controls/QZMsgBox.h"
#include "foundation/BuiltInForms.h"
#include "foundation/FSClasses.h"
#include "foundation/FormXML.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "foundation/XFormReader.h"
#include "rtl/Collection.h"
#include "rtl/StringList.h"
#include "tests/platform/rtl/TestFiles.h"
#include "tests/platform/vcl/VclTestInput.h"
#include "vcl/Application.h"
#include "workspace/batch/BConverterForm.h"
#include "workspace/batch/ConvertQuery.h"
#include "workspace/batch/ShutDown.h"
#include "workspace/dvdcreate/ConfirmErase.h"
#include "workspace/editors/VideoClipForm.h"
#include "workspace/editors/VideoEditForm.h"
#include "workspace/formats/CustomProfileForm.h"
#include "workspace/formats/SettingsForm.h"
#include "workspace/dvdcreate/DVDCreateForm.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/options/OptionsForm.h"
#include "workspace/options/UpdateMainForm.h"
#include "workspace/small/About.h"
#include "workspace/small/Properties.h"
#include "workspace/start/AddProgress.h"
#include "workspace/start/InputQuery.h"
#include "workspace/start/ProgramStart.h"
#include "workspace/start/Splash.h"
#include "workspace/tools/ToolsForm.h"
#include "workspace/tools/TransferForm.h"
#include "workspace/tools/UsbSetForm.h"

namespace {

const TClassInfo* const ProgramForms[] = {
    TBConverterForm::StaticClassInfo(),  TConvertQueryForm::StaticClassInfo(),
    TShutDownForm::StaticClassInfo(),    TMainForm::StaticClassInfo(),
    TAboutForm::StaticClassInfo(),       TPropertiesForm::StaticClassInfo(),
    TAddProgressForm::StaticClassInfo(), TInputQueryForm::StaticClassInfo(),
    TSplashForm::StaticClassInfo(),      TConfirmEraseForm::StaticClassInfo(),
    TVideoEditForm::StaticClassInfo(),   TVideoClipForm::StaticClassInfo(),
    TSettingsForm::StaticClassInfo(),    TCustomProfileForm::StaticClassInfo(),
    TDVDCreateForm::StaticClassInfo(),
    TOptionsForm::StaticClassInfo(),     TUpdateMainForm::StaticClassInfo(),
    TToolsForm::StaticClassInfo(),       TTransferForm::StaticClassInfo(),
    TUsbSetForm::StaticClassInfo(),
    TMsgBoxForm::StaticClassInfo(),
};

// The published values of A and B as one text each, sub-objects, lists and collections included.
void Describe(TObject* O, const std::string& Path, std::string& Out, int Depth) {
    if (!O || Depth > 4) return;
    if (auto* s = dynamic_cast<TStrings*>(O)) Out += Path + "=" + s->Text() + "\n";
    if (auto* c = dynamic_cast<TCollection*>(O))
        for (int i = 0; i < c->Count(); ++i)
            Describe(c->Items(i), Path + "[" + std::to_string(i) + "]", Out, Depth + 1);
    for (const TPropInfo* p : GetPropList(O->ClassInfo())) {
        const std::string at = Path + "." + p->Name;
        switch (p->Kind()) {
        case tkInteger:
        case tkChar:
        case tkEnumeration:
        case tkSet:
        case tkInt64:
            Out += at + "=" + std::to_string(GetOrdProp(O, p)) + "\n";
            break;
        case tkFloat:
            Out += at + "=" + std::to_string(GetFloatProp(O, p)) + "\n";
            break;
        case tkString:
        case tkLString:
        case tkWString:
            Out += at + "=" + GetStrProp(O, p) + "\n";
            break;
        case tkClass: {
            TObject* sub = GetObjectProp(O, p);
            if (auto* c = dynamic_cast<TComponent*>(sub))
                Out += at + "->" + c->Name() + "\n";
            else
                Describe(sub, at, Out, Depth + 1);
            break;
        }
        default:
            break;
        }
    }
}

std::string DescribeForm(TComponent* Form) {
    std::string out;
    Describe(Form, Form->ClassInfo()->Name, out, 0);
    for (int i = 0; i < Form->ComponentCount(); ++i)
        Describe(Form->Components(i), Form->Components(i)->Name(), out, 0);
    return out;
}

class BuiltInFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        VclTestSetScreen();
        InstallFormLoaders();
    }
    void TearDown() override { AppShutdown(); }
};

TEST_F(BuiltInFormsTest, EveryFormReadsAlikeFromItsStreamAndFromItsXmlFile) {
    std::set<std::string> streams;
    for (const TBuiltInForm& f : EnumBuiltInForms())
        if (IsBuiltInFormStream(f)) streams.insert(f.Name);
    ASSERT_EQ(streams.size(), std::size(ProgramForms)) << "a built-in form is missing from this test's table";
    for (const TClassInfo* cls : ProgramForms) {
        SCOPED_TRACE(cls->Name);
        const TBuiltInForm* f = FindBuiltInForm(cls->Name);
        ASSERT_NE(f, nullptr);
        std::unique_ptr<TComponent> binary(AsComponent(cls->Create(nullptr)));
        TMemoryStream s;
        s.WriteBuffer(f->Data, static_cast<int32_t>(f->Size));
        s.SetPosition(0);
        ASSERT_NO_THROW(ReadFormStream(s, binary.get()));
        EXPECT_GT(binary->ComponentCount(), 0);
        const std::string fromStream = DescribeForm(binary.get());
        binary.reset(); // the form's name is free again

        TTempMemoryStream ts(f->Data, static_cast<int64_t>(f->Size));
        const std::string xml =
            "<?xml version=\"1.0\"?>\n<xform>" + FormStreamToXMLText(ts, TFormXMLMode::Form) + "</xform>";
        TXmlDocPtr doc = XmlParseText(xml, std::string(cls->Name) + ".xfm");
        ASSERT_TRUE(doc);
        std::unique_ptr<TComponent> fromXml(AsComponent(cls->Create(nullptr)));
        ASSERT_NO_THROW(TXMLReader(doc.get()).ReadRootComponent(fromXml.get()));

        // The first line that differs, so a failure names the property.
        std::istringstream a(fromStream), b(DescribeForm(fromXml.get()));
        while (true) {
            std::string la = "<end>", lb = "<end>";
            const bool more = static_cast<bool>(std::getline(a, la)) | static_cast<bool>(std::getline(b, lb));
            if (!more) break;
            ASSERT_EQ(la, lb);
        }
    }
}

// The splash window as the program makes it, with a broken form file in the program folder or
// in its "xforms" folder: the built-in form stands in and the log says why.
TEST_F(BuiltInFormsTest, ABrokenFormFileGivesWayToTheBuiltInForm) {
    for (const std::string sub : {"", "xforms/"}) {
        SCOPED_TRACE("folder " + sub);
        TTestFolder prog("broken-xfm");
        std::filesystem::create_symlink(std::string(VC_PROGRAM_DIR) + "/QZ_Log.so", prog / "QZ_Log.so");
        std::filesystem::create_directories(prog / "xforms");
        WriteWholeFile(prog / (sub + "TSplashForm.xfm"),
                       "<?xml version=\"1.0\"?><xform><TSplashForm Name=\"SplashForm\" Caption=\"Mine\">"
                       "<TNoSuchControl Name=\"Broken\"/></TSplashForm></xform>");
        SetAppFolderOverride(prog.Path());
        LogInit("forms.txt", -1, 0, 0);
        std::unique_ptr<TSplashForm> f;
        ASSERT_NO_THROW(f.reset(CreateForm<TSplashForm>(nullptr)));
        EXPECT_EQ(f->FindComponent("Broken"), nullptr);
        EXPECT_GT(f->ComponentCount(), 0) << "the built-in form's components";
        EXPECT_TRUE(f->FormFileName().empty());
        f.reset();
        SetAppFolderOverride("");
        const std::string log = ReadWholeFile(prog / "Log/forms.txt");
        EXPECT_NE(log.find("Form file of TSplashForm not used"), std::string::npos) << log;
    }
}

} // namespace
