#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "rtl/MathUtils.h"
#include "rtl/NaturalOrder.h"
#include "rtl/SysUtils.h"

TEST(Format, SpecifiersAndPadding) {
    struct Case {
        const char* fmt;
        std::vector<TVarRec> args;
        const char* want;
    };
    const Case cases[] = {
        {"%s(%d)%s", {"Log", 1, ".txt"}, "Log(1).txt"},
        {"%.2u:%.2u", {5, 12}, "05:12"},
        {"$%x", {255}, "$FF"},
        {"%5d|%-5d|", {42, 42}, "   42|42   |"},
        {"%.3f", {3.14159}, "3.142"},
        {"%f", {2.5}, "2.50"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%1:s %0:s", {"a", "b"}, "b a"},
        {"100%%", {}, "100%"},
        {"%d", {-7}, "-7"},
        {"%u", {-1}, "4294967295"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(c.fmt, c.args), c.want) << c.fmt;
}

TEST(Format, WrongArgumentsGiveReadableErrorNeverCrash) {
    EXPECT_THROW(Format("%d", {"text"}), EConvertError);
    EXPECT_THROW(Format("%s %s", {"one"}), EConvertError);
    EXPECT_THROW(Format("%", {}), EConvertError);
    EXPECT_THROW(Format("%q", {1}), EConvertError);
    try {
        Format("%d", {"x"});
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Format '%d' invalid or incompatible with argument");
    }
    EXPECT_EQ(SafeFormat("Done %d of %s", {"x"}), "Done %d of %s");
}

TEST(Numbers, IntegerTextsWithHexForms) {
    EXPECT_EQ(StrToInt("42"), 42);
    EXPECT_EQ(StrToInt("-42"), -42);
    EXPECT_EQ(StrToInt("$1F"), 31);
    EXPECT_EQ(StrToInt("0x1f"), 31);
    EXPECT_EQ(StrToInt("$FFFFFFFF"), -1);
    EXPECT_EQ(StrToIntDef("12a", 7), 7);
    EXPECT_EQ(StrToIntDef("", 7), 7);
    EXPECT_EQ(StrToIntDef("99999999999", 7), 7);
    EXPECT_THROW(StrToInt("abc"), EConvertError);
    EXPECT_EQ(IntToHex(255, 4), "00FF");
}

TEST(Numbers, FloatsReadBackExactly) {
    for (double v : {0.1, 1.0 / 3.0, 29.97, 1e-9, 123456789.125, -0.5}) {
        EXPECT_EQ(StrToFloat(FloatToStr(v)), v) << FloatToStr(v);
    }
    EXPECT_EQ(FloatToStr(2.5), "2.5");
    EXPECT_EQ(StrToFloat(FloatToStr(-HUGE_VAL)), -HUGE_VAL);
    EXPECT_TRUE(std::isnan(StrToFloat(FloatToStr(NAN))));
    EXPECT_DOUBLE_EQ(StrToFloatDef("x", 1.5), 1.5);
}

TEST(Rounding, ThreeRules) {
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(3.5), 4);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_EQ(MulDiv(5, 1, 2), 3);
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
    EXPECT_EQ(MulDiv(96, 120, 96), 120);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
    EXPECT_EQ(Div(-7, 2), -3);
}

TEST(Strings, CaseAndTrim) {
    EXPECT_TRUE(SameText("HTTP", "Http"));
    EXPECT_FALSE(SameText("HTTP", "Https"));
    EXPECT_TRUE(WideSameText("ÄRGER", "ärger"));
    EXPECT_EQ(WideUpperCase("é"), "É");
    EXPECT_EQ(Trim("\t a b \r\n"), "a b");
    EXPECT_EQ(Pos("b", "abc"), 2);
    EXPECT_EQ(Pos("z", "abc"), 0);
}

TEST(Strings, XmlEscapeCoversMarkupQuotesAndLineBreaks) {
    struct TCase {
        const char* In;
        const char* Out;
    } cases[] = {{"plain", "plain"},
                 {"a&b<c>d", "a&amp;b&lt;c&gt;d"},
                 {"say \"it's\"", "say &quot;it&apos;s&quot;"},
                 {"one\r\ntwo\n\rthree\nfour\rfive", "one&#10;two&#10;three&#10;four&#10;five"},
                 {"\n\n", "&#10;&#10;"},
                 {"", ""}};
    for (const TCase& c : cases)
        EXPECT_EQ(XmlEscape(c.In), c.Out) << c.In;
}

TEST(Unicode, Utf16RoundTripAndCut) {
    std::string s = "a\xC3\xA9\xF0\x9F\x8E\xAC"; // a, e-acute, clapper board (surrogate pair)
    std::u16string w = Utf8ToUtf16(s);
    EXPECT_EQ(w.size(), 4u);
    EXPECT_EQ(Utf16ToUtf8(w), s);
    EXPECT_EQ(CutToUtf16Units(s, 3), "a\xC3\xA9"); // never half a pair
    EXPECT_EQ(CutToUtf16Units(s, 4), s);
}

TEST(Affine, ProductTakesAPointThroughFirstThenThen) {
    const TAffine<double> scale{2, 0, 0, 3, 0, 0}, move{1, 0, 0, 1, 10, 20}, turn{0, 1, -1, 0, 0, 0};
    auto apply = [](const TAffine<double>& m, double x, double y) {
        return std::pair{x * m.M11 + y * m.M21 + m.Dx, x * m.M12 + y * m.M22 + m.Dy};
    };
    EXPECT_EQ(apply(AffineProduct(scale, move), 1, 1), (std::pair{12.0, 23.0}));
    EXPECT_EQ(apply(AffineProduct(move, scale), 1, 1), (std::pair{22.0, 63.0}));
    EXPECT_EQ(apply(AffineProduct(turn, move), 1, 0), (std::pair{10.0, 21.0}));
    EXPECT_EQ(apply(AffineProduct(TAffine<double>{}, turn), 5, 7), apply(turn, 5, 7));
}

// The source raster "abc/def" (3 x 2) turned and mirrored, row by row.
TEST(RotateFlip, EachTypeMapsTheRaster) {
    const char src[] = "abcdef";
    const char* want[] = {"abc/def", "da/eb/fc", "fed/cba", "cf/be/ad",
                          "cba/fed", "fc/eb/da", "def/abc", "ad/be/cf"};
    for (int t = 0; t < 8; ++t) {
        bool swap = t & 1;
        int w = swap ? 2 : 3, h = swap ? 3 : 2;
        std::string got;
        for (int y = 0; y < h; ++y) {
            if (y) got += '/';
            for (int x = 0; x < w; ++x) {
                int sx, sy;
                RotateFlipSource(static_cast<TRotateFlip>(t), x, y, 3, 2, sx, sy);
                got += src[sy * 3 + sx];
            }
        }
        EXPECT_EQ(got, want[t]) << t;
    }
}

TEST(Compare, NaturalOrderAsAFileManagerShowsIt) {
    std::vector<std::string> names = {"s10.mp4", "S2.mp4", "s1.mp4", "s0424.mp4", "s080.mp4", "s29.mp4",
                                      "clip.mp4", "s02.mp4", "Äpfel 3.avi", "äpfel 20.avi", "s.mp4"};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return CompareNatural(a, b) < 0; });
    EXPECT_EQ(names, (std::vector<std::string>{"clip.mp4", "s.mp4", "s1.mp4", "S2.mp4", "s02.mp4", "s10.mp4",
                                               "s29.mp4", "s080.mp4", "s0424.mp4", "Äpfel 3.avi", "äpfel 20.avi"}));
    EXPECT_EQ(CompareNatural("a", "a"), 0);
    EXPECT_NE(CompareNatural("a", "A"), 0); // a fixed order, never "equal", for different names
    EXPECT_EQ(CompareNatural("x99999999999999999999999", "x100000000000000000000000"), -1);
}
