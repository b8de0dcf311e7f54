// The link label and the skin image: what a click opens, link colours, trailing text, skin parts.
#include "controls/FSLabel.h"
#include "controls/FSSkinImage.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ControlsFixture.h"
#include "foundation/WideFileUtils.h"
#include "tests/common/EventWait.h"

namespace fs = std::filesystem;

namespace {
// An opener that writes the address it was given to a file.
class LabelTest : public SkinnedControlTest {
protected:
    void SetUp() override {
        SkinnedControlTest::SetUp();
        Dir = fs::temp_directory_path() / ("fslabel-" + std::to_string(::getpid()));
        fs::create_directories(Dir);
        Script = Dir / "opener.sh";
        std::ofstream(Script) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << (Dir / "opened").string()
                              << ".tmp\"\nmv \"" << (Dir / "opened").string() << ".tmp\" \""
                              << (Dir / "opened").string() << "\"\n";
        fs::permissions(Script, fs::perms::owner_all);
        SetShellOpenProgram(Script.string());
    }
    void TearDown() override {
        SetShellOpenProgram("");
        fs::remove_all(Dir);
        SkinnedControlTest::TearDown();
    }
    // What the opener got; empty when nothing was opened within a few seconds.
    std::string Opened(std::chrono::seconds Wait = std::chrono::seconds(kEventWaitSeconds)) {
        auto end = std::chrono::steady_clock::now() + Wait;
        while (std::chrono::steady_clock::now() < end) {
            if (fs::exists(Dir / "opened")) {
                std::ifstream f(Dir / "opened");
                return std::string(std::istreambuf_iterator<char>(f), {});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {};
    }
    fs::path Dir, Script;

public:
    int Clicks = 0, TrailClicks = 0;
    void Click(TObject*) { ++Clicks; }
    void TrailClick(TObject*) { ++TrailClicks; }
};
} // namespace

TEST_F(LabelTest, LinkWithoutAddressOpensItsCaption) {
    TFSLabel l(nullptr);
    l.SetIsHyperLink(true);
    EXPECT_EQ(l.Cursor(), crHandPoint);
    l.SetCaption("https://example.org/help");
    l.Click();
    EXPECT_EQ(Opened(), "https://example.org/help");
}

TEST_F(LabelTest, OnlyWebAndMailAddressesAreOpened) {
    for (const char* a : {"file:///etc/passwd", "/bin/sh", "--help", "Click here", ""})
        EXPECT_FALSE(TFSLabel::OpenAddress(a)) << a;
    TFSLabel l(nullptr);
    l.SetIsHyperLink(true);
    l.SetCaption("/etc/passwd");
    l.Click();
    l.SetHyperLink("mailto:support@example.org");
    l.Click();
    EXPECT_EQ(Opened(), "mailto:support@example.org") << "the caption was not opened, the address was";
}

TEST_F(LabelTest, WithOnClickNothingIsOpened) {
    TFSLabel l(nullptr);
    l.SetIsHyperLink(true);
    l.SetCaption("https://example.org");
    l.OnClick = MakeEvent<&LabelTest::Click>(this);
    l.Click();
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Opened(std::chrono::seconds(1)), "");
}

TEST_F(LabelTest, HoveredTrailingTextTakesTheActiveColourAndItsOwnClick) {
    TFSLabel l(nullptr);
    l.SetAutoSize(false);
    l.SetTransparent(false);
    l.SetColor(clWhite);
    l.SetIsHyperLink(true);
    l.SetUnderLineType(hlNever);
    l.SetCaption("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM");
    l.SetTrailLabel("WWW");
    l.SetBounds(0, 0, 120, 16); // too narrow: the caption ends in an ellipsis
    l.SetActiveFontColor(clRed);
    l.SetInactiveFontColor(clBlue);
    l.OnTrailLabelClick = MakeEvent<&LabelTest::TrailClick>(this);
    l.Perform(CM_MOUSEENTER, 0, 0);
    l.Perform(WM_MOUSEMOVE, 0, At(118, 8));
    EXPECT_TRUE(l.MouseOverTrail());
    TBitmap b;
    PaintInto(l, b);
    bool red = false, blue = false;
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 16; ++y) {
            uint32_t p = PixelAt(b, x, y);
            int r = p >> 16, g = (p >> 8) & 0xFF, bl = p & 0xFF;
            if (r > g + 0x40 && r > bl + 0x40) red = red || x > 90;
            if (bl > g + 0x40 && bl > r + 0x40) blue = blue || x < 80;
        }
    EXPECT_TRUE(red) << "trailing text in the active colour, at the right";
    EXPECT_TRUE(blue) << "caption in the inactive colour";
    l.Click();
    EXPECT_EQ(TrailClicks, 1);
    EXPECT_EQ(Opened(std::chrono::seconds(1)), "") << "a trail click opens nothing";
    l.Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(l.MouseOverTrail());
}

TEST_F(LabelTest, SkinImageFollowsItsPart) {
    TFSSkinImage img(nullptr);
    EXPECT_EQ(img.SkinPart(), nullptr);
    EXPECT_TRUE(img.Transparent());
    img.SetBounds(0, 0, 64, 48);
    img.SetSkinName("IconError");
    EXPECT_EQ(img.SkinName(), "IconError(0)");
    ASSERT_EQ(img.SkinPart(), SkinEngine->FindPart("IconError", 0));
    EXPECT_EQ(img.DrawRect(), Rect(16, 8, 48, 40)) << "32 x 32, centred";
    img.SetCenter(false);
    EXPECT_EQ(img.DrawRect(), Rect(0, 0, 32, 32));
    img.SetStretch(true);
    EXPECT_EQ(img.DrawRect(), Rect(0, 0, 64, 48));
    img.SetStretch(false);
    img.SetBounds(0, 0, 16, 8);
    img.SetProportional(true);
    img.SetCenter(true);
    EXPECT_EQ(img.DrawRect(), Rect(4, 0, 12, 8)) << "fitted proportionally";
    img.SetAutoSize(true);
    img.SetSkin("IconInfo", 0);
    EXPECT_EQ(img.Width(), 32);
    EXPECT_EQ(img.Height(), 32);
    TBitmap b;
    PaintInto(img, b);
    img.SetSkinName("NoSuchItem");
    EXPECT_EQ(img.SkinPart(), nullptr);
    PaintInto(img, b);
}

namespace {
// The label's drawing steps, opened to the test.
class TOpenLabel : public TFSLabel {
public:
    using TFSLabel::TFSLabel;
    using TCustomLabel::EllipsisText;
    using TCustomLabel::TextFlags;
};
} // namespace

// An auto-sized label makes room for its trailing text from its caption's own width, so a
// trailing text changed back and forth leaves it as wide as before.
TEST_F(LabelTest, AutoSizedLabelKeepsItsWidthAcrossTrailingTextChanges) {
    TFSLabel l(nullptr);
    l.SetCaption("Open");
    const int plain = l.Width();
    l.SetTrailLabel("more");
    const int withTrail = l.Width();
    EXPECT_GT(withTrail, plain + l.TrailSpacing());
    for (int round = 0; round < 2; ++round) {
        l.SetTrailLabel("a much longer trailing text");
        EXPECT_GT(l.Width(), withTrail);
        l.SetTrailLabel("more");
        EXPECT_EQ(l.Width(), withTrail) << "round " << round;
    }
    l.SetCaption("Opened");
    l.SetCaption("Open");
    EXPECT_EQ(l.Width(), withTrail) << "a caption change measures both texts";
    l.SetTrailSpacing(20);
    EXPECT_EQ(l.Width(), withTrail + 10);
    l.SetTrailLabel("");
    EXPECT_EQ(l.Width(), plain);
}

// A wrapped label of fixed size with an end ellipsis loses whole words until its lines fit its
// height, and shows them all; a single-line label takes the ellipsis flag in place of the
// single-line flag; an auto-sized label takes no ellipsis.
TEST_F(LabelTest, EllipsisShortensAWrappedCaptionWordByWord) {
    const std::string caption = "one two three four five six seven eight nine ten eleven twelve thirteen";
    TOpenLabel l(nullptr);
    l.SetAutoSize(false);
    l.SetWordWrap(true);
    l.SetEllipsisPosition(epEndEllipsis);
    l.SetTransparent(false);
    l.SetColor(clWhite);
    l.SetCaption(caption);
    TBitmap m;
    m.SetPixelFormat(pf32bit);
    m.SetSize(8, 8);
    m.Canvas()->Font()->Assign(l.Font());
    const int line = m.Canvas()->TextHeight("Wg");
    l.SetBounds(0, 0, 90, line * 2);
    auto height = [&](const std::string& Text) {
        TRect r(0, 0, 90 - m.Canvas()->TextWidth("..."), 0);
        DrawText(m.Canvas()->GetHandle(), Text, &r, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
        return r.Height();
    };
    ASSERT_GT(height(caption), line * 2) << "the caption needs more than two lines";

    uint32_t flags = l.TextFlags();
    const std::string shown = l.EllipsisText(m.Canvas(), caption, l.ClientRect(), flags);
    EXPECT_TRUE(flags & DT_END_ELLIPSIS);
    ASSERT_GT(shown.size(), 3u);
    ASSERT_EQ(shown.substr(shown.size() - 3), "...");
    const std::string kept = shown.substr(0, shown.size() - 3);
    ASSERT_EQ(caption.compare(0, kept.size() + 1, kept + " "), 0) << "whole words: " << shown;
    EXPECT_LE(height(shown), line * 2);
    const size_t next = caption.find(' ', kept.size() + 1);
    EXPECT_GT(height(caption.substr(0, next) + "..."), line * 2) << "one more word would not fit";

    // Both lines are drawn.
    TBitmap b;
    PaintInto(l, b);
    auto inked = [&](int Top, int Bottom) {
        for (int y = Top; y < Bottom; ++y)
            for (int x = 0; x < 90; ++x)
                if (PixelAt(b, x, y) != 0xFFFFFF) return true;
        return false;
    };
    EXPECT_TRUE(inked(0, line));
    EXPECT_TRUE(inked(line, line * 2)) << "the second line";

    l.SetWordWrap(false);
    flags = l.TextFlags();
    ASSERT_TRUE(flags & DT_SINGLELINE);
    EXPECT_EQ(l.EllipsisText(m.Canvas(), caption, l.ClientRect(), flags), caption);
    EXPECT_EQ(flags & (DT_SINGLELINE | DT_END_ELLIPSIS), static_cast<uint32_t>(DT_END_ELLIPSIS));

    l.SetAutoSize(true);
    flags = l.TextFlags();
    const uint32_t before = flags;
    l.EllipsisText(m.Canvas(), caption, l.ClientRect(), flags);
    EXPECT_EQ(flags, before) << "an auto-sized label takes no ellipsis";
}
