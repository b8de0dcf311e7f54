// The skinned progress bar: range rules, the repaint step, the skin link and its drawing.
#include <gtest/gtest.h>

#include "controls/FSProgressBar.h"
#include "skin/SkinEngine.h"
#include "vcl/Forms.h"

namespace {
const std::string DefaultSkin = std::string(VC_PROGRAM_DIR) + "/Skin/Default";

class TCountingBar : public TFSProgressBar {
public:
    using TFSProgressBar::TFSProgressBar;
    void Invalidate() override {
        ++Invalidations;
        TFSProgressBar::Invalidate();
    }
    int Invalidations = 0;
    int Changes = 0;
    void Changed(TObject* Sender) {
        EXPECT_EQ(Sender, this);
        ++Changes;
    }
};

class ProgressBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        InitSkinEngine();
        SkinEngine->SetSkinFolder(DefaultSkin);
        for (const char* f : {"Controls", "Pictures", "SkinForm"})
            SkinEngine->LoadSkinFile(f);
    }
    void TearDown() override {
        FinalizeSkinEngine();
        AppShutdown();
    }
};

uint32_t Pixel(TBitmap& B, int X, int Y) {
    return reinterpret_cast<uint32_t*>(B.ScanLine(Y))[X] & 0xFFFFFF;
}
} // namespace

TEST_F(ProgressBarTest, StartsResolvedWithItsDefaults) {
    TFSProgressBar bar(nullptr);
    EXPECT_EQ(bar.SkinName(), "ProgressBar");
    EXPECT_EQ(bar.SkinPart(), SkinEngine->FindPart("ProgressBar", 0));
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(bar.Width(), 200);
    EXPECT_EQ(bar.Height(), 16);
    EXPECT_TRUE(bar.Transparent()) << "the part is drawn with alpha";
    EXPECT_FALSE(bar.ControlStyle.Contains(csOpaque));
    EXPECT_FALSE(bar.ShowPercent());
}

TEST_F(ProgressBarTest, RangeAndPositionRules) {
    TCountingBar bar(nullptr);
    bar.OnChange = MakeEvent<&TCountingBar::Changed>(&bar);
    bar.SetMax(0);
    EXPECT_EQ(bar.Max(), 1) << "Max stays above Min";
    EXPECT_EQ(bar.Changes, 1);
    bar.SetMax(1);
    EXPECT_EQ(bar.Changes, 1) << "no change, no event";
    bar.SetMax(100);
    bar.SetPosition(-5);
    EXPECT_EQ(bar.Position(), 0);
    bar.SetPosition(500);
    EXPECT_EQ(bar.Position(), 100);
    int changes = bar.Changes;
    bar.SetPosition(100);
    EXPECT_EQ(bar.Changes, changes);
    bar.SetMax(50);
    EXPECT_EQ(bar.Position(), 50) << "lowered with Max";
    bar.SetMin(60);
    EXPECT_EQ(bar.Min(), 60);
    EXPECT_EQ(bar.Max(), 50) << "Min is not compared with Max";
    EXPECT_EQ(bar.Position(), 60);
}

TEST_F(ProgressBarTest, RepaintsOnlyForAPixelsWorthOfChange) {
    TCountingBar bar(nullptr);
    bar.OnChange = MakeEvent<&TCountingBar::Changed>(&bar);
    bar.SetMax(3000);
    bar.SetBounds(0, 0, 300, 16); // the step becomes 3000 / 300
    bar.Invalidations = 0;
    bar.Changes = 0;
    std::vector<int> repaintedAt;
    for (int v = 1; v <= 3000; ++v) {
        int before = bar.Invalidations;
        bar.SetPosition(v);
        if (bar.Invalidations != before) repaintedAt.push_back(v);
    }
    EXPECT_EQ(bar.Changes, 3000);
    ASSERT_EQ(repaintedAt.size(), 300u);
    EXPECT_EQ(repaintedAt[0], 10);
    EXPECT_EQ(repaintedAt[1], 20);
    EXPECT_EQ(repaintedAt.back(), 3000);
    bar.SetPosition(0);
    EXPECT_EQ(bar.Invalidations, 301) << "empty always repaints";
    int before = bar.Invalidations;
    bar.SetMin(100);
    bar.SetPosition(105);
    before = bar.Invalidations;
    bar.SetPosition(100);
    EXPECT_GT(bar.Invalidations, before) << "the empty bar at a Min other than 0 repaints too";
    bar.SetMin(0);
    bar.SetPosition(50);
    bar.SetBounds(0, 0, 0, 16);
    before = bar.Invalidations;
    bar.SetPosition(51);
    EXPECT_GT(bar.Invalidations, before) << "a bar without width repaints on every change";
}

TEST_F(ProgressBarTest, SkinNameIsStoredOnlyWhenItDiffers) {
    TFSProgressBar bar(nullptr);
    const TPropInfo* p = GetPropInfo(&bar, "SkinName");
    ASSERT_TRUE(p && p->StoredFn);
    EXPECT_FALSE(p->StoredFn(&bar));
    bar.SetSkinName("ProgressBar(2)");
    EXPECT_EQ(bar.SkinName(), "ProgressBar(2)");
    EXPECT_TRUE(p->StoredFn(&bar));
    EXPECT_EQ(bar.SkinPart(), nullptr) << "the Default skin has no part 2";
    bar.SetSkinName("ProgressBar");
    EXPECT_FALSE(p->StoredFn(&bar));
    EXPECT_NE(bar.SkinPart(), nullptr);
}

TEST_F(ProgressBarTest, MissingItemDrawsThePlainBarAndSkinChangesResolveAgain) {
    TFSProgressBar bar(nullptr);
    bar.SetTransparent(false);
    bar.SetSkinName("NoSuchItem");
    EXPECT_EQ(bar.SkinPart(), nullptr);
    EXPECT_FALSE(bar.Transparent()) << "without a part Transparent keeps its value";
    bar.SetSkinName("ProgressBar");
    TSkinItemPart* before = bar.SkinPart();
    SkinEngine->Reload();
    bar.Perform(CM_SKINCHANGED, 0, 0);
    EXPECT_NE(bar.SkinPart(), nullptr);
    EXPECT_EQ(bar.SkinPart(), SkinEngine->FindPart("ProgressBar", 0));
    (void)before;

    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(200, 16);
    bar.SetSkinName("NoSuchItem");
    bar.SetPosition(50);
    bar.Perform(WM_PAINT, reinterpret_cast<WPARAM>(b.Canvas()->GetHandle()), 0);
    EXPECT_EQ(Pixel(b, 50, 8), 0x0000FFu) << "the plain bar fills in blue";
    EXPECT_EQ(Pixel(b, 150, 8), 0xFFFFFFu);
}

TEST_F(ProgressBarTest, DrawsFromTheDefaultSkinAtEachPosition) {
    struct TCase {
        int Position;
        int AccentUpTo; // pixels [0, AccentUpTo) are accent at the bar's middle row
    } cases[] = {{0, 0}, {50, 100}, {100, 200}};
    for (const TCase& c : cases) {
        TFSProgressBar bar(nullptr);
        bar.SetPosition(c.Position);
        TBitmap b;
        b.SetPixelFormat(pf32bit);
        b.SetSize(200, 16);
        bar.Perform(WM_PAINT, reinterpret_cast<WPARAM>(b.Canvas()->GetHandle()), 0);
        if (c.AccentUpTo > 4) {
            EXPECT_EQ(Pixel(b, c.AccentUpTo - 5, 8), 0x2F6FEBu) << c.Position;
        }
        if (c.AccentUpTo < 196) {
            EXPECT_EQ(Pixel(b, c.AccentUpTo + 5, 8), 0xE4E7ECu) << c.Position;
        }
    }
}
