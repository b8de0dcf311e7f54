#include <gtest/gtest.h>

#include "LangTestComponents.h"
#include "LangTestUtil.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"

namespace {
// A form with a panel (a frame) holding a button and a list, and a label on the form.
struct TTestForm {
    TTestForm() {
        Form = new TLtForm(nullptr);
        Form->SetName("MainForm");
        Panel = Make("Panel1", Form);
        Panel->FScrolling = true;
        Button = Make("btnOK", Panel);
        Button->FCaption = "OK";
        List = Make("lvTasks", Panel);
        List->FItems->SetText("x\ny\nz");
        for (int i = 0; i < 2; ++i)
            static_cast<TLtColumn*>(List->FColumns->Add())->FCaption = "c";
        Label = Make("lblInfo", Form);
        Label->FHandlesLanguage = false;
    }
    ~TTestForm() { delete Form; }
    TLtControl* Make(const char* Name, TLtControl* Parent) {
        auto* c = new TLtControl(Form);
        c->SetName(Name);
        c->SetParentComponent(Parent);
        return c;
    }
    TLtForm* Form;
    TLtControl *Panel, *Button, *List, *Label;
};

const char* ByName =
    "<Forms><MainForm Caption=\"Converter\" Name=\"Other\">"
    "<btnOK Caption=\"Start\" Hint=\"Go\" Left=\"abc\" Color=\"clRed\" Big=\"12345678901\"/>"
    "<lvTasks><Items.Strings>a\nb</Items.Strings>"
    "<Columns>\n <i Caption=\"First\" Width=\"$20\"/> <i Caption=\"Second\"/> <i "
    "Caption=\"Third\"/></Columns>"
    "<Font Name=\"DejaVu Sans\" Size=\"11\"/></lvTasks>"
    "<lblInfo Caption=\"Before\" Color=\"clNoSuchColour\" Hint=\"never\"><Font Size=\"99\"/></lblInfo>"
    "</MainForm></Forms>";

const char* ByAttribute = "<Forms><TLtForm name=\"MainForm\" Caption=\"Umwandler\">"
                          "<TLtControl name=\"btnOK\" Caption=\"Los\"/>"
                          "<TLtControl name=\"lvTasks\"><Columns><i Caption=\"Erste\"/></Columns>"
                          "<x name=\"Items.Strings\">eins</x></TLtControl>"
                          "</TLtForm>"
                          "<SecondForm Caption=\"Zweites\"><btnOK Caption=\"Weiter\"/></SecondForm>"
                          "</Forms>";

class LangTranslateTest : public ::testing::Test {
protected:
    void SetUp() override {
        FinalizeLanguages();
        InstallLtHooks(&Forms);
        LtMessages().clear();
        Folder.Write("Languages/en.dat",
                     LangFile("ENU", "English",
                              std::string("<Default><Font Name=\"Serif\" Size=\"12\"/></Default>") + ByName,
                              " LangID=\"1033\""));
        Folder.Write("Languages/de.dat", LangFile("DEU", "Deutsch", ByAttribute, " LangID=\"1031\""));
        ASSERT_EQ(2, LanguageMgr()->LoadFolder(Folder.Path("Languages/*.dat")));
    }
    void TearDown() override {
        FinalizeLanguages();
        TranslationHooks() = {};
    }
    int Count(const std::string& Target, uint32_t Msg) {
        int n = 0;
        for (auto& m : LtMessages())
            n += m.Target == Target && m.Msg == Msg;
        return n;
    }
    TTempProgramFolder Folder;
    std::vector<TComponent*> Forms;
};
} // namespace

TEST_F(LangTranslateTest, NothingWithoutACurrentLanguage) {
    TTestForm f;
    EXPECT_FALSE(TranslateForm(f.Form));
    EXPECT_FALSE(TranslateComponent(f.Button));
    EXPECT_EQ("OK", f.Button->FCaption);
}

TEST_F(LangTranslateTest, ByNameStyle) {
    TTestForm f;
    ASSERT_TRUE(SetLanguage("ENU"));
    EXPECT_TRUE(TranslateForm(f.Form));
    EXPECT_EQ("MainForm", f.Form->Name()); // "Name" is never applied
    EXPECT_EQ("Converter", f.Form->FCaption);
    EXPECT_EQ("Serif", f.Form->FFont->FName);
    EXPECT_EQ(12, f.Form->FFont->FSize);
    // The button sits in a panel and is found on the form.
    EXPECT_EQ("Start", f.Button->FCaption);
    EXPECT_EQ("Go", f.Button->FHint);
    EXPECT_EQ(0, f.Button->FLeft);
    EXPECT_EQ(ltclRed, f.Button->FColor);
    EXPECT_EQ(12345678901LL, f.Button->FBig);
    EXPECT_EQ("a\r\nb\r\n", f.List->FItems->Text());
    ASSERT_EQ(2, f.List->FColumns->Count());
    EXPECT_EQ("First", static_cast<TLtColumn*>(f.List->FColumns->Items(0))->FCaption);
    EXPECT_EQ(32, static_cast<TLtColumn*>(f.List->FColumns->Items(0))->FWidth);
    EXPECT_EQ("Second", static_cast<TLtColumn*>(f.List->FColumns->Items(1))->FCaption);
    EXPECT_EQ(11, f.List->FFont->FSize);
    EXPECT_EQ("Sans", f.List->FFont->FName); // "Name" is never applied, in any element
    // A colour name that does not exist stops that component only, where it stands.
    EXPECT_EQ("Before", f.Label->FCaption);
    EXPECT_EQ("", f.Label->FHint);
    EXPECT_EQ(8, f.Label->FFont->FSize);

    // The same component twice in a row: its element is looked up once.
    TLanguageItem* item = LanguageMgr()->Current();
    f.Button->FCaption = "x";
    int32_t before = item->XPathEvaluations();
    EXPECT_TRUE(TranslateComponent(f.Button));
    EXPECT_TRUE(TranslateComponent(f.Button));
    EXPECT_EQ(before + 1, item->XPathEvaluations());
    EXPECT_EQ("Start", f.Button->FCaption);
}

TEST_F(LangTranslateTest, ByAttributeStyleAndComponentLookups) {
    TTestForm f;
    ASSERT_TRUE(SetLanguage("DEU"));
    EXPECT_TRUE(TranslateForm(f.Form));
    EXPECT_EQ("Umwandler", f.Form->FCaption);
    EXPECT_EQ("Los", f.Button->FCaption);
    EXPECT_EQ("Erste", static_cast<TLtColumn*>(f.List->FColumns->Items(0))->FCaption);
    EXPECT_EQ("c", static_cast<TLtColumn*>(f.List->FColumns->Items(1))->FCaption);
    EXPECT_EQ("eins\r\n", f.List->FItems->Text());
    TLanguageItem* item = LanguageMgr()->Current();
    EXPECT_TRUE(item->AttributeStyle());

    // A control built at run time takes the texts of a designed one.
    auto* extra = new TLtControl(f.Form);
    extra->SetName("btnExtra");
    EXPECT_TRUE(TranslateComponentAs(extra, "btnOK"));
    EXPECT_EQ("Los", extra->FCaption);

    f.Button->FCaption = "x";
    EXPECT_TRUE(TranslateComponent(f.Button));
    EXPECT_EQ("Los", f.Button->FCaption);
}

// A file may hold forms of both styles: once one form was found by its class and "name", a
// later form written by name, and its components, are still found by name.
TEST_F(LangTranslateTest, AFormByNameIsFoundAfterOneByAttribute) {
    TTestForm first, second;
    second.Form->SetName("SecondForm");
    ASSERT_TRUE(SetLanguage("DEU"));
    EXPECT_TRUE(TranslateForm(first.Form));
    EXPECT_EQ("Umwandler", first.Form->FCaption);
    ASSERT_TRUE(LanguageMgr()->Current()->AttributeStyle());
    EXPECT_TRUE(TranslateForm(second.Form));
    EXPECT_EQ("Zweites", second.Form->FCaption);
    EXPECT_EQ("Weiter", second.Button->FCaption);
    second.Button->FCaption = "x";
    EXPECT_TRUE(TranslateComponent(second.Button));
    EXPECT_EQ("Weiter", second.Button->FCaption);
}

TEST_F(LangTranslateTest, AFrameCanKeepItsObject) {
    TTestForm f;
    f.Panel->FSkipTranslation = f.Button;
    ASSERT_TRUE(SetLanguage("ENU"));
    TranslateForm(f.Form);
    EXPECT_EQ("OK", f.Button->FCaption);
    EXPECT_EQ("a\r\nb\r\n", f.List->FItems->Text());
    EXPECT_GT(Count("Panel1", WM_TRANSLATECONTROL), 0);
    EXPECT_EQ(0, Count("btnOK", WM_TRANSLATECONTROL)); // only forms, frames and scroll boxes are asked
}

TEST_F(LangTranslateTest, AHandlerThatTranslatesTheObjectIsNotAskedAgain) {
    TTestForm f;
    f.Panel->FTranslateItself = f.Button;
    ASSERT_TRUE(SetLanguage("ENU"));
    TranslateForm(f.Form);
    EXPECT_EQ("Start", f.Button->FCaption);
    EXPECT_EQ(1, f.Button->Tag());
}

TEST_F(LangTranslateTest, LanguageChangeReachesEveryFormAndControl) {
    TTestForm f, g;
    g.Form->SetName("MainForm"); // the same element translates both
    f.Button->FHandlesLanguage = true;
    Forms = {f.Form, g.Form};
    ASSERT_TRUE(SetLanguage("ENU"));
    ASSERT_TRUE(TranslateAllForms());
    ASSERT_TRUE(SetLanguage("DEU"));
    LtMessages().clear();
    EXPECT_TRUE(TranslateAllForms());
    for (TTestForm* t : {&f, &g}) {
        EXPECT_EQ("Umwandler", t->Form->FCaption);
        EXPECT_EQ("Los", t->Button->FCaption);
    }
    // Form first, then depth first in control order; unhandled controls get the skin message.
    std::vector<std::pair<std::string, uint32_t>> seen;
    for (auto& m : LtMessages())
        if (m.Msg != WM_TRANSLATECONTROL) seen.emplace_back(m.Target, m.Msg);
    std::vector<std::pair<std::string, uint32_t>> one = {
        {"MainForm", WM_LANGUAGECHANGED}, {"Panel1", WM_LANGUAGECHANGED},  {"Panel1", CM_SKINCHANGED},
        {"btnOK", WM_LANGUAGECHANGED},    {"lvTasks", WM_LANGUAGECHANGED}, {"lvTasks", CM_SKINCHANGED},
        {"lblInfo", WM_LANGUAGECHANGED},  {"lblInfo", CM_SKINCHANGED}};
    ASSERT_GE(seen.size(), one.size());
    EXPECT_EQ(one, std::vector(seen.begin(), seen.begin() + static_cast<long>(one.size())));
    EXPECT_EQ(0, Count("MainForm", CM_SKINCHANGED));
    EXPECT_EQ(1, Count("btnOK", CM_SKINCHANGED)); // only the second form's button leaves it unhandled
}

TEST_F(LangTranslateTest, MissingFormElementStillAnnouncesTheChange) {
    TTestForm f;
    f.Form->SetName("OtherForm");
    ASSERT_TRUE(SetLanguage("ENU"));
    EXPECT_TRUE(TranslateForm(f.Form));
    EXPECT_EQ("OK", f.Button->FCaption);
    EXPECT_EQ(1, Count("OtherForm", WM_LANGUAGECHANGED));
    EXPECT_EQ(1, Count("btnOK", CM_SKINCHANGED));
}
