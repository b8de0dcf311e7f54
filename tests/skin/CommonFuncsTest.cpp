// The common drawing and control functions: layouts, image fitting, byte sizes, borders,
// contrast, DPI scaling, cursor slots and the absent desktop compositor.
#include "skin/CommonFuncs.h"
#include "SkinTestUtil.h"
#include "vcl/Forms.h"

TEST(CommonFuncs, ButtonLayoutTable) {
    struct TCase {
        TFSButtonLayout Layout;
        TAlignment H;
        TVerticalAlignment V;
        int GlyphW, GlyphH;
        TPoint Glyph, Caption;
    } cases[] = {
        // 100 x 40 client, caption 30 x 10, offset 1, margin 4, spacing 3
        {blGlyphLeft, taCenter, taVerticalCenter, 16, 16, {26, 13}, {45, 16}},
        {blGlyphLeft, taLeftJustify, taAlignTop, 16, 16, {5, 5}, {24, 5}},
        {blGlyphLeft, taRightJustify, taAlignBottom, 16, 16, {48, 21}, {67, 27}},
        {blGlyphRight, taCenter, taVerticalCenter, 16, 16, {59, 13}, {26, 16}},
        {blGlyphRight, taLeftJustify, taAlignTop, 16, 16, {38, 5}, {5, 5}},
        {blGlyphTop, taCenter, taVerticalCenter, 16, 16, {43, 6}, {36, 25}},
        {blGlyphTop, taRightJustify, taAlignBottom, 16, 16, {81, 8}, {67, 27}},
        {blGlyphBottom, taLeftJustify, taAlignTop, 16, 16, {5, 18}, {5, 5}},
        {blGlyphBottom, taCenter, taVerticalCenter, 16, 16, {43, 19}, {36, 6}},
        // no glyph: the caption shifted by the spacing where the glyph stands before it
        {blGlyphLeft, taCenter, taVerticalCenter, 0, 0, {34, 21}, {37, 16}},
    };
    for (const TCase& c : cases) {
        TButtonLayoutResult r =
            CalcButtonLayout(c.Layout, c.H, c.V, 100, 40, c.GlyphW, c.GlyphH, 30, 10, 1, 4, 3);
        EXPECT_EQ(r.Glyph, c.Glyph) << c.Layout << " " << c.H << " " << c.V;
        EXPECT_EQ(r.Caption, c.Caption) << c.Layout << " " << c.H << " " << c.V;
    }
}

TEST(CommonFuncs, ImageRectFitsAndCentres) {
    TRect box = Rect(10, 10, 110, 60); // 100 x 50
    EXPECT_EQ(CalcImageRect(box, 20, 10, TImageFit::Natural, TImageAspect::Proportional),
              Rect(50, 30, 70, 40));
    EXPECT_EQ(CalcImageRect(box, 20, 10, TImageFit::Stretch, TImageAspect::Proportional),
              Rect(10, 10, 110, 60));
    EXPECT_EQ(CalcImageRect(box, 20, 20, TImageFit::Stretch, TImageAspect::Proportional),
              Rect(35, 10, 85, 60));
    EXPECT_EQ(CalcImageRect(box, 400, 100, TImageFit::Natural, TImageAspect::Proportional),
              Rect(10, 22, 110, 47));
    EXPECT_EQ(CalcImageRect(box, 20, 10, TImageFit::Stretch, TImageAspect::Free), box);
    EXPECT_EQ(CalcImageRect(box, 400, 100, TImageFit::Natural, TImageAspect::Free), Rect(-140, -15, 260, 85));
}

TEST(CommonFuncs, ByteSizes) {
    struct TCase {
        int Decimals;
        uint64_t Bytes;
        const char* Text;
    } cases[] = {
        {1, 0, "0"},
        {1, 1023, "1023B"},
        {1, 1536, "1.5KB"},
        {2, 1024, "1KB"},
        {1, 2097152, "2MB"},
        {1, 1099511627776ULL, "1TB"},
        {2, 1288490189, "1.2GB"},
        {0, 1536, "2KB"},
        {3, 1048576 + 524288, "1.5MB"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatByteSize(c.Decimals, c.Bytes), c.Text) << c.Bytes;
    EXPECT_EQ(FormatByteSize1(1536), "1.5KB");
}

TEST(CommonFuncs, BordersAndContrast) {
    TTestBitmap b(10, 10);
    DrawBorder(b.DC(), Rect(0, 0, 10, 10), clWindowFrame, TInnerLine::Yes, clRed);
    EXPECT_EQ(b.At(0, 5), 0xFF0000u);
    EXPECT_EQ(b.At(1, 5), 0xFFFFFFu) << "clWindowFrame as inner colour draws only the outer frame";
    DrawBorder(b.DC(), Rect(0, 0, 10, 10), clBlue, TInnerLine::Yes, clNone);
    EXPECT_EQ(b.At(1, 5), 0x0000FFu);
    EXPECT_EQ(b.At(2, 5), 0x0000FFu) << "the inner line";
    EXPECT_EQ(b.At(0, 5), 0xFF0000u) << "no outer colour: the outer frame stays";
    EXPECT_EQ(ContrastColor(clWhite), clBlack);
    EXPECT_EQ(ContrastColor(clBlack), clWhite);
    EXPECT_EQ(ContrastColor(0x00C8FF), 0xFF0000) << "per channel";
}

TEST(CommonFuncs, TextOnAFillIsBlackOrWhite) {
    struct {
        TColor Fill, Text;
    } cases[] = {{0x00FFD7B3, clBlack}, // the picker's light blue selection
                 {0x00F7F3F0, clBlack}, {clWhite, clBlack},    {0x00FFFF00, clBlack},  // aqua
                 {clBlack, clWhite},    {0x00302820, clWhite}, {0x00800000, clWhite}}; // navy
    for (const auto& c : cases)
        EXPECT_EQ(TextColorOn(c.Fill), c.Text) << std::hex << c.Fill;
}

TEST(CommonFuncs, DpiCursorsAndCompositor) {
    ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
    Screen->SetPixelsPerInch(144);
    EXPECT_EQ(ScaleByDPI(10), 15);
    EXPECT_EQ(ScaleByDPI(-3), -5) << "MulDiv rounds half away from zero";
    int v = 4;
    ScaleVarByDPI(v);
    EXPECT_EQ(v, 6);
    Screen->SetPixelsPerInch(96);
    HCURSOR base = Screen->Cursors(0);
    int slot = FindFreeCursorSlot();
    EXPECT_LT(slot, 0) << "searched from 65533 down first";
    EXPECT_EQ(Screen->Cursors(slot), base);
    for (int i = slot + 1; i <= -3; ++i)
        EXPECT_NE(Screen->Cursors(i), base) << "the framework's cursors are taken: " << i;
    HCURSOR mine = Screen->Cursors(crHandPoint);
    EXPECT_EQ(AddCursor(mine), slot);
    EXPECT_EQ(Screen->Cursors(slot), mine);
    int next = FindFreeCursorSlot();
    EXPECT_LT(next, slot) << "a taken slot is never reused";
    // The headless desktop composites, as one with a compositing manager does.
    bool composition = false;
    EXPECT_EQ(CallDwmIsCompositionEnabled(composition), 0);
    EXPECT_TRUE(composition);
    EXPECT_EQ(CallDwmSetWindowAttribute(nullptr, 2, nullptr, 0), E_NOTIMPL_RESULT);
    AppShutdown();
}

TEST(CommonFuncs, EnableChildControlsSkipsTheExcludedBranch) {
    ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
    {
        TWinControl parent(nullptr), panel(nullptr), kept(nullptr);
        TGraphicControl a(nullptr), b(nullptr), c(nullptr);
        panel.SetParent(&parent);
        kept.SetParent(&parent);
        a.SetParent(&parent);
        b.SetParent(&panel);
        c.SetParent(&kept);
        EnableChildControls(&parent, false, {&kept});
        EXPECT_FALSE(a.Enabled());
        EXPECT_FALSE(panel.Enabled());
        EXPECT_FALSE(b.Enabled()) << "window controls are handled recursively";
        EXPECT_TRUE(kept.Enabled());
        EXPECT_TRUE(c.Enabled()) << "an excluded control's children are left alone";
        EnableChildControls(&parent, true, {});
        EXPECT_TRUE(a.Enabled() && b.Enabled() && panel.Enabled());
        c.SetParent(nullptr);
        b.SetParent(nullptr);
        a.SetParent(nullptr);
        kept.SetParent(nullptr);
        panel.SetParent(nullptr);
    }
    AppShutdown();
}
