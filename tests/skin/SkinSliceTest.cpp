// Slices as pictures, and the skin link of controls with its depth-first broadcast.
#include "SkinTestUtil.h"
#include "skin/ControlSkin.h"
#include "vcl/Forms.h"

TEST(SkinSlice, RectanglesComparisonsAndCopies) {
    TTempSkin skin;
    skin.WritePng("s.png", 40, 40, [](int x, int) { return x < 20 ? 0xFFFF0000u : 0x800000FFu; });
    skin.Write("Controls.xml", SkinXml(R"(<Item name="P"><Graphic Name="s.png"/>
        <Slice Id="ByRect" rect="10,20,16,16"/>
        <Slice Id="Both" Left="0" Top="0" Width="16" Height="16" rect="1,2,3,4"/>
        <Slice Id="Short" rect="3,4"/>
        <Slice Id="byrect" rect="10,20,16,16"/>
        <Slice Id="Keyed" Left="0" Top="0" Width="10" Height="10" TransparentColor="clRed"/>
        <Slice Id="Alpha" Left="20" Top="0" Width="10" Height="10"><Margins Left="2"/></Slice></Item>)"));
    TFSSkinEngine e;
    e.SetSkinFolder(skin.Dir);
    TSkinItem* i = e.FindItem("P");
    ASSERT_TRUE(i);
    EXPECT_EQ(i->FindSlice("byrect")->FRect, Rect(10, 20, 26, 36));
    EXPECT_EQ(i->FindSlice("Both")->FRect, Rect(0, 0, 16, 16));
    EXPECT_EQ(i->FindSlice("Short")->FRect, Rect(3, 4, 3, 4));
    EXPECT_TRUE(i->FindSlice("Short")->GetEmpty());
    EXPECT_EQ(i->FindSlice("Alpha")->FMargins.Left, 2);
    EXPECT_FALSE(i->FindSlice("Alpha")->FMargins.Scaled);
    EXPECT_EQ(i->GetSlice(0), i->FindSlice("BYRECT"));
    EXPECT_FALSE(i->GetSlice(0)->Equals(i->GetSlice(3))) << "Ids differing in case are different slices";
    TSkinItemSlice copy(i);
    copy.Assign(i->GetSlice(0));
    EXPECT_TRUE(copy.Equals(i->GetSlice(0)));

    TBitmap b;
    b.Assign(i->FindSlice("Keyed"));
    EXPECT_EQ(b.Width(), 10);
    EXPECT_EQ(b.Height(), 10);
    EXPECT_EQ(b.TransparentColor(), clRed);

    TTestBitmap keyed(10, 10), alpha(10, 10), nothing(10, 10);
    keyed.Canvas()->StretchDraw(Rect(0, 0, 10, 10), i->FindSlice("Keyed"));
    EXPECT_EQ(keyed.At(5, 5), 0xFFFFFFu) << "the key colour is left out";
    alpha.Canvas()->StretchDraw(Rect(0, 0, 10, 10), i->FindSlice("Alpha"));
    EXPECT_NEAR(static_cast<int>(alpha.At(5, 5) >> 16), 127, 3) << "per-pixel alpha over white";
    nothing.Canvas()->StretchDraw(Rect(0, 0, 10, 10), i->FindSlice("Short"));
    EXPECT_EQ(nothing.At(5, 5), 0xFFFFFFu);
}

TEST(SkinName, ReadAndWritten) {
    struct TCase {
        const char* Text;
        const char* Item;
        int Part;
        bool Ok;
        const char* Written;
    } cases[] = {
        {"Button(2)", "Button", 2, true, "Button(2)"},   {"Button(0)", "Button", 0, true, "Button"},
        {"Button(x)", "Button", 0, true, "Button"},      {"(2)", "", 0, false, ""},
        {"Button(2,5)", "Button", 2, true, "Button(2)"}, {"Button(2", "Button", 2, true, "Button(2)"},
        {"Button", "Button", 0, true, "Button"},         {"", "", 0, false, ""},
    };
    for (const TCase& c : cases) {
        std::string item;
        int part = -1;
        EXPECT_EQ(ParseSkinName(c.Text, item, part), c.Ok) << c.Text;
        EXPECT_EQ(item, c.Item) << c.Text;
        EXPECT_EQ(part, c.Part) << c.Text;
        EXPECT_EQ(MakeSkinName(item, part), c.Written) << c.Text;
    }
}

namespace {
std::vector<std::string> GOrder;

class TRecordingControl : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    void WndProc(TMessage& M) override {
        if (M.Msg == CM_SKINCHANGED) GOrder.push_back(Name());
        TGraphicControl::WndProc(M);
    }
};
class TRecordingPanel : public TWinControl {
public:
    using TWinControl::TWinControl;
    void WndProc(TMessage& M) override {
        if (M.Msg == CM_SKINCHANGED) GOrder.push_back(Name());
        TWinControl::WndProc(M);
    }
};
} // namespace

TEST(ControlSkin, BroadcastGoesDepthFirstAndTheLinkResolvesAgain) {
    ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
    InitSkinEngine();
    {
        TRecordingPanel form(nullptr), panel(nullptr), inner(nullptr);
        TRecordingControl a(nullptr), b(nullptr), c(nullptr);
        form.SetName("form");
        panel.SetName("panel");
        inner.SetName("inner");
        a.SetName("a");
        b.SetName("b");
        c.SetName("c");
        panel.SetParent(&form);
        a.SetParent(&panel);
        inner.SetParent(&panel);
        b.SetParent(&inner);
        c.SetParent(&form);
        GOrder.clear();
        NotifySkinChanged(&form);
        // Windowless children come first in a parent's list of controls.
        EXPECT_EQ(GOrder, (std::vector<std::string>{"form", "c", "panel", "a", "inner", "b"}));

        TTempSkin skin;
        skin.Write("Controls.xml",
                   SkinXml(R"(<Item name="Button"><Part/><Part id="2" Width="80"><State/></Part></Item>)"));
        SkinEngine->SetSkinFolder(skin.Dir);
        TControlSkinPart link;
        link.Init(&a);
        link.SetSkinName("Button(2)");
        EXPECT_FALSE(link.IsResolved()) << "setting the name does not resolve";
        EXPECT_EQ(link.Resolve(), SkinEngine->FindPart("Button", 2));
        EXPECT_EQ(link.GetSkinName(), "Button(2)");
        link.ApplyToControl(&a);
        EXPECT_EQ(a.Width(), 80);
        link.SetSkinName("Nothing");
        EXPECT_EQ(link.Resolve(), nullptr);
        TSkinItemState strip(nullptr, nullptr);
        strip.FAnimation.FrameCount = 3;
        link.SetAnimState(&strip, TAnimatorActive::No);
        EXPECT_TRUE(link.Animator->Running());
        link.SetAnimState(nullptr, TAnimatorActive::No);
        EXPECT_FALSE(link.Animator->Running());
        EXPECT_TRUE(link.Animator) << "a nil state keeps the animator";
        link.Done();
        c.SetParent(nullptr);
        b.SetParent(nullptr);
        inner.SetParent(nullptr);
        a.SetParent(nullptr);
        panel.SetParent(nullptr);
    }
    FinalizeSkinEngine();
    AppShutdown();
}
