#include "engine/DVDIFOInfo.h"

#include "DvdFixture.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace engine;
using namespace dvdtest;

namespace {

class DVDIFOInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMediaLibraryFolder(ProgramDir());
        if (!DvdFixture().Ok) GTEST_FAIL() << DvdFixture().Error;
    }
};

} // namespace

TEST_F(DVDIFOInfoTest, ReadsTitlesChaptersAndTracks) {
    const auto& fx = DvdFixture();
    TDVDIFOInfo info(fx.Root);
    ASSERT_NE(info.Handle(), 0u);
    EXPECT_FALSE(info.HasCSSProtect());
    ASSERT_EQ(info.GetTitleCount(), static_cast<int>(fx.Titles.size()));
    for (int t = 0; t < info.GetTitleCount(); ++t) {
        EXPECT_TRUE(info.IsTitleAvailable(t));
        EXPECT_EQ(info.GetChapterCount(t), static_cast<int>(fx.Titles[t].Chapters.size()));
        EXPECT_NEAR(info.GetTitleLength(t), fx.Titles[t].Seconds, 0.5);
        EXPECT_EQ(info.GetTitleBeginTime(t), 0.0);
    }
    EXPECT_NEAR(info.GetChapterBeginTime(0, 1), 2.0, 0.5);
    EXPECT_GT(info.GetChapterLength(0, 1), 1.0);

    TStringList list;
    list.Add("stale");
    ASSERT_EQ(info.GetAudioTrackList(0, &list), 2);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0], "English AC3 2ch");
    EXPECT_EQ(ObjectToID(list.Objects(0)), 0x80);
    EXPECT_EQ(list[1], "German AC3 2ch");
    EXPECT_EQ(ObjectToID(list.Objects(1)), 0x81);
    EXPECT_EQ(info.GetAudioTrackDesc(1, 0), "French MPEG-1 2ch");

    ASSERT_EQ(info.GetSubtitleList(0, &list), 1);
    EXPECT_EQ(list[0], "English");
    EXPECT_EQ(ObjectToID(list.Objects(0)), 0x20);
    // A title without subtitles leaves the list empty.
    list.Add("stale");
    EXPECT_EQ(info.GetSubtitleList(1, &list), 0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(info.GetAudioTrackList(99, &list), 0);
    EXPECT_EQ(info.GetAudioTrackList(0, nullptr), 0);
}

TEST_F(DVDIFOInfoTest, ProgramIDsOfTheInformationRecord) {
    TDVDIFOInfo info(DvdFixture().VideoTs);
    const void* rec = info.GetFileInfo();
    ASSERT_NE(rec, nullptr);
    const int n = info.GetTitleCount();
    for (int t = 0; t < n; ++t)
        EXPECT_EQ(TDVDIFOInfo::GetTitleProgramID(rec, t), static_cast<uint32_t>(t + 1));
    // Both ends of the title range are checked.
    for (int t : {n, n + 100, -1, INT32_MIN})
        EXPECT_EQ(TDVDIFOInfo::GetTitleProgramID(rec, t), 0u) << t;
    EXPECT_EQ(TDVDIFOInfo::GetTitleProgramID(nullptr, 0), 0u);
    uint32_t empty[128] = {};
    EXPECT_EQ(TDVDIFOInfo::GetTitleProgramID(empty, 0), 0u);
    empty[101] = 5; // a count without programs
    EXPECT_EQ(TDVDIFOInfo::GetTitleProgramID(empty, 0), 0u);
}

TEST_F(DVDIFOInfoTest, PathsThatDoNotOpenGiveHandleZero) {
    std::string plain = NewTempFolder("plain") + "/x.iso";
    std::ofstream(plain) << "not a disc";
    for (const std::string& path : {std::string("/nonexistent"), plain, plain + ":1"}) {
        TDVDIFOInfo info(path);
        EXPECT_EQ(info.Handle(), 0u);
        EXPECT_EQ(info.GetTitleCount(), 0);
        EXPECT_EQ(info.GetChapterCount(0), 0);
        EXPECT_EQ(info.GetFileInfo(), nullptr);
        EXPECT_EQ(info.GetAudioTrackDesc(0, 0), "");
    }
    EXPECT_EQ(TDVDIFOInfo::GetISOIFOCount(plain), 0);
}

TEST_F(DVDIFOInfoTest, ImageEntriesAndTheirCount) {
    const std::string& image = DvdFixtureImage();
    ASSERT_FALSE(image.empty());
    ASSERT_EQ(TDVDIFOInfo::GetISOIFOCount(image), DvdFixture().TitleSets);
    for (int n = 1; n <= DvdFixture().TitleSets; ++n) {
        TDVDIFOInfo entry(image + Format(":%d", {n}));
        EXPECT_NE(entry.Handle(), 0u);
        EXPECT_GT(entry.GetTitleCount(), 0);
    }
}

TEST_F(DVDIFOInfoTest, MissingReaderRaisesTheLoadError) {
    UnloadDVDReader();
    SetMediaLibraryFolder(NewTempFolder("nolibs"));
    try {
        TDVDIFOInfo info(DvdFixture().Root);
        ADD_FAILURE() << "no exception";
    } catch (const EOSError& e) {
        EXPECT_EQ(e.Message().rfind("DVDReader.so\r\n", 0), 0u) << e.Message();
    }
    SetMediaLibraryFolder(ProgramDir());
    TDVDIFOInfo info(DvdFixture().Root);
    EXPECT_NE(info.Handle(), 0u);
}
