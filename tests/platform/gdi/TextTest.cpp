#include <gtest/gtest.h>

#include "GdiTestUtil.h"

namespace {
int CountInk(const TTestCanvas& c, COLORREF bg) {
    int n = 0;
    for (int y = 0; y < c.H; ++y)
        for (int x = 0; x < c.W; ++x)
            n += c.At(x, y) != bg;
    return n;
}

HFONT MakeFont(int height, int escapement = 0, const char* face = "DejaVu Sans") {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfEscapement = lf.lfOrientation = escapement;
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, face);
    return CreateFontIndirect(&lf);
}
} // namespace

TEST(Text, MetricsFollowTheEmSize) {
    TTestCanvas c(4, 4);
    HFONT f = MakeFont(-16);
    HGDIOBJ old = SelectObject(c.DC, f);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(c.DC, &tm));
    EXPECT_GE(tm.tmHeight, 16);
    EXPECT_LE(tm.tmHeight, 22);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GT(tm.tmAveCharWidth, 3);
    SIZE a, b;
    GetTextExtentPoint32(c.DC, "W", 1, &a);
    GetTextExtentPoint32(c.DC, "WWWW", 4, &b);
    EXPECT_GT(a.cx, 5);
    EXPECT_NEAR(b.cx, 4 * a.cx, 2);
    EXPECT_EQ(b.cy, tm.tmHeight);
    // A positive height is the cell height.
    HFONT cell = MakeFont(20);
    SelectObject(c.DC, cell);
    GetTextMetrics(c.DC, &tm);
    EXPECT_NEAR(tm.tmHeight, 20, 1);
    SelectObject(c.DC, old);
    DeleteObject(f);
    DeleteObject(cell);
}

TEST(Text, DrawTextAlignsAndMeasures) {
    TTestCanvas c(120, 30);
    HFONT f = MakeFont(-14);
    SelectObject(c.DC, f);
    SetBkMode(c.DC, TRANSPARENT);
    RECT calc{0, 0, 0, 0};
    int h = DrawText(c.DC, "Hello", &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_GT(calc.Right, 20);
    EXPECT_EQ(calc.Bottom, h);
    EXPECT_EQ(CountInk(c, RGB(255, 255, 255)), 0) << "measuring draws nothing";
    struct {
        uint32_t flags;
        int minX, maxX;
    } cases[] = {{DT_LEFT, 0, 45}, {DT_CENTER, 30, 90}, {DT_RIGHT, 75, 120}};
    for (auto& cs : cases) {
        TTestCanvas d(120, 30);
        SelectObject(d.DC, f);
        SetBkMode(d.DC, TRANSPARENT);
        RECT r{0, 0, 120, 30};
        DrawText(d.DC, "Hello", &r, cs.flags | DT_SINGLELINE | DT_VCENTER);
        int lo = 999, hi = -1, top = 999, bottom = -1;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 120; ++x)
                if (d.At(x, y) != RGB(255, 255, 255)) {
                    lo = std::min(lo, x), hi = std::max(hi, x), top = std::min(top, y),
                    bottom = std::max(bottom, y);
                }
        EXPECT_GE(lo, cs.minX) << cs.flags;
        EXPECT_LE(hi, cs.maxX) << cs.flags;
        EXPECT_GT(top, 3) << "vertically centred";
        EXPECT_LT(bottom, 27);
    }
    // Prefix: "&File" draws like "File" plus an underline; with DT_NOPREFIX the "&" shows.
    RECT a{0, 0, 0, 0}, b{0, 0, 0, 0}, n{0, 0, 0, 0};
    DrawText(c.DC, "&File", &a, DT_CALCRECT | DT_SINGLELINE);
    DrawText(c.DC, "File", &b, DT_CALCRECT | DT_SINGLELINE);
    DrawText(c.DC, "&File", &n, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(a.Right, b.Right);
    EXPECT_GT(n.Right, b.Right);
    // Word break wraps within the width and grows the height.
    RECT w{0, 0, 60, 0};
    int lines = DrawText(c.DC, "one two three four five six", &w, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_LE(w.Right, 60);
    EXPECT_GT(lines, 2 * h);
    // End ellipsis keeps the ink inside the rectangle.
    TTestCanvas e(40, 20);
    SelectObject(e.DC, f);
    RECT er{0, 0, 30, 20};
    DrawText(e.DC, "A very long caption indeed", &er, DT_SINGLELINE | DT_END_ELLIPSIS);
    for (int y = 0; y < 20; ++y)
        for (int x = 30; x < 40; ++x)
            EXPECT_EQ(e.At(x, y), RGB(255, 255, 255));
    SelectObject(c.DC, GetStockObject(SYSTEM_FONT));
    SelectObject(e.DC, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(Text, TabsHiddenPrefixesAndRightToLeft) {
    TTestCanvas c(200, 40);
    HFONT f = MakeFont(-14);
    SelectObject(c.DC, f);
    RECT tab{0, 0, 0, 0}, plain{0, 0, 0, 0}, hidden{0, 0, 0, 0}, bare{0, 0, 0, 0};
    DrawText(c.DC, "a\tb", &tab, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    DrawText(c.DC, "a b", &plain, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_GT(tab.Right, plain.Right) << "a tab reaches the next stop";
    DrawText(c.DC, "&Open", &hidden, DT_CALCRECT | DT_SINGLELINE | DT_HIDEPREFIX);
    DrawText(c.DC, "Open", &bare, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(hidden.Right, bare.Right);
    // The prefix underline shows as extra ink below the letter unless hidden.
    TTestCanvas u(60, 30), h(60, 30);
    for (auto* t : {&u, &h}) {
        SelectObject(t->DC, f);
        SetBkMode(t->DC, TRANSPARENT);
    }
    RECT r{0, 0, 60, 30};
    DrawText(u.DC, "&Open", &r, DT_SINGLELINE);
    DrawText(h.DC, "&Open", &r, DT_SINGLELINE | DT_HIDEPREFIX);
    EXPECT_GT(CountInk(u, RGB(255, 255, 255)), CountInk(h, RGB(255, 255, 255)));
    // Right-to-left reading draws a Hebrew text without trouble.
    SetBkMode(c.DC, TRANSPARENT);
    RECT rt{0, 0, 200, 40};
    EXPECT_GT(
        DrawText(c.DC, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc", &rt, DT_SINGLELINE | DT_RTLREADING | DT_RIGHT),
        0);
    EXPECT_GT(CountInk(c, RGB(255, 255, 255)), 10);
    for (auto* t : {&c, &u, &h})
        SelectObject(t->DC, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(Text, CjkMeasuresAndDrawsThroughFallback) {
    TTestCanvas c(100, 30);
    HFONT f = MakeFont(-16, 0, "NoSuchFaceAnywhere");
    SelectObject(c.DC, f);
    SIZE s;
    const char* cjk = "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97"; // three ideographs
    ASSERT_TRUE(GetTextExtentPoint32(c.DC, cjk, -1, &s));
    EXPECT_GT(s.cx, 0);
    SetBkMode(c.DC, TRANSPARENT);
    EXPECT_TRUE(TextOut(c.DC, 2, 2, cjk, -1));
    EXPECT_TRUE(TextOut(c.DC, 2, 2, "Latin", -1));
    EXPECT_GT(CountInk(c, RGB(255, 255, 255)), 10);
    SelectObject(c.DC, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(Text, OpaqueBackgroundAndRotation) {
    TTestCanvas c(60, 60);
    HFONT up = MakeFont(-14, 900);
    SelectObject(c.DC, up);
    SetBkColor(c.DC, RGB(0, 255, 0));
    SetBkMode(c.DC, OPAQUE);
    TextOut(c.DC, 10, 50, "Abc", 3);
    // Rotated by 90 degrees: the text runs upwards from (10, 50), to the right of x = 10.
    int lo = 999, hi = -1, top = 999, bottom = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (c.At(x, y) == RGB(0, 255, 0)) {
                lo = std::min(lo, x), hi = std::max(hi, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
            }
    EXPECT_GE(lo, 10);
    EXPECT_LE(bottom, 49);
    EXPECT_GT(bottom - top, hi - lo) << "taller than wide";
    SelectObject(c.DC, GetStockObject(SYSTEM_FONT));
    DeleteObject(up);
}

// Fontconfig keeps its configuration for the life of the process: not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}
