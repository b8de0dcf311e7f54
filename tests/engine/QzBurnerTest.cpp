#include "engine/QzBurner.h"

#include "DvdFixture.h"
#include "engine/DVDIFOInfo.h"
#include "rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace engine;
using namespace dvdtest;
namespace fs = std::filesystem;

namespace {

// The burn thread's side of the callback, reduced to what a test looks at.
class TJob : public TObject {
public:
    int Progress = 0;
    int Polls = 0;
    bool Cancel = false;
    TObject* Sender = nullptr;
    int64_t LastTotal = 0, LastDone = 0;
    int32_t Callback(TObject* S, int32_t Msg, void* P1, void* P2) {
        Sender = S;
        if (Msg == 12) {
            ++Progress;
            LastTotal = *static_cast<int64_t*>(P1);
            LastDone = *static_cast<int64_t*>(P2);
        } else if (Msg == 1000) {
            ++Polls;
            if (Cancel) *static_cast<int32_t*>(P1) = -1;
        }
        return 0;
    }
};

class QzBurnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMediaLibraryFolder(ProgramDir());
        if (!DvdFixture().Ok) GTEST_FAIL() << DvdFixture().Error;
    }
};

} // namespace

TEST_F(QzBurnerTest, TreeToImageReportsThroughTheEvent) {
    TJob job;
    TQzBurner burner(MakeEvent<&TJob::Callback>(&job));
    std::string image = NewTempFolder("eimg") + "/out.iso";
    ASSERT_EQ(burner.BurnTreeToImage(DvdFixture().Root, image, "MyDVD"), 0);
    EXPECT_EQ(job.Sender, &burner);
    EXPECT_GT(job.Progress, 0);
    EXPECT_GT(job.Polls, 0);
    EXPECT_EQ(job.LastDone, job.LastTotal);
    EXPECT_EQ(TDVDIFOInfo::GetISOIFOCount(image), DvdFixture().TitleSets);
}

TEST_F(QzBurnerTest, HandlerStopsTheJob) {
    TJob job;
    job.Cancel = true;
    TQzBurner burner(MakeEvent<&TJob::Callback>(&job));
    std::string dir = NewTempFolder("ecancel");
    EXPECT_EQ(burner.BurnTreeToImage(DvdFixture().Root, dir + "/out.iso", "X"), qbCancelled);
    EXPECT_EQ(burner.BurnTreeToDisc(DvdFixture().Root, "stdio:" + dir + "/disc.img", "X"), qbCancelled);
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(QzBurnerTest, BurnToStdioDriveWithoutHandler) {
    TQzBurner burner;
    EXPECT_EQ(burner.DoCallback(12, nullptr, nullptr), 0);
    std::string disc = NewTempFolder("estdio") + "/disc.img";
    ASSERT_EQ(burner.BurnTreeToDisc(DvdFixture().Root, "stdio:" + disc, "X"), 0);
    TDVDIFOInfo info(disc);
    EXPECT_EQ(info.GetTitleCount(), static_cast<int>(DvdFixture().Titles.size()));
    // A file stands in for an overwritable disc: its DVD is erased, and then nothing is left to erase.
    EXPECT_EQ(burner.Erase("stdio:" + disc), 0);
    EXPECT_NE(burner.Erase("stdio:" + disc), 0);
}

TEST_F(QzBurnerTest, FreeFunctionsOverTheirOwnTable) {
    // They load the library on first use: no explicit load beforehand.
    QzBurnFreeLibrary();
    std::string drive = "stdio:" + NewTempFolder("efree") + "/disc.img";
    TQzBurnDeviceInfo dev{};
    ASSERT_EQ(QzBurnGetDeviceInformation(drive.c_str(), dev), 0);
    TQzBurnDiscSpace space{};
    EXPECT_EQ(QzBurnGetDiscSpace(drive.c_str(), space), 0);
    EXPECT_GT(space.Free, 0);
    EXPECT_NE(QzBurnGetDeviceInformation("/dev/nonexistent-drive", dev), 0);
}

TEST_F(QzBurnerTest, MissingEntriesAnswerOne) {
    // A library of ours that has none of the burner's entries stands in for an old build.
    TMediaLibraryTable other("CValiableVTSList.so", {"QzBurn_GetDiscSpace", "QzBurn_Eject"});
    ASSERT_TRUE(LoadMediaLibrary(other));
    TQzBurnDiscSpace space{};
    EXPECT_EQ(QzBurnGetDiscSpaceStr(other, "stdio:/tmp/x", space), 1);
    EXPECT_EQ(QzBurnEjectStr(other, "stdio:/tmp/x"), 1);
    UnloadMediaLibrary(other);
    EXPECT_EQ(QzBurnGetDiscSpaceStr(other, "stdio:/tmp/x", space), 1) << "not loaded";
}

TEST_F(QzBurnerTest, MissingLibraryRaisesInTheConstructor) {
    UnloadMediaLibrary(QzBurnerTable());
    SetMediaLibraryFolder(NewTempFolder("nolibs"));
    EXPECT_THROW(TQzBurner burner, EOSError);
    SetMediaLibraryFolder(ProgramDir());
    EXPECT_NO_THROW(TQzBurner burner);
}
