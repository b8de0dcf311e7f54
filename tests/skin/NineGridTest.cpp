#include <gtest/gtest.h>

#include "skin/BitmapUtils.h"

namespace {
// A 6 x 6 source with 2-pixel margins: each of the nine cells has its own colour, named by
// a letter: a b c / d e f / g h i.
const char kLetters[] = "abcdefghi";
COLORREF CellColor(int k) {
    return RGB(20 + k * 25, 200 - k * 20, 40 + k * 10);
}

struct TFixture {
    TBitmap Src, Dst;
    TFixture(int w, int h) {
        Src.SetPixelFormat(pf32bit);
        Src.SetSize(6, 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                int k = (y < 2 ? 0 : y < 4 ? 1 : 2) * 3 + (x < 2 ? 0 : x < 4 ? 1 : 2);
                COLORREF c = CellColor(k);
                reinterpret_cast<uint32_t*>(Src.ScanLine(y))[x] = 0xFF000000 | ColorToPixel(c);
            }
        Dst.SetPixelFormat(pf32bit);
        Dst.SetSize(w, h);
    }
    std::string Map() {
        std::string s;
        for (int y = 0; y < Dst.Height(); ++y) {
            for (int x = 0; x < Dst.Width(); ++x) {
                COLORREF c = PixelToColor(reinterpret_cast<uint32_t*>(Dst.ScanLine(y))[x] & 0xFFFFFF);
                char ch = '.';
                for (int k = 0; k < 9; ++k)
                    if (c == CellColor(k)) ch = kLetters[k];
                s += ch;
            }
            s += '\n';
        }
        return s;
    }
    bool Draw(uint8_t cells, uint8_t method = 0, const TRect* clip = nullptr,
              TBorderMargins dm = {2, 2, 2, 2, false}) {
        TBorderMargins sm{2, 2, 2, 2, false};
        return DrawBitmapNineGrid(Dst.Canvas()->GetHandle(), TRect{0, 0, Dst.Width(), Dst.Height()},
                                  Src.Handle(), TRect{0, 0, 6, 6}, sm, dm, method, clNone, cells, clip);
    }
};
} // namespace

TEST(NineGrid, EveryCellCode) {
    const char* expected[9] = {
        // 0: all nine
        "aabbbbbbcc\naabbbbbbcc\nddeeeeeeff\nddeeeeeeff\nddeeeeeeff\nddeeeeeeff\nddeeeeeeff\nddeeeeeeff\ngghh"
        "hhhhii\ngghhhhhhii\n",
        // 1: the frame
        "aabbbbbbcc\naabbbbbbcc\ndd......ff\ndd......ff\ndd......ff\ndd......ff\ndd......ff\ndd......"
        "ff\ngghhhhhhii\ngghhhhhhii\n",
        // 2: the centre over everything
        "eeeeeeeeee\neeeeeeeeee\neeeeeeeeee\neeeeeeeeee\neeeeeeeeee\neeeeeeeeee\neeeeeeeeee\neeeeeeeeee\neeee"
        "eeeeee\neeeeeeeeee\n",
        // 3: left column
        "aa........\naa........\ndd........\ndd........\ndd........\ndd........\ndd........\ndd........\ngg.."
        "......\ngg........\n",
        // 4: middle column over the full width
        "bbbbbbbbbb\nbbbbbbbbbb\neeeeeeeeee\neeeeeeeeee\neeeeeeeeee\neeeeeeeeee\neeeeeeeeee\neeeeeeeeee\nhhhh"
        "hhhhhh\nhhhhhhhhhh\n",
        // 5: right column
        "........cc\n........cc\n........ff\n........ff\n........ff\n........ff\n........ff\n........ff\n...."
        "....ii\n........ii\n",
        // 6: top row
        "aabbbbbbcc\naabbbbbbcc\n..........\n..........\n..........\n..........\n..........\n..........\n...."
        "......\n..........\n",
        // 7: middle row over the full height
        "ddeeeeeeff\nddeeeeeeff\nddeeeeeeff\nddeeeeeeff\nddeeeeeeff\nddeeeeeeff\nddeeeeeeff\nddeeeeeeff\nddee"
        "eeeeff\nddeeeeeeff\n",
        // 8: bottom row
        "..........\n..........\n..........\n..........\n..........\n..........\n..........\n.........."
        "\ngghhhhhhii\ngghhhhhhii\n",
    };
    for (uint8_t code = 0; code < 9; ++code) {
        TFixture f(10, 10);
        f.Draw(code);
        EXPECT_EQ(f.Map(), expected[code]) << "cell code " << int(code);
    }
}

TEST(NineGrid, NarrowDestinationShrinksMarginsInProportion) {
    // 2 pixels for margins of 2 + 2: each margin loses half, the middle column vanishes and the
    // corners are cut on their inner side (a keeps its outer column, c its outer column).
    TFixture f(2, 6);
    f.Draw(0);
    EXPECT_EQ(f.Map(), "ac\nac\ndf\ndf\ngi\ngi\n");
}

TEST(NineGrid, ClipAndTheWholeImageShortcut) {
    TFixture f(10, 10);
    TRect clip{0, 0, 5, 10};
    f.Draw(0, 0, &clip);
    EXPECT_EQ(f.Map().substr(0, 11), "aabbb.....\n");
    // All source margins 0 with code 0: one stretch, the clip is not applied.
    TFixture g(12, 12);
    TRect c2{0, 0, 1, 1};
    TBorderMargins none{};
    EXPECT_TRUE(DrawBitmapNineGrid(g.Dst.Canvas()->GetHandle(), TRect{0, 0, 12, 12}, g.Src.Handle(),
                                   TRect{0, 0, 6, 6}, none, none, 0, clNone, 0, &c2));
    EXPECT_EQ(g.Map().substr(0, 13), "aaaabbbbcccc\n");
    EXPECT_FALSE(DrawBitmapNineGrid(g.Dst.Canvas()->GetHandle(), TRect{0, 0, 0, 5}, g.Src.Handle(),
                                    TRect{0, 0, 6, 6}, none, none, 0, clNone, 0, nullptr));
}

TEST(NineGrid, KeyColourAndAlphaMethods) {
    TFixture f(10, 10);
    // Key colour: the centre's colour becomes transparent.
    f.Dst.Canvas()->Brush()->SetColor(clBlack);
    f.Dst.Canvas()->FillRect(TRect{0, 0, 10, 10});
    f.Draw(0, 1);
    EXPECT_EQ(f.Map().substr(0, 11), "aabbbbbbcc\n");
    TFixture k(10, 10);
    k.Dst.Canvas()->Brush()->SetColor(clBlack);
    k.Dst.Canvas()->FillRect(TRect{0, 0, 10, 10});
    TBorderMargins m{2, 2, 2, 2, false};
    DrawBitmapNineGrid(k.Dst.Canvas()->GetHandle(), TRect{0, 0, 10, 10}, k.Src.Handle(), TRect{0, 0, 6, 6}, m,
                       m, 1, static_cast<TColor>(CellColor(4)), 0, nullptr);
    EXPECT_EQ(k.Map().substr(22, 11), "dd......ff\n") << "the centre is left out";
    // Alpha: a half-transparent centre over white.
    TFixture a(10, 10);
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            reinterpret_cast<uint32_t*>(a.Src.ScanLine(y))[x] = 0x80000000;
    a.Dst.Canvas()->Brush()->SetColor(clWhite);
    a.Dst.Canvas()->FillRect(TRect{0, 0, 10, 10});
    EXPECT_TRUE(a.Draw(0, 2));
    uint32_t c = reinterpret_cast<uint32_t*>(a.Dst.ScanLine(5))[5] & 0xFFFFFF;
    EXPECT_NEAR(static_cast<int>(c & 0xFF), 127, 2);
    EXPECT_EQ(a.Map().substr(0, 11), "aabbbbbbcc\n");
}

TEST(NineGrid, StretchBltTransparentUsesTheMask) {
    TBitmap src, dst;
    src.SetPixelFormat(pf24bit);
    src.SetSize(2, 2);
    src.Canvas()->Brush()->SetColor(clRed);
    src.Canvas()->FillRect(TRect{0, 0, 2, 2});
    src.Canvas()->SetPixel(1, 1, clFuchsia);
    dst.SetPixelFormat(pf24bit);
    dst.SetSize(4, 4);
    dst.Canvas()->Brush()->SetColor(clBlue);
    dst.Canvas()->FillRect(TRect{0, 0, 4, 4});
    EXPECT_TRUE(StretchBltTransparent(dst.Canvas()->GetHandle(), 0, 0, 4, 4, src.Canvas()->GetHandle(), 0, 0,
                                      2, 2, ColorToRGB(clFuchsia)));
    EXPECT_EQ(dst.Canvas()->GetPixel(0, 0), clRed);
    EXPECT_EQ(dst.Canvas()->GetPixel(3, 3), clBlue);
    EXPECT_EQ(dst.Canvas()->GetPixel(2, 2), clBlue);
    EXPECT_EQ(dst.Canvas()->GetPixel(1, 3), clRed);
    EXPECT_FALSE(StretchBltTransparent(dst.Canvas()->GetHandle(), 0, 0, 0, 4, src.Canvas()->GetHandle(), 0, 0,
                                       2, 2, 0));
    EXPECT_FALSE(StretchBltTransparent(dst.Canvas()->GetHandle(), 0, 0, 4, 4, src.Canvas()->GetHandle(), 0, 0,
                                       0, 2, 0));
}
