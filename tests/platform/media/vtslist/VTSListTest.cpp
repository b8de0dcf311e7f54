#include "CValiableVTSList.h"
#include "DvdFixture.h"
#include "rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

using namespace dvdtest;

namespace {

// Sets and their titles as the library reports them.
std::map<int, std::vector<int>> Analyse(const std::string& folder) {
    std::map<int, std::vector<int>> r;
    uint32_t h = CreateVTSAnalysis();
    EXPECT_NE(h, 0u);
    std::u16string buf = Utf8ToUtf16(folder);
    buf.resize(VTSListFolderUnits - 1);
    SetAnalysisFold(h, buf.c_str());
    int32_t sets[VTSListMaxSets] = {}, count = -1;
    GetValiableVTSList(h, sets, &count);
    EXPECT_GE(count, 0);
    EXPECT_LE(count, VTSListMaxSets);
    for (int i = 0; i < count; ++i) {
        int32_t titles[VTSListMaxTitles] = {}, n = -1;
        GetValiableTitleListInVTS(h, sets[i], titles, &n);
        EXPECT_LE(n, VTSListMaxTitles);
        r[sets[i]] = std::vector<int>(titles, titles + std::max(0, n));
    }
    DestroyVTSAnalysis(h);
    return r;
}

} // namespace

TEST(VTSListTest, NamesTheAuthoredSetsAndTitles) {
    const auto& fx = DvdFixture();
    ASSERT_TRUE(fx.Ok) << fx.Error;
    std::map<int, std::vector<int>> want;
    for (const auto& t : fx.Titles)
        want[t.TitleSet].push_back(t.SetTitle);
    EXPECT_EQ(Analyse(fx.VideoTs), want);
    EXPECT_EQ(Analyse(fx.Root), want) << "the disc folder above VIDEO_TS works too";
}

TEST(VTSListTest, SetsWhoseTitlesPointOutsideTheirVideoAreDropped) {
    const auto& fx = DvdFixture();
    ASSERT_TRUE(fx.Ok) << fx.Error;
    std::string disc = NewTempFolder("vts") + "/disc";
    ASSERT_TRUE(CopyTree(fx.Root, disc));
    std::filesystem::resize_file(disc + "/VIDEO_TS/VTS_02_1.VOB", 4096);
    auto sets = Analyse(disc + "/VIDEO_TS");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets.begin()->first, 1);
}

TEST(VTSListTest, FoldersWithoutDvdAndHandleZeroGiveNothing) {
    EXPECT_TRUE(Analyse(NewTempFolder("empty")).empty());
    EXPECT_TRUE(Analyse("/nonexistent/VIDEO_TS").empty());
    int32_t sets[VTSListMaxSets], count = 7;
    EXPECT_EQ(SetAnalysisFold(0, u"/tmp"), 0);
    EXPECT_EQ(GetValiableVTSList(0, sets, &count), 0);
    EXPECT_EQ(count, 0);
    count = 7;
    EXPECT_EQ(GetValiableMenuList(0, sets, &count), 0);
    EXPECT_EQ(count, 0);
    DestroyVTSAnalysis(0);
}

TEST(VTSListTest, UnterminatedFolderBufferIsRefused) {
    const auto& fx = DvdFixture();
    ASSERT_TRUE(fx.Ok) << fx.Error;
    std::u16string buf = Utf8ToUtf16(fx.VideoTs + "/" + std::string(VTSListFolderUnits, 'x'));
    uint32_t h = CreateVTSAnalysis();
    EXPECT_EQ(SetAnalysisFold(h, buf.c_str()), 0);
    int32_t sets[VTSListMaxSets], count = -1;
    GetValiableVTSList(h, sets, &count);
    EXPECT_EQ(count, 0);
    DestroyVTSAnalysis(h);
}
