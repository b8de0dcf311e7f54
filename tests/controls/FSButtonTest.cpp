// The skinned push button: looks picked from the skin, dialog keys, accelerators, the pressed
// flag, modal results and the published names.
#include <vector>

#include "ControlsFixture.h"
#include "controls/FSButton.h"
#include "skin/SkinItem.h"

namespace {
struct TClicks {
    std::vector<std::string> Names;
    void Click(TObject* Sender) { Names.push_back(static_cast<TControl*>(Sender)->Caption()); }
};

// A form with an ordinary focusable control, OK (default) and Cancel (cancel) buttons.
struct TDialog {
    TForm* Form;
    TFSButton* Ok;
    TFSButton* Cancel;
    TFSButton* Other;
    TClicks Clicks;
    TDialog() {
        Form = new TForm(nullptr);
        Form->SetBounds(100, 100, 300, 200);
        Ok = Add("&OK", 10, mrOk);
        Ok->SetDefault(true);
        Cancel = Add("Cancel", 100, mrCancel);
        Cancel->SetCancel(true);
        Other = Add("&Yes", 190, mrYes);
    }
    ~TDialog() { delete Form; }
    TFSButton* Add(const char* Caption, int X, TModalResult Result) {
        auto* b = new TFSButton(Form);
        b->SetCaption(Caption);
        b->SetBounds(X, 100, 75, 25);
        b->SetParent(Form);
        b->SetModalResult(Result);
        b->OnClick = MakeEvent<&TClicks::Click>(&Clicks);
        return b;
    }
};
} // namespace

TEST_F(SkinnedControlTest, ButtonStartsWithItsDefaultsAndTheSkinsTransparency) {
    TFSButton b(nullptr);
    EXPECT_EQ(b.SkinName(), "Button");
    EXPECT_EQ(b.SkinPart(), SkinEngine->FindPart("Button", 0));
    EXPECT_EQ(b.Width(), 75);
    EXPECT_EQ(b.Height(), 25);
    EXPECT_TRUE(b.TabStop());
    EXPECT_TRUE(b.Transparent()) << "the part is drawn with alpha";
    EXPECT_TRUE(b.DoubleBuffered);
    EXPECT_FALSE(b.ControlStyle.Contains(csOpaque));
    EXPECT_EQ(b.Layout(), blGlyphLeft);
    EXPECT_EQ(b.Margin(), 4);
    EXPECT_EQ(b.Spacing(), 4);
    const TPropInfo* p = GetPropInfo(&b, "SkinName");
    ASSERT_TRUE(p && p->StoredFn);
    EXPECT_FALSE(p->StoredFn(&b)) << "\"Button\" is not written";
    b.SetSkinName("Button(2)");
    EXPECT_TRUE(p->StoredFn(&b));
    EXPECT_EQ(b.SkinPart(), nullptr) << "no part 2: the plain frame";
}

TEST_F(SkinnedControlTest, ButtonPicksDisabledThenDownThenHotThenFocusedThenNormal) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    auto* first = new TFSButton(&form);
    first->SetParent(&form);
    first->SetBounds(0, 50, 75, 25);
    auto* b = new TFSButton(&form);
    b->SetParent(&form);
    form.Show();
    Pump();
    ASSERT_TRUE(first->Focused());
    TSkinItemPart* part = b->SkinPart();
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->GetStateCount(), 5);
    EXPECT_EQ(b->CurrentState(), part->GetState(siNormal));
    b->SetDefault(true);
    EXPECT_EQ(b->CurrentState(), part->GetState(siFocused)) << "default looks focused";
    b->SetDefault(false);
    TPoint centre = b->ClientToScreen(TPoint(10, 10));
    VclTestMouseMove(centre.X, centre.Y);
    Pump();
    EXPECT_TRUE(b->MouseOver());
    EXPECT_EQ(b->CurrentState(), part->GetState(siHot));
    VclTestButton(true, centre.X, centre.Y);
    Pump();
    EXPECT_TRUE(b->Pressed());
    EXPECT_TRUE(b->Focused());
    EXPECT_EQ(b->CurrentState(), part->GetState(siDown)) << "down wins over hot and focused";
    b->SetEnabled(false);
    EXPECT_FALSE(b->Pressed()) << "disabling clears the pressed flag";
    EXPECT_EQ(b->CurrentState(), part->GetState(siDisabled)) << "disabled wins over everything";
    VclTestButton(false, centre.X, centre.Y);
    Pump();
}

TEST_F(SkinnedControlTest, ButtonReleasedOutsideDoesNotClickAndLeavingClearsThePress) {
    TDialog d;
    d.Form->Show();
    Pump();
    TPoint in = d.Other->ClientToScreen(TPoint(10, 10));
    TPoint out = d.Other->ClientToScreen(TPoint(10, 60));
    VclTestMouseMove(in.X, in.Y);
    VclTestButton(true, in.X, in.Y);
    Pump();
    EXPECT_TRUE(d.Other->Pressed());
    VclTestMouseMove(out.X, out.Y);
    Pump();
    VclTestButton(false, out.X, out.Y);
    Pump();
    EXPECT_FALSE(d.Other->Pressed());
    EXPECT_TRUE(d.Clicks.Names.empty());
    EXPECT_EQ(d.Form->ModalResult(), mrNone);
    VclTestClick(in.X, in.Y);
    Pump();
    EXPECT_EQ(d.Clicks.Names, std::vector<std::string>{"&Yes"});
    EXPECT_EQ(d.Form->ModalResult(), mrYes);
}

TEST_F(SkinnedControlTest, ButtonEnterEscapeSpaceAndAccelerators) {
    struct TCase {
        const char* Name;
        UINT Vk;
        char32_t Ch;
        UINT Modifier;       // 0: none
        const char* Clicked; // null: nothing
        TModalResult Result;
    } cases[] = {
        {"Enter reaches the default button", VK_RETURN, U'\r', 0, "&OK", mrOk},
        {"Escape reaches the cancel button", VK_ESCAPE, U'\x1b', 0, "Cancel", mrCancel},
        {"Ctrl+Enter clicks nothing", VK_RETURN, U'\r', VK_CONTROL, nullptr, mrNone},
        {"Alt+Y is the accelerator of Yes", 'Y', U'y', VK_MENU, "&Yes", mrYes},
    };
    for (const TCase& c : cases) {
        TDialog d;
        d.Form->Show();
        Pump();
        d.Form->SetModalResult(mrNone);
        if (c.Modifier) VclTestKeyState(c.Modifier, true);
        Key(c.Vk, c.Ch);
        if (c.Modifier) VclTestKeyState(c.Modifier, false);
        Pump();
        if (c.Clicked)
            EXPECT_EQ(d.Clicks.Names, std::vector<std::string>{c.Clicked}) << c.Name;
        else
            EXPECT_TRUE(d.Clicks.Names.empty()) << c.Name;
        EXPECT_EQ(d.Form->ModalResult(), c.Result) << c.Name;
    }
    // The focused button takes Enter and Space, not the default one (mended: the default
    // button would otherwise win by its place in the form).
    TDialog d;
    d.Form->Show();
    Pump();
    d.Other->SetFocus();
    Pump();
    EXPECT_TRUE(d.Other->Active());
    EXPECT_FALSE(d.Ok->Active()) << "another button took the focus";
    Key(VK_RETURN, U'\r');
    Key(VK_SPACE, U' ');
    EXPECT_EQ(d.Clicks.Names, (std::vector<std::string>{"&Yes", "&Yes"}));
}

TEST_F(SkinnedControlTest, ButtonHoverRepaintsOnlyWhenTheLookChanges) {
    struct TCountingButton : TFSButton {
        using TFSButton::TFSButton;
        void Invalidate() override {
            ++Count;
            TFSButton::Invalidate();
        }
        int Count = 0;
    };
    // "Default" has one state; "Button" has five; a missing item has the plain frame.
    struct TCase {
        const char* Skin;
        bool Themed;
        bool Repaints;
    } cases[] = {{"Default", true, false},
                 {"Button", true, true},
                 {"NoSuchItem", true, true},
                 {"NoSuchItem", false, false}};
    for (const TCase& c : cases) {
        TCountingButton b(nullptr);
        b.SetSkinName(c.Skin);
        b.ThemedFrame = c.Themed;
        b.Count = 0;
        b.Perform(CM_MOUSEENTER, 0, 0);
        EXPECT_EQ(b.Count > 0, c.Repaints) << c.Skin << " " << c.Themed;
    }
}

TEST_F(SkinnedControlTest, ButtonGlyphNilFreesThePictureAndPaintsWithoutOne) {
    TFSButton b(nullptr);
    ASSERT_NE(b.Glyph(), nullptr);
    EXPECT_NE(GetPropInfo(&b, "Glyph"), nullptr) << "published";
    b.SetGlyph(nullptr);
    EXPECT_EQ(b.Glyph(), nullptr);
    TPicture pic;
    auto* bmp = new TBitmap();
    bmp->SetSize(8, 8);
    pic.SetGraphic(bmp);
    delete bmp;
    b.SetGlyph(&pic);
    ASSERT_NE(b.Glyph(), nullptr);
    EXPECT_EQ(b.Glyph()->Width(), 8);
    b.SetCaption("Go");
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(75, 25);
    b.Perform(WM_PAINT, reinterpret_cast<WPARAM>(target.Canvas()->GetHandle()), 0);
    b.SetSkinName("NoSuchItem");
    b.SetEnabled(false);
    b.Perform(WM_PAINT, reinterpret_cast<WPARAM>(target.Canvas()->GetHandle()), 0);
}
