#include "engine/VTSAnalysis.h"

#include "DvdFixture.h"
#include "engine/DVDIFOInfo.h"
#include "media/core/HandleRegistry.h"
#include "rtl/StringList.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using namespace engine;
using namespace dvdtest;

namespace {

std::map<int, std::vector<int>> SetsOf(const TVTSAnalysis& a) {
    std::map<int, std::vector<int>> r;
    for (int i = 0; i < a.Sets()->Count(); ++i) {
        TIFO* ifo = a.Set(i);
        auto& titles = r[ifo->Number];
        for (int t = 0; t < ifo->Titles()->Count(); ++t) {
            EXPECT_EQ((*ifo->Titles())[t], "");
            titles.push_back(ObjectToID(ifo->Titles()->Objects(t)));
        }
    }
    return r;
}

class VTSAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMediaLibraryFolder(ProgramDir());
        if (!DvdFixture().Ok) GTEST_FAIL() << DvdFixture().Error;
    }
};

} // namespace

TEST_F(VTSAnalysisTest, ListsUsableSetsWithZeroBasedTitles) {
    TVTSAnalysis a;
    EXPECT_FALSE(a.Valid());
    a.SetFolder(DvdFixture().VideoTs);
    ASSERT_TRUE(a.Valid());
    EXPECT_EQ(a.Folder(), DvdFixture().VideoTs);
    std::map<int, std::vector<int>> want;
    for (const auto& t : DvdFixture().Titles)
        want[t.TitleSet].push_back(t.SetTitle - 1);
    EXPECT_EQ(SetsOf(a), want);
}

TEST_F(VTSAnalysisTest, ASecondFolderReleasesTheFirstAnalysis) {
    auto a = std::make_unique<TVTSAnalysis>();
    a->SetFolder(DvdFixture().VideoTs);
    uint32_t first = a->Handle();
    ASSERT_NE(first, 0u);
    a->SetFolder(NewTempFolder("novts"));
    EXPECT_EQ(media::LookupHandle(first), nullptr) << "the earlier analysis is freed";
    EXPECT_NE(a->Handle(), first);
    EXPECT_EQ(a->Sets()->Count(), 0);
    uint32_t second = a->Handle();
    ASSERT_NE(second, 0u);
    a.reset();
    EXPECT_EQ(media::LookupHandle(second), nullptr) << "freed with the object";
}

TEST_F(VTSAnalysisTest, FoldersTooLongForTheBufferAreNotAnalysed) {
    TVTSAnalysis a;
    a.SetFolder(DvdFixture().VideoTs + "/" + std::string(300, 'x'));
    EXPECT_FALSE(a.Valid());
    EXPECT_EQ(a.Sets()->Count(), 0);
}

TEST_F(VTSAnalysisTest, MissingLibraryLeavesItInvalidWithoutRaising) {
    UnloadVTSList();
    SetMediaLibraryFolder(NewTempFolder("nolibs"));
    TVTSAnalysis a;
    EXPECT_NO_THROW(a.SetFolder(DvdFixture().VideoTs));
    EXPECT_FALSE(a.Valid());
    EXPECT_EQ(a.Sets()->Count(), 0);
    SetMediaLibraryFolder(ProgramDir());
    a.SetFolder(DvdFixture().VideoTs);
    EXPECT_TRUE(a.Valid());
}
