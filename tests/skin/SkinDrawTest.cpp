// Every kind of state drawn into a small bitmap, state choice with its fallbacks, and the
// skinned progress bar.
#include "skin/SkinDraw.h"
#include "SkinTestUtil.h"
#include "skin/BitmapUtils.h"

namespace {
constexpr uint32_t White = 0xFFFFFF, Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF;

class SkinDraw : public ::testing::Test {
protected:
    void SetUp() override {
        // 40 x 10: a green cell with a red top-left pixel at x 0..9, a magenta-keyed cell at
        // 10..19, a half-transparent red cell at 20..29, and blue at 30..39.
        Skin.WritePng("pic.png", 40, 16, [](int x, int y) -> uint32_t {
            if (x < 10) return x == 0 && y == 0 ? 0xFFFF0000u : 0xFF00FF00u;
            if (x < 20) return x < 15 ? 0xFFFF00FFu : 0xFF0000FFu;
            if (x < 30) return 0x80FF0000u;
            return 0xFF0000FFu;
        });
    }
    TSkinItemPart* Part(const std::string& PartXml) {
        Skin.Write("Controls.xml",
                   SkinXml("<Item name=\"X\"><Graphic Name=\"pic.png\"/>" + PartXml + "</Item>"));
        Engine.Reload();
        Engine.SetSkinFolder(Skin.Dir);
        return Engine.FindPart("X", 0);
    }
    TSkinItemState* State(const std::string& StateXml, const std::string& PartAttrs = "") {
        TSkinItemPart* p = Part("<Part " + PartAttrs + ">" + StateXml + "</Part>");
        return p ? p->GetState(0) : nullptr;
    }
    TTempSkin Skin;
    TFSSkinEngine Engine;
};
} // namespace

TEST_F(SkinDraw, BoxWithAllSidesReachesOnePastItsRectangle) {
    TSkinItemState* s = State(R"(<State type="box"><Pen Color="clRed"/><Brush Color="clRed"/></State>)");
    ASSERT_TRUE(s);
    TTestBitmap b(14, 14);
    EXPECT_FALSE(s->Draw(b.Canvas(), Rect(0, 0, 10, 10))) << "shapes report false";
    EXPECT_EQ(b.At(0, 0), Red);
    EXPECT_EQ(b.At(10, 10), Red);
    EXPECT_EQ(b.At(5, 10), Red);
    EXPECT_EQ(b.At(11, 11), White);
}

TEST_F(SkinDraw, BoxSidesAndShadows) {
    TSkinItemState* s =
        State(R"(<State type="box"><Pen Color="clRed"/><Frame left="True" bottom="True"/></State>)");
    ASSERT_TRUE(s);
    TTestBitmap b(12, 12);
    s->Draw(b.Canvas(), Rect(0, 0, 10, 10));
    EXPECT_EQ(b.At(0, 5), Red);
    EXPECT_EQ(b.At(5, 9), Red);
    EXPECT_EQ(b.At(5, 0), White) << "the top side is off";
    EXPECT_EQ(b.At(9, 5), White);

    s = State(
        R"(<State type="box"><Pen Color="clRed"/><Brush Color="clRed"/><Shadow X="2" Y="2" Color="clBlue"/></State>)");
    TTestBitmap c(14, 14);
    s->Draw(c.Canvas(), Rect(0, 0, 10, 10));
    EXPECT_EQ(c.At(9, 9), Red);
    EXPECT_EQ(c.At(10, 10), Blue) << "the box drew without its extension after the shadow";
    EXPECT_EQ(c.At(11, 11), Blue);
    EXPECT_EQ(c.At(12, 12), White);

    s = State(
        R"(<State type="box"><Pen Color="clRed"/><Brush Color="clRed"/><Shadow style="double" X2="3" Y2="0" Color2="clLime"/></State>)");
    TTestBitmap d(16, 14);
    s->Draw(d.Canvas(), Rect(0, 0, 10, 10));
    EXPECT_EQ(d.At(12, 5), Green) << "a double shadow with only its second offset";
}

TEST_F(SkinDraw, RoundRectEllipseAndLines) {
    TSkinItemState* s =
        State(R"(<State type="roundrect" Width="8" Height="8"><Brush Color="clRed"/></State>)");
    TTestBitmap a(20, 20);
    s->Draw(a.Canvas(), Rect(0, 0, 20, 20));
    EXPECT_EQ(a.At(10, 10), Red);
    EXPECT_EQ(a.At(0, 0), White) << "rounded corner";
    EXPECT_EQ(a.At(10, 0), Red);

    s = State(R"(<State type="ellipse"><Brush Color="clBlue"/></State>)");
    TTestBitmap e(20, 20);
    s->Draw(e.Canvas(), Rect(0, 0, 20, 20));
    EXPECT_EQ(e.At(10, 10), Blue);
    EXPECT_EQ(e.At(1, 1), White);

    s = State(R"(<State type="horizontalline"><Pen Color="clLime"/></State>)");
    TTestBitmap h(12, 4);
    s->Draw(h.Canvas(), Rect(1, 1, 9, 3));
    EXPECT_EQ(h.At(1, 1), Green);
    EXPECT_EQ(h.At(8, 1), Green);
    EXPECT_EQ(h.At(9, 1), White);
    EXPECT_EQ(h.At(4, 2), White);

    s = State(R"(<State type="verticalline"><Pen Color="clLime"/></State>)");
    TTestBitmap v(4, 12);
    s->Draw(v.Canvas(), Rect(1, 1, 3, 9));
    EXPECT_EQ(v.At(1, 8), Green);
    EXPECT_EQ(v.At(2, 4), White);
}

TEST_F(SkinDraw, ImageStatesStretchCentreAndTile) {
    TSkinItemState* s = State(R"(<State Left="30" Top="0" Width="10" Height="10"/>)");
    TTestBitmap a(20, 20);
    EXPECT_TRUE(s->Draw(a.Canvas(), Rect(0, 0, 20, 20)));
    EXPECT_EQ(a.At(0, 0), Blue);
    EXPECT_EQ(a.At(19, 19), Blue);

    s = State(R"(<State Left="30" Top="0" Width="10" Height="16"/>)", R"(FillMode="center")");
    TTestBitmap c(30, 40);
    EXPECT_TRUE(s->Draw(c.Canvas(), Rect(0, 0, 30, 40)));
    EXPECT_EQ(c.At(10, 12), Blue) << "placed at half the spare room";
    EXPECT_EQ(c.At(9, 12), White);
    EXPECT_EQ(c.At(20, 12), White);
    TTestBitmap small(15, 40);
    s = State(R"(<State Left="30" Top="0" Width="10" Height="16"/>)");
    EXPECT_FALSE(s->Draw(small.Canvas(), Rect(0, 0, 8, 40), {.Centre = true, .SkipWhenSmall = true}));
    EXPECT_EQ(small.At(3, 3), White);
    EXPECT_TRUE(s->Draw(small.Canvas(), Rect(0, 0, 8, 40), {.Centre = true}));
    EXPECT_EQ(small.At(0, 0), White) << "too small: drawn inside a 1-pixel inset";
    EXPECT_EQ(small.At(1, 1), Blue);

    s = State(R"(<State Left="0" Top="0" Width="10" Height="10"/>)", R"(FillMode="tile")");
    TTestBitmap t(30, 30);
    EXPECT_TRUE(s->Draw(t.Canvas(), Rect(0, 0, 25, 25)));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(t.At(i * 10, j * 10), Red) << "cell " << i << "," << j;
    EXPECT_EQ(t.At(24, 24), Green);
    EXPECT_EQ(t.At(25, 25), White) << "tiles stay inside the target";
}

TEST_F(SkinDraw, TransparencyByKeyAndAlpha) {
    TSkinItemState* s =
        State(R"(<State Left="10" Top="0" Width="10" Height="10"/>)", R"(TransparentColor="$00FF00FF")");
    TTestBitmap k(10, 10);
    s->Draw(k.Canvas(), Rect(0, 0, 10, 10));
    EXPECT_EQ(k.At(2, 2), White) << "the key colour is left out";
    EXPECT_EQ(k.At(7, 2), Blue);

    s = State(R"(<State Left="20" Top="0" Width="10" Height="10"/>)", R"(TransparentMode="Alpha")");
    TTestBitmap a(10, 10);
    s->Draw(a.Canvas(), Rect(0, 0, 10, 10));
    uint32_t p = a.At(5, 5);
    EXPECT_EQ(p >> 16, 0xFFu);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 255), 127, 3) << "half red over white";

    s = State(R"(<State Left="20" Top="0" Width="10" Height="10"/>)");
    TTestBitmap o(10, 10);
    s->Draw(o.Canvas(), Rect(0, 0, 10, 10));
    EXPECT_EQ(o.At(5, 5), Red) << "without alpha the state's pixels are made opaque";
}

TEST_F(SkinDraw, GeneratedDisabledLookIsGrey) {
    TSkinItemPart* p = Part(R"(<Part TransparentMode="Alpha"><State Left="30" Top="0" Width="10" Height="10"/>
        <State Left="0" Top="0" Width="10" Height="10"/></Part>)");
    ASSERT_TRUE(p);
    TSkinItemState* d = p->GetStateFor(false, false, false);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->FGenDisabled, 1);
    TTestBitmap b(10, 10);
    EXPECT_TRUE(d->Draw(b.Canvas(), Rect(0, 0, 10, 10)));
    uint32_t c = b.At(5, 5);
    EXPECT_EQ(c >> 16, c & 255);
    EXPECT_EQ((c >> 8) & 255, c & 255);
    EXPECT_NE(c, White);
}

TEST_F(SkinDraw, StateOutsideItsImageDrawsNothing) {
    TSkinItemState* s = State(R"(<State Left="35" Top="0" Width="10" Height="10"/>)");
    TTestBitmap b(10, 10);
    EXPECT_FALSE(s->Draw(b.Canvas(), Rect(0, 0, 10, 10)));
    EXPECT_FALSE(s->Draw(b.Canvas(), Rect(0, 0, 10, 10)));
    EXPECT_TRUE(s->GetRect().IsEmpty());
    EXPECT_EQ(b.At(5, 5), White);
}

TEST_F(SkinDraw, StateChoiceWithFallbacks) {
    TSkinItemPart* p = Part(R"(<Part><State type="box"><Brush Color="clRed"/></State>
        <State type="box"><Brush Color="clBlue"/></State></Part>)");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetStateFor(true, false, false), p->GetState(0));
    EXPECT_EQ(p->GetStateFor(true, true, false), p->GetState(1));
    EXPECT_EQ(p->GetStateFor(true, false, true), p->GetState(0)) << "no down state";
    EXPECT_EQ(p->GetStateForEx(true, false, false, true), p->GetState(0));
    EXPECT_EQ(p->GetStateFor(false, true, true)->FGenDisabled, 1);
    EXPECT_EQ(p->GetStateFor(false, false, false), p->GetStateFor(false, true, false)) << "made once";

    p = Part(
        R"(<Part><State type="box"><Brush Color="clRed"/></State><State type="box"><Color>clRed</Color></State>
        <State type="box"><Pen Color="clRed"/></State><State Width="0"/><State type="box"><Brush Color="clLime"/></State></Part>)");
    EXPECT_EQ(p->GetStateFor(true, true, false), p->GetState(0)) << "a box with only a colour is empty";
    EXPECT_EQ(p->GetStateFor(true, false, true), p->GetState(2)) << "a box with a pen is not";
    EXPECT_EQ(p->GetStateFor(false, false, false)->FGenDisabled, 1) << "an empty state 3 falls back";
    EXPECT_EQ(p->GetStateForEx(true, false, false, true), p->GetState(4));
    EXPECT_EQ(p->GetStateForEx(true, true, true, true), p->GetState(2)) << "down before hot before focus";
}

TEST_F(SkinDraw, RegionFromTheImageOutline) {
    TSkinItemState* s =
        State(R"(<State Left="10" Top="0" Width="10" Height="10"/>)", R"(TransparentColor="$00FF00FF")");
    HRGN r = s->CreateRegion(10, 10);
    ASSERT_TRUE(r);
    EXPECT_FALSE(PtInRegion(r, 2, 2));
    EXPECT_TRUE(PtInRegion(r, 7, 2));
    DeleteObject(r);
    r = s->CreateRegion(20, 20);
    ASSERT_TRUE(r);
    EXPECT_TRUE(PtInRegion(r, 15, 5));
    DeleteObject(r);
}

TEST_F(SkinDraw, ProgressPlainAndSkinned) {
    EXPECT_EQ(ProgressText(1, 3), "33%");
    EXPECT_EQ(ProgressText(2, 3), "67%");
    TTestBitmap plain(42, 10);
    DrawSkinProgress(plain.Canvas(), Rect(0, 0, 42, 10), nullptr, 50, 0, 100, false);
    COLORREF frame = ColorToRGB(clWindowFrame);
    EXPECT_EQ(plain.At(0, 5), (GetRValue(frame) << 16u) | (GetGValue(frame) << 8u) | GetBValue(frame))
        << "framed in the window-frame colour";
    EXPECT_EQ(plain.At(5, 5), Blue);
    EXPECT_EQ(plain.At(20, 5), Blue);
    EXPECT_EQ(plain.At(22, 5), White);

    TSkinItemPart* p =
        Part(R"(<Part><State Left="30" Top="0" Width="10" Height="10"><Spaces Left="2"/></State>
        <State Left="0" Top="1" Width="10" Height="9"><Spaces Right="4"/></State></Part>)");
    ASSERT_TRUE(p);
    struct TCase {
        int Pos;
        int Split;
    } cases[] = {{0, 2}, {50, 2 + 17}, {100, 40 - 4}};
    for (const TCase& c : cases) {
        TTestBitmap b(40, 10);
        DrawSkinProgress(b.Canvas(), Rect(0, 0, 40, 10), p, c.Pos, 0, 100, false);
        EXPECT_EQ(b.At(c.Split - 1, 5), Green) << c.Pos << ": state 1 shows left of the split";
        EXPECT_EQ(b.At(c.Split, 5), Blue) << c.Pos;
    }
    TTestBitmap narrow(5, 10);
    DrawSkinProgress(narrow.Canvas(), Rect(0, 0, 5, 10), p, 50, 0, 100, false);
    EXPECT_EQ(narrow.At(2, 5), White) << "narrower than a state: nothing";
    DrawSkinProgress(narrow.Canvas(), Rect(0, 0, 5, 10), p, 50, 7, 7, true);
    EXPECT_EQ(narrow.At(2, 5), White) << "no range: nothing";

    TTestBitmap text(100, 20);
    DrawSkinProgress(text.Canvas(), Rect(0, 0, 100, 20), nullptr, 50, 0, 100, true);
    int left = 0, right = 0;
    for (int y = 2; y < 18; ++y)
        for (int x = 2; x < 98; ++x) {
            uint32_t c = text.At(x, y);
            if (x < 49 && c != Blue) ++left;   // white text on the blue share
            if (x > 51 && c != White) ++right; // black text on the rest
        }
    EXPECT_GT(left, 0) << "the percentage changes colour where the fill ends";
    EXPECT_GT(right, 0);
}

TEST(NineGridAlpha, InPlaceBlendMatchesTheClippedPath) {
    // A 12 x 12 source with graded alpha and 4-pixel margins, stretched over 50 x 30.
    TTestBitmap src(12, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            reinterpret_cast<uint32_t*>(src.B.ScanLine(y))[x] =
                (static_cast<uint32_t>(x * 20 + y) << 24) | (static_cast<uint32_t>(x * 21) << 16) | (y * 19u);
    TBorderMargins m{4, 4, 4, 4, false};
    TTestBitmap direct(60, 40, 0x336699), clipped(60, 40, 0x336699);
    EXPECT_TRUE(DrawBitmapNineGrid(direct.DC(), Rect(5, 5, 55, 35), src.B.Handle(), Rect(0, 0, 12, 12), m, m,
                                   2, clNone, 0, nullptr));
    HRGN all = CreateRectRgn(0, 0, 60, 40);
    SelectClipRgn(clipped.DC(), all);
    DeleteObject(all);
    EXPECT_TRUE(DrawBitmapNineGrid(clipped.DC(), Rect(5, 5, 55, 35), src.B.Handle(), Rect(0, 0, 12, 12), m, m,
                                   2, clNone, 0, nullptr));
    SelectClipRgn(clipped.DC(), nullptr);
    int differ = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            differ += direct.At(x, y) != clipped.At(x, y);
    EXPECT_EQ(differ, 0);
    EXPECT_NE(direct.At(30, 20), 0x336699u);
}

TEST_F(SkinDraw, CentreTilesKeepTheirEdges) {
    Skin.WritePng("tile.png", 12, 12, [](int x, int y) -> uint32_t {
        int c = std::min(x, y) < 3 ? 0 : std::max(x, y) >= 9 ? 2 : 1;
        return c == 0 ? 0xFFFF0000u : c == 1 ? 0xFF00FF00u : 0xFF0000FFu;
    });
    TSkinItemState* h = State(
        R"(<State Left="0" Top="0" Width="12" Height="12"><Margins Left="3" Right="3" Top="1" Bottom="1"/></State>)",
        R"(FillMode="HCenterTile"><Graphic Name="tile.png"/)");
    ASSERT_TRUE(h);
    TTestBitmap a(40, 12);
    EXPECT_TRUE(h->Draw(a.Canvas(), Rect(0, 0, 31, 12)));
    EXPECT_EQ(a.At(1, 6), Red) << "left column";
    EXPECT_EQ(a.At(15, 6), Green) << "middle cells repeat";
    EXPECT_EQ(a.At(29, 6), Blue) << "right column";
    EXPECT_EQ(a.At(33, 6), White) << "nothing past the target";
    TSkinItemState* v = State(
        R"(<State Left="0" Top="0" Width="12" Height="12"><Margins Top="3" Bottom="3" Left="1" Right="1"/></State>)",
        R"(FillMode="VCenterTile"><Graphic Name="tile.png"/)");
    TTestBitmap b(12, 40);
    EXPECT_TRUE(v->Draw(b.Canvas(), Rect(0, 0, 12, 31)));
    EXPECT_EQ(b.At(6, 1), Red);
    EXPECT_EQ(b.At(6, 15), Green);
    EXPECT_EQ(b.At(6, 29), Blue);
    EXPECT_EQ(b.At(6, 33), White);
}

TEST_F(SkinDraw, AShadowWithoutPenOrBrushIsInvisibleAndTheImageStillDraws) {
    TSkinItemState* s = State(
        R"(<State Left="30" Top="0" Width="10" Height="10"><Shadow X="3" Y="3" Color="clRed"/></State>)");
    TTestBitmap b(16, 16);
    EXPECT_TRUE(s->Draw(b.Canvas(), Rect(0, 0, 10, 10)));
    EXPECT_EQ(b.At(5, 5), Blue);
    EXPECT_EQ(b.At(12, 12), White);
}

TEST_F(SkinDraw, ImageTypesFollowTypeThenExtension) {
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(4, 4);
    bmp.Canvas()->Brush()->SetColor(clRed);
    bmp.Canvas()->FillRect(Rect(0, 0, 4, 4));
    bmp.SaveToFile(Skin.Dir + "/really-a-bmp.png");
    TSkinItemPart* p =
        Part(R"(<Part><Graphic Name="really-a-bmp.png" Type="bmp"/><State Width="4" Height="4"/></Part>
        <Part><Graphic Name="pic.png"/><State Width="4" Height="4"/></Part>)");
    ASSERT_TRUE(p);
    TBitmap* asBmp = p->GetState(0)->GetImage();
    ASSERT_TRUE(asBmp) << "Type bmp reads a bitmap file whatever its extension";
    EXPECT_EQ(asBmp->PixelFormat(), pf24bit);
    TBitmap* asPng = Engine.FindPart("X", 1)->GetState(0)->GetImage();
    ASSERT_TRUE(asPng);
    EXPECT_EQ(asPng->PixelFormat(), pf32bit) << "a PNG with alpha keeps it";
}

TEST_F(SkinDraw, AnAlphaPartWithAnOpaquePictureDrawsItOpaque) {
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(4, 4);
    bmp.Canvas()->Brush()->SetColor(clBlue);
    bmp.Canvas()->FillRect(Rect(0, 0, 4, 4));
    bmp.SaveToFile(Skin.Dir + "/opaque.bmp");
    TSkinItemState* s = State(R"(<State Width="4" Height="4"><Margins Left="1" Right="1"/></State>)",
                              R"(TransparentMode="Alpha"><Graphic Name="opaque.bmp"/)");
    ASSERT_TRUE(s);
    TTestBitmap b(10, 10);
    EXPECT_TRUE(s->Draw(b.Canvas(), Rect(0, 0, 10, 10)));
    EXPECT_EQ(b.At(5, 5), Blue);
}
