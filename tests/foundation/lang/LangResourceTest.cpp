#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "LangTestUtil.h"
#include "foundation/BuiltInForms.h"
#include "foundation/LangMgr.h"
#include "foundation/XmlDoc.h"

namespace {
struct TRun {
    int Status;
    std::string Out;
};

TRun RunDriver(const std::string& Cwd, const std::string& Args) {
    std::string cmd = "cd '" + Cwd + "' && '" LANG_DRIVER "' " + Args;
    FILE* p = popen(cmd.c_str(), "r");
    TRun r{-1, {}};
    if (!p) return r;
    std::array<char, 256> buf{};
    while (fgets(buf.data(), buf.size(), p))
        r.Out += buf.data();
    int st = pclose(p);
    r.Status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}
} // namespace

TEST(MakeLanguageResource, SwitchesWriteTheFilesAndEnd) {
    TTempProgramFolder dir;
    TRun none = RunDriver(dir.Dir(), "-other");
    EXPECT_EQ(3, none.Status);
    EXPECT_EQ("languages: 0\n", none.Out);

    TRun lang = RunDriver(dir.Dir(), "-MakeLangRes:out.dat");
    EXPECT_EQ(0, lang.Status);
    EXPECT_EQ("Make language resource file successfully complete.\r\nout.dat\n", lang.Out);
    TXmlDocPtr doc = XmlLoadFile(dir.Path("out.dat"));
    ASSERT_TRUE(doc);
    xmlNode* form = XmlChild(XmlChild(XmlRoot(doc.get()), "Forms"), "MainForm");
    ASSERT_NE(nullptr, form);
    EXPECT_EQ("OK", XmlAttr(XmlChild(XmlChild(form, "Panel1"), "btnOK"), "Caption"));

    // Only real forms: one element below "Forms".
    EXPECT_EQ(1u, XmlChildElements(XmlChild(XmlRoot(doc.get()), "Forms")).size());

    TRun abs = RunDriver(dir.Dir(), "'-MakeLangRes:" + dir.Path("de.dat") + "'");
    EXPECT_EQ(0, abs.Status);
    EXPECT_TRUE(WideFileExists(dir.Path("de.dat")));

    TRun forms = RunDriver(dir.Dir(), "/makeformres");
    EXPECT_EQ(0, forms.Status);
    EXPECT_NE(std::string::npos, forms.Out.find("MakeForms.xml"));
    doc = XmlLoadFile(dir.Path("MakeForms.xml"));
    ASSERT_TRUE(doc);
    EXPECT_NE(nullptr, XmlChild(XmlChild(XmlRoot(doc.get()), "Forms"), "TLtForm"));

    // The language switch wins; the name follows the switch directly too.
    TRun both = RunDriver(dir.Dir(), "/MAKEFORMRESx.xml -makelangresFrench.dat");
    EXPECT_EQ(0, both.Status);
    EXPECT_TRUE(WideFileExists(dir.Path("French.dat")));
    EXPECT_FALSE(WideFileExists(dir.Path("x.xml")));

    // A file that cannot be written ends the program with the error, without the message.
    TRun bad = RunDriver(dir.Dir(), "-MakeLangRes:nodir/out.dat 2>/dev/null");
    EXPECT_NE(0, bad.Status);
    EXPECT_EQ(std::string::npos, bad.Out.find("successfully"));
}

// The shipped English file: valid, selected by its Id, its formats fit the arguments passed.
TEST(EnglishLanguageFile, LoadsAndFormatsFit) {
    FinalizeLanguages();
    TTempProgramFolder dir;
    std::filesystem::create_directories(dir.Path("Languages"));
    std::filesystem::copy_file(std::string(VC_SOURCE_DIR) + "/data/Languages/ENU.dat", dir.Path("Languages/ENU.dat"));
    ASSERT_EQ(1, InitLanguages(GetAppFileNameW("Languages/*.dat")));
    ASSERT_TRUE(SetLanguage("ENU"));
    EXPECT_EQ(1033, LanguageMgr()->Current()->LangID());
    for (const char* id :
         {"Info_Title", "INF_BtnOk", "INF_Clear", "INF_UpdateVersion", "VF_AllFilter", "IFO_Filter",
          "ISO_Filter", "LBL_CustomButton_Caption", "INF_UNChcekAll", "INF_Frame_Erro"})
        EXPECT_NE("", GetLangString(id)) << id;
    EXPECT_EQ("Clear", GetLangString("INF_Clear"));
    EXPECT_EQ("Version:", GetLangString("INF_UpdateVersion"));
    // The catalogue's names and the forms' texts are found where they are looked up.
    for (const char* node : {"Formats", "Profiles", "Forms"})
        EXPECT_FALSE(XmlChildElements(LanguageMgr()->Current()->SelectNode(node)).empty()) << node;
    struct TCase {
        const char* Id;
        std::vector<TVarRec> Args;
    };
    const std::vector<TCase> cases = {
        {"INF_nChannel", {6}},
        {"INF_NeedSpace", {int64_t{4700}}},
        {"INF_AvailableSpace", {int64_t{12000}}},
        {"INF_ErrorAdd", {2}},
        {"INF_ErrorAddFile", {3, 2}},
        {"INF_Select_File", {0, 2, "a.xyz\r\nb.xyz"}},
        {"INF_Replace_File", {"movie.iso"}},
        {"INF_ShutDownInfo", {30}},
        {"INF_SplittTips", {"4 GB"}},
        {"INF_SplitterRange", {4096}},
        {"INF_Reso_TooSmall", {80, 80}},
        {"INF_Reso_TooLarge", {"H.264", 8192, 8192}},
        {"INF_Reso_Sizes", {"H.263", "128*96, 176*144"}},
        {"INF_NoSoundToConvert", {"a.mp4"}},
        {"INF_MenuCharpterPage", {1}},
        {"INF_TotalSegment", {3}},
        {"INF_TotalTimer", {"00:01:05"}},
        {"INF_ClipLength", {"00:00:10"}},
        {"INF_DownloadingPercent", {"1 MB", "3 MB"}},
    };
    for (const TCase& c : cases) {
        std::string text = GetLangString(c.Id);
        EXPECT_NE("", text) << c.Id;
        EXPECT_NO_THROW(Format(text, c.Args)) << c.Id;
    }
    // Every extension of the first filter group ends with ";".
    std::string all = GetLangString("VF_AllFilter");
    std::string group = all.substr(all.find('|') + 1);
    group = group.substr(0, group.find('|'));
    EXPECT_EQ(';', group.back());
    EXPECT_NE(std::string::npos, group.find("*.mp4;"));
    FinalizeLanguages();
}

// The export lists the forms by name, as the system enumerates named resources, so the file
// does not depend on which group of forms registered first.
TEST(BuiltInForms, EnumeratedByNameWhateverTheRegistrationOrder) {
    static const uint8_t data[] = {'T', 'P', 'F', '0'};
    static const TBuiltInForm later[] = {{"TZZSortForm", data, 4}, {"tmmSortForm", data, 4}};
    static const TBuiltInForm first[] = {{"TAASortForm", data, 4}};
    RegisterBuiltInForms(later, 2);
    RegisterBuiltInForms(first, 1);
    std::vector<std::string> names;
    for (const TBuiltInForm& f : EnumBuiltInForms())
        if (std::string(f.Name).find("SortForm") != std::string::npos) names.push_back(f.Name);
    UnregisterBuiltInForms(later, 2);
    UnregisterBuiltInForms(first, 1);
    EXPECT_EQ(names, (std::vector<std::string>{"TAASortForm", "tmmSortForm", "TZZSortForm"}));
}

// The written file is indented evenly: the conversion's own line breaks are not copied.
TEST(MakeLanguageResource, TheFileIsIndentedEvenly) {
    TTempProgramFolder dir;
    TRun lang = RunDriver(dir.Dir(), "-MakeLangRes:out.dat");
    ASSERT_EQ(0, lang.Status);
    std::string text = ReadWholeFile(dir.Path("out.dat"));
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find("&#13;"), std::string::npos);
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
    EXPECT_NE(text.find("\n  <Forms>\n    <"), std::string::npos) << text;
}
