#include <gtest/gtest.h>

#include <exception>
#include <random>

#include "LangTestUtil.h"
#include "foundation/LangMgr.h"
#include "rtl/StringList.h"
#include "rtl/Threads.h"

namespace {
class LangMgrTest : public ::testing::Test {
protected:
    void SetUp() override { FinalizeLanguages(); }
    void TearDown() override {
        FinalizeLanguages();
        SetLangIdChangedProc(nullptr);
    }
    int32_t Load() { return LanguageMgr()->LoadFolder(Folder.Path("Languages/*.dat")); }
    TTempProgramFolder Folder;
};

int32_t GLastLangId = -1;
int GHandled = 0;
struct THandler {
    void Handle(TObject*, std::exception_ptr) { ++GHandled; }
};
} // namespace

TEST_F(LangMgrTest, NoFolderGivesNoLanguagesAndEmptyTexts) {
    EXPECT_EQ(0, InitLanguages(Folder.Path("Languages/*.dat")));
    EXPECT_EQ("", GetLangString("Info_Title"));
    EXPECT_EQ("dflt", GetLangStringDef("Info_Title", "dflt"));
    EXPECT_FALSE(SetLanguage("ENU"));
}

TEST_F(LangMgrTest, FindsValidFilesAndSkipsBadOnes) {
    Folder.Write("Languages/en.dat",
                 LangFile("ENU", "English", "<Strings><Info_Title>Info</Info_Title></Strings>"));
    Folder.Write("Languages/de.dat",
                 LangFile("DEU", "Deutsch", "<Strings><Info_Title>Hinweis</Info_Title></Strings>"));
    Folder.Write("Languages/noname.dat", LangFile("XXX", "", ""));
    Folder.Write("Languages/other.dat", "<Other Id=\"OTH\" name=\"x\"/>");
    Folder.Write("Languages/broken.dat", "<LanguageResource Id=\"B\" name=\"b\"><Strings>");
    Folder.Write("Languages/entity.dat", "<!DOCTYPE a [<!ENTITY e SYSTEM \"/etc/passwd\">]>"
                                         "<LanguageResource Id=\"ENT\" name=\"&e;\"/>");
    Folder.Write("Languages/en.txt", LangFile("TXT", "Text", ""));
    THandler h;
    ApplicationHandleException() = MakeEvent<&THandler::Handle>(&h);
    GHandled = 0;
    EXPECT_EQ(2, Load());
    ApplicationHandleException() = nullptr;
    EXPECT_GE(GHandled, 1); // the file that is not well-formed
    TStringList names;
    EXPECT_EQ(2, LanguageMgr()->FillList(&names));
    EXPECT_NE(-1, names.IndexOf("Deutsch"));
    EXPECT_EQ(-1, LanguageMgr()->CurrentIndex());
}

TEST_F(LangMgrTest, SelectionByIdKeepsThePreviousLanguageForAnUnknownId) {
    Folder.Write("Languages/en.dat",
                 LangFile("ENU", "English", "<Strings><Info_Title>Info</Info_Title><Empty/></Strings>",
                          " LangID=\"1033\""));
    Folder.Write("Languages/de.dat",
                 LangFile("DEU", "Deutsch", "<Strings><Info_Title>Hinweis</Info_Title></Strings>"));
    ASSERT_EQ(2, Load());
    SetLangIdChangedProc([](int32_t id) { GLastLangId = id; });
    EXPECT_TRUE(SetLanguage("enu"));
    EXPECT_EQ(1033, GLastLangId);
    EXPECT_EQ("Info", GetLangString("Info_Title"));
    EXPECT_EQ("Info", GetLangStringW("Info_Title"));
    EXPECT_EQ("", GetLangStringDef("Empty", "dflt"));
    EXPECT_EQ("dflt", GetLangStringDef("Missing", "dflt"));
    int32_t index = LanguageMgr()->CurrentIndex();
    EXPECT_FALSE(SetLanguage("FRA"));
    EXPECT_EQ(index, LanguageMgr()->CurrentIndex());
    EXPECT_EQ("Info", GetLangString("Info_Title"));
    EXPECT_TRUE(SetLanguage("DEU"));
    EXPECT_EQ("Hinweis", GetLangString("Info_Title"));
}

TEST_F(LangMgrTest, DisplayNameHeaderFontAndHelp) {
    Folder.Write("Languages/a.dat", LangFile("A", "Name A", "", " LangID=\"1031\" LocaleName=\"Mine\""));
    Folder.Write("Languages/b.dat",
                 LangFile("B", "Name B", "", " LangID=\"0\" LocaleName=\"Locale B\" CodePage=\"x\""));
    Folder.Write(
        "Languages/c.dat",
        LangFile("C", "Name C",
                 "<Default><Font Charset=\"GB2312_CHARSET\" Name=\"DejaVu Sans\" Size=\"10\" Color=\"255\" "
                 "Style=\"Bold, Underline\"/><Help file=\"help\\guide.chm\"/></Default>"));
    Folder.Write("Languages/d.dat",
                 LangFile("D", "Name D",
                          "<Default><Font Charset=\"134\" Size=\"big\" Style=\"not-bold\"/></Default>"));
    ASSERT_EQ(4, Load());
    auto item = [](const char* id) {
        TLanguageMgr* m = LanguageMgr();
        for (int32_t i = 0; i < m->Languages()->Count(); ++i)
            if (m->Languages()->Items(i)->Id() == id) return m->Languages()->Items(i);
        return static_cast<TLanguageItem*>(nullptr);
    };
    EXPECT_EQ("German (Germany)", item("A")->GetDisplayName());
    EXPECT_EQ("Locale B", item("B")->GetDisplayName());
    EXPECT_EQ(0, item("B")->CodePage());
    EXPECT_EQ("Name C", item("C")->GetDisplayName());
    const TLanguageFont& c = item("C")->Font();
    EXPECT_EQ(134, c.Charset);
    EXPECT_EQ("DejaVu Sans", c.Name);
    EXPECT_EQ(10, c.Size);
    EXPECT_EQ(255, c.Color);
    EXPECT_EQ(LangFontBold | LangFontUnderline, c.Style);
    EXPECT_EQ(WideExpandFileName(Folder.Path("Languages/help/guide.chm")), item("C")->HelpFile());
    const TLanguageFont& d = item("D")->Font();
    EXPECT_EQ(1, d.Charset); // numbers are no charset names
    EXPECT_EQ(8, d.Size);
    EXPECT_EQ(LangFontBold, d.Style);
}

TEST_F(LangMgrTest, SelectNodeCachesTheLastExpression) {
    Folder.Write("Languages/en.dat", LangFile("ENU", "English", "<Formats><F1>x</F1></Formats>"));
    ASSERT_EQ(1, Load());
    ASSERT_TRUE(SetLanguage("ENU"));
    TLanguageItem* item = LanguageMgr()->Current();
    int32_t before = item->XPathEvaluations();
    EXPECT_NE(nullptr, item->SelectNode("/LanguageResource/Formats/F1"));
    EXPECT_NE(nullptr, item->SelectNode("/LanguageResource/Formats/F1"));
    EXPECT_EQ(before + 1, item->XPathEvaluations());
    EXPECT_EQ(nullptr, item->SelectNode("/LanguageResource/Formats/F2"));
    EXPECT_EQ(nullptr, item->SelectNode("Nope["));
}

// Random damage to a language file: skipped or loaded, never a crash.
TEST_F(LangMgrTest, DamagedFilesAreSkippedCleanly) {
    std::string seed =
        LangFile("ENU", "English", "<Strings><A>%s and %d</A></Strings><Forms><F a=\"1\"/></Forms>");
    std::mt19937 rng(7);
    for (int i = 0; i < 300; ++i) {
        std::string s = seed;
        for (int k = 0; k < 4; ++k)
            s[rng() % s.size()] = static_cast<char>(rng() % 256);
        Folder.Write("Languages/f.dat", s);
        int32_t n = Load();
        EXPECT_LE(n, 1);
        if (n == 1 && SetLanguage(LanguageMgr()->Languages()->Items(0)->Id())) {
            std::string t = GetLangString("A");
            EXPECT_NO_THROW(SafeFormat(t, {"x"}));
        }
    }
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    Folder.Write("Languages/f.dat", LangFile("DEEP", "Deep", "<Strings>" + deep + "</Strings>"));
    EXPECT_EQ(0, Load());
}
