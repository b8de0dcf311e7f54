// The output-format catalogue: reading and writing its three files, option lists, user formats,
// the recent list, the format filter, language overrides, damaged files, the encode record a
// format gives a task, and the shipped catalogue matching its generator.
#include "workspace/profiles/ProfileCatalogue.h"

#include "engine/MediaLibs.h"
#include "engine/MediaTaskEditParams.h"
#include "engine/MediaTaskParams.h"
#include "engine/MediaTaskPro.h"
#include "foundation/LangMgr.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "tests/platform/rtl/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace workspace;
using engine::StrToFourCC;

namespace {

const std::string DataDir = std::string(VC_SOURCE_DIR) + "/data";

std::string FormatFile(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Product>" + body + "</Product>\n";
}

std::string FormatInfo(int id, const std::string& attrs, const std::string& children) {
    return "<FormatInfo id=\"" + std::to_string(id) + "\" FourCC=\"MMP4\" " + attrs + ">" + children + "</FormatInfo>";
}

const std::string FullEncParam =
    "<EncParam><Width>640</Width><Height>480</Height><VideoBitrate>1000000</VideoBitrate>"
    "<FrameRate>25000</FrameRate></EncParam>";

class Catalogue : public ::testing::Test {
protected:
    void SetUp() override { engine::SetMediaLibraryFolder(VC_PROGRAM_DIR); }
    void TearDown() override { engine::SetMediaLibraryFolder(""); }

    void Load(const std::string& formats, const std::string& users = "") {
        WriteWholeFile(Dir / "format.dat", FormatFile(formats));
        if (!users.empty()) WriteWholeFile(Dir / "UserFormats.dat", FormatFile(users));
        WriteWholeFile(Dir / "profile.dat",
                       "<profile><category id=\"1\" type=\"recent\"/><category id=\"2\" title=\"Video\"/>"
                       "<category id=\"98\" type=\"Custom\"/><category id=\"99\" type=\"ALL\"/></profile>");
        C.LoadProfiles(Dir / "profile.dat", Dir / "format.dat", Dir / "UserFormats.dat");
    }
    // n formats with ids 1..n, all video.
    void LoadMany(int n) {
        std::string body;
        for (int i = 1; i <= n; ++i)
            body += FormatInfo(i, "categoryid=\"2\"", "<name>F" + std::to_string(i) + "</name>" + FullEncParam);
        Load(body);
    }

    TTestFolder Dir{"profiles"};
    TProfileCatalogue C;
};

TEST_F(Catalogue, ShippedFilesReadAndWriteBackByteForByte) {
    TProfileItemList formats;
    TProfileCategoryList categories(nullptr);
    LoadFormatFile(formats, DataDir + "/format.dat", TIgnoreSkipped::No);
    LoadCategoryFile(categories, DataDir + "/profile.dat", TIgnoreSkipped::No);
    ASSERT_GT(formats.GetCount(), 30);
    for (TCategoryType t : {TCategoryType::Ordinary, TCategoryType::Recent, TCategoryType::Custom, TCategoryType::All})
        EXPECT_GE(categories.IndexOfType(t), 0);
    SaveFormatFile(formats, Dir / "format.dat");
    SaveCategoryFile(categories, Dir / "profile.dat");
    EXPECT_EQ(ReadWholeFile(Dir / "format.dat"), ReadWholeFile(DataDir + "/format.dat"));
    EXPECT_EQ(ReadWholeFile(Dir / "profile.dat"), ReadWholeFile(DataDir + "/profile.dat"));
    for (TProfileItem* f : formats) // owned by nobody: the list has no owner
        delete f;
}

TEST_F(Catalogue, ShippedCatalogueIsWhatTheGeneratorWritesNow) {
    std::string lang = Dir / "ENU.dat";
    WriteWholeFile(lang, ReadWholeFile(DataDir + "/Languages/ENU.dat"));
    std::string cmd = std::string(VC_PROFILEGEN) + " " + Dir.Path() + " " + lang;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(ReadWholeFile(Dir / "format.dat"), ReadWholeFile(DataDir + "/format.dat")) << "run profilegen";
    EXPECT_EQ(ReadWholeFile(Dir / "profile.dat"), ReadWholeFile(DataDir + "/profile.dat")) << "run profilegen";
    EXPECT_EQ(ReadWholeFile(lang), ReadWholeFile(DataDir + "/Languages/ENU.dat")) << "run profilegen";
}

TEST_F(Catalogue, ReadsFormatsAsStored) {
    Load(FormatInfo(1, "", "<description>Only a description</description>") +
         FormatInfo(2, "", "<name>One zero rate</name>" + FullEncParam + "<VideoBitrate>0 kbps</VideoBitrate>") +
         FormatInfo(3, "", "<name>Two zero rates</name>" + FullEncParam + "<VideoBitrate>0 kbps,0</VideoBitrate>") +
         FormatInfo(4, "", "<name>NTSC</name><EncParam><FrameRate>29970</FrameRate><AudioEncoder>AAC</AudioEncoder>"
                           "<VideoVBR>-1</VideoVBR></EncParam>") +
         FormatInfo(5, "skip=\"TRUE\"", "<name>Hidden</name>"));
    TProfileItemList& f = *C.Formats();
    ASSERT_EQ(f.GetCount(), 4) << "a skipped format is not read";
    EXPECT_EQ(f.GetItem(0)->Name, "Only a description");
    EXPECT_EQ(f.GetItem(0)->Description, "");
    EXPECT_TRUE(f.GetItem(0)->AudioOnly) << "no EncParam: every value 0";
    EXPECT_EQ(f.GetItem(0)->Width, 0);
    EXPECT_TRUE(f.GetItem(1)->AudioOnly);
    EXPECT_FALSE(f.GetItem(2)->AudioOnly);
    TProfileItem* ntsc = f.GetItem(3);
    EXPECT_DOUBLE_EQ(ntsc->FrameRate, 29.97);
    EXPECT_EQ(ntsc->GetFrameRateText(), "29.97 fps");
    EXPECT_EQ(ntsc->AudioEncoder, StrToFourCC("AAC "));
    EXPECT_TRUE(ntsc->VideoVBR);
    ntsc->FrameRate = 25;
    EXPECT_EQ(ntsc->GetFrameRateText(), "25 fps");
    ntsc->FrameRate = 29.97;
    SaveFormatFile(f, Dir / "out.dat");
    EXPECT_NE(ReadWholeFile(Dir / "out.dat").find("<FrameRate>29970</FrameRate>"), std::string::npos);
}

TEST_F(Catalogue, OptionListsQuoteAndSplit) {
    struct {
        TOptionList List;
        std::string Text;
    } cases[] = {
        {{"1", "2 (Stereo)"}, "1,2 (Stereo)"},
        {{"a,b", "say \"hi\""}, "\"a,b\",\"say \"\"hi\"\"\""},
        {{""}, "\"\""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(JoinOptionList(c.List), c.Text);
        TOptionList back = SplitOptionList(c.Text);
        TOptionList expect;
        for (const std::string& e : c.List)
            if (!e.empty()) expect.push_back(e); // empty entries are dropped when read
        EXPECT_EQ(back, expect);
    }
    EXPECT_EQ(SplitOptionList("  64,, 128 ,\"x"), (TOptionList{"64", "128 ", "x"}));
}

TEST_F(Catalogue, LookupsInOptionLists) {
    TProfileItem f;
    f.AudioBitrateList = {"64 kbps", "128 kbps", "1280"};
    f.AudioBitrate = 128000;
    f.ChannelList = {"1 (Mono)", "2 (Stereo)"};
    f.Channels = 3;
    f.AudioEncList = {{"mp3 ", 0}, {"AAC", 0}};
    f.AudioEncoder = StrToFourCC("AAC ");
    f.Width = 720;
    f.Height = 576;
    EXPECT_EQ(f.GetAudioBitrateIndex(), 1);
    EXPECT_EQ(f.GetChannelsIndex(), -1);
    EXPECT_EQ(f.GetAudioEncoderIndex(), 1) << "blanks trimmed on the second look";
    f.AudioEncoder = StrToFourCC("MP3 ");
    EXPECT_EQ(f.GetAudioEncoderIndex(), 0) << "case ignored";
    EXPECT_EQ(f.GetResolutionText(), "720*576");
}

TEST_F(Catalogue, UserFormatsTakeNewIdsAndAreStoredAsCopiesOfTheirBase) {
    Load(FormatInfo(7, "categoryid=\"2\"", "<name>Seven</name><extra keep=\"1\"/>" + FullEncParam) +
         FormatInfo(250, "categoryid=\"2\"", "<name>Last</name>" + FullEncParam));
    TProfileItem* seven = C.Formats()->FindByID(7);
    ASSERT_TRUE(seven);
    TProfileItem* a = C.AddUserFormat(*seven, "Mine A");
    EXPECT_EQ(a->NewID, 1250);
    EXPECT_EQ(a->ID, 7);
    EXPECT_EQ(a->CategoryID, 98);
    C.UserFormats()->Delete(C.UserFormats()->IndexOf(a));
    TProfileItem* b = C.AddUserFormat(*seven, "Mine B");
    EXPECT_EQ(b->NewID, 1251) << "MaxID never goes down";
    C.AddUserFormat(*C.Formats()->FindByID(250), "Mine C");
    TProfileItem* d = C.AddUserFormat(*seven, "Mine D");
    ASSERT_TRUE(C.CustomCategory());
    EXPECT_EQ(C.CustomCategory()->Items.GetCount(), 3);
    C.SaveUserFormats();
    std::string text = ReadWholeFile(Dir / "UserFormats.dat");
    size_t b1 = text.find("Mine B"), d1 = text.find("Mine D"), c1 = text.find("Mine C");
    ASSERT_NE(b1, std::string::npos);
    EXPECT_LT(b1, d1) << "both copies of base 7 come before base 250";
    EXPECT_LT(d1, c1);
    EXPECT_NE(text.find("keep=\"1\""), std::string::npos) << "what the writer does not know stays";

    // Reloading frees the user formats: the recent list keeps pointing at live ones.
    const int32_t dId = d->GetEffectiveID();
    C.SetCurrentID(dId);
    C.AddRecentFormat();
    C.ReloadUserFormats();
    ASSERT_EQ(C.UserFormats()->GetCount(), 3);
    ASSERT_EQ(C.RecentCategory()->Items.GetCount(), 1);
    EXPECT_EQ(C.RecentCategory()->Items.GetItem(0), C.UserFormats()->FindByID(dId));
    EXPECT_TRUE(C.UserFormats()->GetItem(0)->UserDefined);
    EXPECT_EQ(C.GetRecentList(), "1253,");
}

TEST_F(Catalogue, RecentListKeepsTenMostRecentFirst) {
    LoadMany(12);
    for (int id = 1; id <= 11; ++id) {
        C.SetCurrentID(id);
        C.AddRecentFormat();
    }
    EXPECT_EQ(C.GetRecentList(), "11,10,9,8,7,6,5,4,3,2,");
    C.SetCurrentID(5);
    C.AddRecentFormat();
    EXPECT_EQ(C.GetRecentList(), "5,11,10,9,8,7,6,4,3,2,");
    C.SetRecentList("12, ,0,abc,,3,99");
    EXPECT_EQ(C.GetRecentList(), "12,3,");
    C.SetCurrentID(0);
    C.AddRecentFormat(); // no current format: nothing
    EXPECT_EQ(C.GetRecentList(), "12,3,");
}

TEST_F(Catalogue, CategoriesListTheirFormats) {
    Load(FormatInfo(1, "categoryid=\"2\"", "<name>A</name>") + FormatInfo(2, "categoryid=\"0\"", "<name>B</name>") +
             FormatInfo(3, "categoryid=\"77\"", "<name>C</name>"),
         FormatInfo(1, "newid=\"1001\"", "<name>Mine</name>"));
    TProfileCategoryList& cats = *C.Categories();
    EXPECT_EQ(cats.FindByID(2)->Items.GetCount(), 1);
    EXPECT_EQ(cats.FindByID(98)->Items.GetCount(), 1);
    TProfileCategory* all = cats.FindByID(99);
    EXPECT_EQ(all->Items.GetCount(), 2) << "no category or an ordinary one; not the unknown 77";
    C.ShowCategoryColumn = false;
    all->Reload();
    EXPECT_EQ(all->Items.GetCount(), 3) << "without the column the user formats are listed too";
}

TEST_F(Catalogue, FormatFilterTakesExactCodes) {
    C.SetFormatFilter("MMP4; AVI ;,");
    EXPECT_TRUE(C.FilterAccepts("MMP4"));
    EXPECT_TRUE(C.FilterAccepts("AVI "));
    EXPECT_FALSE(C.FilterAccepts("mmp4"));
    Load("<FormatInfo id=\"1\" FourCC=\"MMP4\"/><FormatInfo id=\"2\" FourCC=\"mmp4\"/>"
         "<FormatInfo id=\"3\" FourCC=\"AVI \"/><FormatInfo id=\"4\" FourCC=\"WMV \"/>");
    ASSERT_EQ(C.Formats()->GetCount(), 2);
    EXPECT_EQ(C.Formats()->GetItem(1)->ID, 3);
}

TEST_F(Catalogue, LanguageOverridesByBaseId) {
    Load(FormatInfo(7, "", "<name>Seven</name><description>old</description>"),
         FormatInfo(7, "newid=\"1007\"", "<name>My seven</name>"));
    std::string lang = "<LanguageResource><Formats><FormatInfo ID=\"7\"><description>new</description></FormatInfo>"
                       "<formatinfo ID=\"0\"><name>never</name></formatinfo></Formats>"
                       "<Profiles><category ID=\"2\" title=\"Films\"/></Profiles></LanguageResource>";
    TXmlDocPtr doc = XmlParseText(lang, "lang");
    xmlNode* root = XmlRoot(doc.get());
    C.Formats()->GetItem(0)->LayoutCache[1][0] = 5;
    ApplyFormatTranslations(*C.Formats(), XmlChild(root, "Formats"));
    ApplyFormatTranslations(*C.UserFormats(), XmlChild(root, "Formats"));
    ApplyCategoryTranslations(*C.Categories(), XmlChild(root, "Profiles"));
    EXPECT_EQ(C.Formats()->GetItem(0)->Name, "Seven");
    EXPECT_EQ(C.Formats()->GetItem(0)->Description, "new");
    EXPECT_EQ(C.Formats()->GetItem(0)->LayoutCache[1][0], 0);
    EXPECT_EQ(C.UserFormats()->GetItem(0)->Name, "My seven") << "user names stay";
    EXPECT_EQ(C.UserFormats()->GetItem(0)->Description, "new");
    EXPECT_EQ(C.Categories()->FindByID(2)->Title, "Films");
}

TEST_F(Catalogue, DamagedEntriesAreSkippedAndTheRestLoads) {
    TTestFolder prog("profiles-prog");
    std::filesystem::create_symlink(std::string(VC_PROGRAM_DIR) + "/QZ_Log.so", prog / "QZ_Log.so");
    SetAppFolderOverride(prog.Path());
    LogInit("profiles.txt", -1, 0, 0);
    Load(FormatInfo(1, "", "<name>Good</name>" + FullEncParam) +
         FormatInfo(1, "", "<name>Twice</name>") +
         "<FormatInfo id=\"2\" FourCC=\"ZZZZ\"><name>Unknown</name></FormatInfo>" +
         "<FormatInfo id=\"3\" FourCC=\"\"><name>Empty code</name></FormatInfo>" +
         FormatInfo(4, "", "<name>Huge</name><EncParam><Width>100000</Width><Height>10</Height></EncParam>") +
         FormatInfo(5, "", "<name>Negative rate</name><EncParam><FrameRate>-25000</FrameRate></EncParam>") +
         FormatInfo(6, "", "<name>Quoted</name><Resolution>\"640*480</Resolution>") +
         FormatInfo(7, "", "<name>Fine</name>"));
    ASSERT_EQ(C.Formats()->GetCount(), 3);
    EXPECT_EQ(C.Formats()->GetItem(0)->Name, "Good");
    EXPECT_EQ(C.Formats()->GetItem(1)->ResolutionList, TOptionList{"640*480"});
    EXPECT_EQ(C.Formats()->GetItem(2)->Name, "Fine");
    std::string log = ReadWholeFile(prog / "Log/profiles.txt");
    EXPECT_NE(log.find("format 1 is given twice"), std::string::npos) << log;
    EXPECT_NE(log.find("unknown container \"ZZZZ\""), std::string::npos) << log;
    EXPECT_NE(log.find("impossible picture size"), std::string::npos) << log;
    EXPECT_NE(log.find("impossible frame rate"), std::string::npos) << log;

    for (const char* text : {"<Product><FormatInfo id=\"1\"", "not xml at all", ""}) {
        SCOPED_TRACE(text);
        WriteWholeFile(Dir / "broken.dat", text);
        TProfileItemList list;
        LoadFormatFile(list, Dir / "broken.dat", TIgnoreSkipped::Yes);
        EXPECT_EQ(list.GetCount(), 0);
    }
    SetAppFolderOverride("");
}

TEST_F(Catalogue, AFailedSaveKeepsTheOldUserFormatsWhole) {
    Load(FormatInfo(7, "", "<name>Seven</name>" + FullEncParam));
    C.AddUserFormat(*C.Formats()->GetItem(0), "Mine");
    C.SaveUserFormats();
    std::string before = ReadWholeFile(Dir / "UserFormats.dat");
    ASSERT_FALSE(before.empty());
    for (int i = 0; i < 40; ++i)
        C.AddUserFormat(*C.Formats()->GetItem(0), "Many " + std::to_string(i));
    // The file system refuses to grow any file past a few bytes: a full disk for this process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = before.size() + 16;
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(C.SaveUserFormats(), Exception);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(ReadWholeFile(Dir / "UserFormats.dat"), before);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(Dir.Path()))
        files += e.path().filename().string().find("UserFormats") != std::string::npos;
    EXPECT_EQ(files, 1) << "no temporary left behind";
}

// Every word a format sets, with distinct values; the words it leaves alone keep theirs.
TEST_F(Catalogue, AFormatFillsTheEncodeRecordWordByWord) {
    TProfileItem f;
    f.VideoEncoder = StrToFourCC("H264");
    f.Width = 640;
    f.Height = 360;
    f.FrameRate = 29.97;
    f.VideoBitrate = 1500000;
    f.Interpolation = 2;
    f.Formate = 13;
    f.Norm = 14;
    f.AudioEncoder = StrToFourCC("AAC ");
    f.SampleRate = 48000;
    f.Channels = 6;
    f.AudioBitrate = 192000;
    f.FourCC = StrToFourCC("MMP4");
    f.ResizeStyle = 3;
    uint32_t rec[28];
    for (uint32_t i = 0; i < 28; ++i)
        rec[i] = 0xA0000000u + i;
    ProfileItemToEncodeParams(f, rec);
    double rate;
    std::memcpy(&rate, &rec[4], 8);
    const struct {
        int Word;
        uint32_t Value;
    } expect[] = {
        {0, StrToFourCC("H264")}, {1, 640},  {2, 360},  {3, 0xA0000003u}, {6, 1500000},
        {7, 0},  {8, 0},  {9, 0xA0000009u}, {10, 2}, {11, StrToFourCC("YV12")}, {12, 12}, {13, 13}, {14, 14},
        {15, 0}, {16, 0}, {17, 0xA0000011u}, {18, StrToFourCC("AAC ")}, {19, 48000}, {20, 6}, {21, 192000},
        {22, 0}, {23, 0}, {24, 16}, {25, 0xA0000019u}, {26, 0xA000001Au}, {27, StrToFourCC("MMP4")},
    };
    for (const auto& e : expect)
        EXPECT_EQ(rec[e.Word], e.Value) << "word " << e.Word;
    EXPECT_DOUBLE_EQ(rate, 29.97);

    engine::TMediaTaskMgr mgr;
    auto* task = new engine::TMediaBaseTask(mgr.Tasks(), nullptr, "out");
    mgr.Tasks()->Add(task);
    ApplyProfileToTask(task, &f);
    EXPECT_EQ(task->GetEncodeParams()->GetParams()[27], StrToFourCC("MMP4"));
    EXPECT_EQ(task->GetEditParams()->CropMode, 3);
    task->GetEditParams()->CropModeChosen = true;
    task->GetEditParams()->CropMode = 2;
    ApplyProfileToTask(task, &f);
    EXPECT_EQ(task->GetEditParams()->CropMode, 2) << "the user's own choice stays";
    ApplyProfileToTask(task, nullptr);
    ApplyProfileToTask(nullptr, &f);
}

} // namespace
