// Every built-in form of the program reads as its binary form stream and as the XML form file
// converted from it, and both give the same components with the same property values.
#include <gtest/gtest.h>

#include <map>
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
#include "skin/ControlSkin.h"
#include "skin/SkinEngine.h"
#include "skin/SkinForm.h"
#include "skin/SkinItem.h"
#include "tests/platform/rtl/TestFiles.h"
#include "tests/platform/vcl/VclTestInput.h"
#include "vcl/Application.h"
#include "workspace/batch/BConverterForm.h"
#include "workspace/batch/ConvertQuery.h"
#include "workspace/batch/ShutDown.h"
#include "workspace/dvdcreate/ConfirmErase.h"
#include "workspace/dvdcreate/DVDCreateForm.h"
#include "workspace/editors/VideoClipForm.h"
#include "workspace/editors/VideoEditForm.h"
#include "workspace/formats/CustomProfileForm.h"
#include "workspace/formats/SettingsForm.h"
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
    TDVDCreateForm::StaticClassInfo(),   TOptionsForm::StaticClassInfo(),
    TUpdateMainForm::StaticClassInfo(),  TToolsForm::StaticClassInfo(),
    TTransferForm::StaticClassInfo(),    TUsbSetForm::StaticClassInfo(),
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

// A form file that the program writes from a built-in form makes a window its code can use:
// every component the window's class names is in it.
TEST_F(BuiltInFormsTest, EveryFormsXmlFileHoldsEveryComponentItsClassNames) {
    for (const TClassInfo* cls : ProgramForms) {
        SCOPED_TRACE(cls->Name);
        const TBuiltInForm* f = FindBuiltInForm(cls->Name);
        ASSERT_NE(f, nullptr);
        TTempMemoryStream ts(f->Data, static_cast<int64_t>(f->Size));
        const std::string xml =
            "<?xml version=\"1.0\"?>\n<xform>" + FormStreamToXMLText(ts, TFormXMLMode::Form) + "</xform>";
        TXmlDocPtr doc = XmlParseText(xml, std::string(cls->Name) + ".xfm");
        ASSERT_TRUE(doc);
        std::unique_ptr<TComponent> fromXml(AsComponent(cls->Create(nullptr)));
        ASSERT_NO_THROW(TXMLReader(doc.get()).ReadRootComponent(fromXml.get()));
        EXPECT_EQ(XFormMissingComponent(fromXml.get(), TSkinForm::StaticClassInfo()), "");
    }
}

// The skin names a component holds once read (its own and those of sub-objects such as the
// caption buttons), defaults included: every published text property whose name ends in
// "SkinName".
// Each name maps to the first property that holds it.
void CollectSkinNames(TObject* O, const std::string& Path, std::map<std::string, std::string>& Out,
                      int Depth = 0) {
    if (!O || Depth > 1) return;
    for (const TPropInfo* p : GetPropList(O->ClassInfo())) {
        if (p->Kind() == tkClass) {
            TObject* sub = GetObjectProp(O, p);
            if (!dynamic_cast<TComponent*>(sub)) CollectSkinNames(sub, Path + "." + p->Name, Out, Depth + 1);
        } else if ((p->Kind() == tkString || p->Kind() == tkLString || p->Kind() == tkWString) &&
                   p->Name.ends_with("SkinName")) {
            const std::string v = GetStrProp(O, p);
            if (!v.empty()) Out.emplace(v, Path + "." + p->Name);
        }
    }
}

// Only a form's own skin item takes the parts it lacks from "InheritFrom"; any other user of a
// whole item draws from the item's own parts.
enum class TTakesInherited { No, Yes };

// What is wrong with one skin name in the Default skin; empty when it draws. A name without a
// part number may name a whole item (a form's frame, an image list's slices): the item must be
// there, with parts of its own unless inherited ones count; one with a part number needs that
// part.
std::string SkinNameProblem(const std::string& Name, TTakesInherited Inherited) {
    std::string item;
    int id = 0;
    if (!ParseSkinName(Name, item, id)) return "names no item";
    TSkinItem* it = SkinEngine->FindItem(item);
    if (!it) return "no item \"" + item + "\"";
    std::vector<TSkinItemPart*> parts;
    if (Name.find('(') == std::string::npos) {
        // An image list's item is its picture alone.
        if (it->GetPartCount() == 0 && !it->FImage.NamesFile() && Inherited == TTakesInherited::No)
            return "item \"" + item + "\" has neither parts nor a picture of its own";
        for (int p = 0; p < it->GetPartCount(); ++p)
            parts.push_back(it->GetPart(p));
    } else if (TSkinItemPart* part = it->FindPartById(id)) {
        parts.push_back(part);
    } else {
        return "no part " + std::to_string(id) + " in \"" + item + "\"";
    }
    for (TSkinItemPart* part : parts)
        for (int s = 0; s < part->GetStateCount(); ++s)
            if (!part->GetState(s)->IsShape() && !part->GetState(s)->GetImage())
                return "no picture for state " + std::to_string(s) + " of part " + std::to_string(part->FId);
    return "";
}

// Every form read with the Default skin finds each item, part and picture it names; a missing
// one would only make a window silently plainer, so this lists them all.
TEST_F(BuiltInFormsTest, EveryFormFindsItsSkinInTheDefaultSkin) {
    InitSkinEngine();
    ASSERT_TRUE(LoadStartSkin(std::string(VC_PROGRAM_DIR) + "/Skin/Default"));
    std::map<std::string, std::string> names;
    std::set<std::string> missing;
    for (const TClassInfo* cls : ProgramForms) {
        const TBuiltInForm* f = FindBuiltInForm(cls->Name);
        ASSERT_NE(f, nullptr) << cls->Name;
        std::unique_ptr<TComponent> form(AsComponent(cls->Create(nullptr)));
        TMemoryStream s;
        s.WriteBuffer(f->Data, static_cast<int32_t>(f->Size));
        s.SetPosition(0);
        ASSERT_NO_THROW(ReadFormStream(s, form.get())) << cls->Name;
        CollectSkinNames(form.get(), cls->Name, names);
        for (int i = 0; i < form->ComponentCount(); ++i)
            CollectSkinNames(form->Components(i), std::string(cls->Name) + "." + form->Components(i)->Name(),
                             names);
    }
    EXPECT_GT(names.size(), 50u);
    for (const auto& [name, where] : names) {
        const bool formItem = where.ends_with(".SkinName") && where.find('.') == where.rfind('.');
        const TTakesInherited inherited = formItem ? TTakesInherited::Yes : TTakesInherited::No;
        if (std::string why = SkinNameProblem(name, inherited); !why.empty())
            missing.insert("\"" + name + "\" (" + where + "): " + why);
    }
    std::string list;
    for (const std::string& m : missing)
        list += "\n  " + m;
    EXPECT_TRUE(missing.empty()) << missing.size() << " skin names the Default skin lacks:" << list;
    FinalizeSkinEngine();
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
