// The skinned edit and spin edit: skin names, frames, number-only input, automatic height,
// spin limits, the changing events and the 16-bit values they carry.
#include <vector>

#include "ControlsFixture.h"
#include "controls/FSSpinEdit.h"
#include "skin/SkinItem.h"

namespace {
struct TFormWith {
    TForm Form{nullptr};
    TFormWith() { Form.SetBounds(50, 50, 300, 200); }
    template <class T> T* Add(int X, int Y) {
        auto* c = new T(&Form);
        c->SetBounds(X, Y, 120, 24);
        c->SetParent(&Form);
        return c;
    }
};
} // namespace

TEST_F(SkinnedControlTest, EditResolvesItsItemAndKeepsTheBareName) {
    TFSEdit e(nullptr);
    EXPECT_EQ(e.SkinName(), "Edit");
    EXPECT_EQ(e.SkinItem(), SkinEngine->FindItem("Edit"));
    EXPECT_EQ(e.FramePartId(), 0);
    EXPECT_TRUE(e.Transparent()) << "the frame part has alpha";
    e.SetSkinName("Edit(2)");
    EXPECT_EQ(e.SkinName(), "Edit") << "the part number is dropped";
    const TPropInfo* p = GetPropInfo(&e, "SkinName");
    ASSERT_TRUE(p && p->StoredFn);
    EXPECT_FALSE(p->StoredFn(&e));
    e.SetSkinName("NoSuchItem");
    EXPECT_EQ(e.SkinItem(), nullptr);
    EXPECT_EQ(e.FrameState(), nullptr) << "the plain frame";
    EXPECT_TRUE(p->StoredFn(&e));
}

TEST_F(SkinnedControlTest, EditFramePicksTheLookFromTheItem) {
    TFormWith f;
    auto* e = f.Add<TFSEdit>(10, 10);
    f.Form.Show();
    Pump();
    TSkinItemPart* part = e->SkinItem()->FindPartById(0);
    EXPECT_EQ(e->FrameState(), part->GetState(siNormal));
    TPoint in = e->ClientToScreen(TPoint(5, 5));
    VclTestMouseMove(in.X, in.Y);
    Pump();
    EXPECT_EQ(e->FrameState(), part->GetState(siHot));
    VclTestButton(true, in.X, in.Y);
    Pump();
    EXPECT_TRUE(e->Pressed());
    EXPECT_TRUE(e->Focused());
    EXPECT_EQ(e->FrameState(), part->GetState(siDown));
    VclTestButton(false, in.X, in.Y);
    Pump();
    EXPECT_FALSE(e->Pressed());
    e->SetEnabled(false);
    EXPECT_EQ(e->FrameState(), part->GetState(siDisabled));
}

TEST_F(SkinnedControlTest, EditShowsTheInsideOfItsFrameBehindTheText) {
    TFormWith f;
    f.Form.SetColor(static_cast<TColor>(0x0000FF));
    auto* e = f.Add<TFSEdit>(10, 10);
    auto* focused = f.Add<TFSEdit>(10, 50);
    f.Form.Show();
    Pump();
    focused->SetFocus();
    Pump();
    for (TFSEdit* x : {e, focused}) {
        RedrawWindow(x->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
        EXPECT_EQ(VclTestPixel(x->Handle(), 60, 8), 0xFFFFFFu) << "the edit's white, not the window's colour";
    }
}

TEST_F(SkinnedControlTest, EditSelectionIsALightFillWithTheNormalText) {
    TFormWith f;
    auto* e = f.Add<TFSEdit>(10, 10);
    e->SetText("Selected words");
    f.Form.Show();
    Pump();
    e->SetFocus();
    e->SelectAll();
    RedrawWindow(e->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT cr;
    GetClientRect(e->Handle(), &cr);
    int fill = 0, navy = 0;
    for (int y = 0; y < cr.Bottom; ++y)
        for (int x = 0; x < cr.Right; ++x) {
            uint32_t p = VclTestPixel(e->Handle(), x, y);
            fill += p == 0xB3D7FFu;
            navy += p == 0x0A246Au;
        }
    EXPECT_GT(fill, 100) << "the selection's light fill";
    EXPECT_EQ(navy, 0) << "no classic navy";
}

TEST_F(SkinnedControlTest, EditNumberOnlyRefusesLettersAndKeepsTheText) {
    TFormWith f;
    auto* e = f.Add<TFSEdit>(10, 10);
    f.Form.Show();
    Pump();
    e->SetText("12");
    HWND before = e->Handle();
    e->SetNumberOnly(true);
    EXPECT_NE(e->Handle(), before) << "the style needs a new window";
    EXPECT_EQ(e->GetText(), "12");
    e->SetFocus();
    e->SetSelStart(2);
    Pump();
    Key('A', U'a');
    Key('3', U'3');
    EXPECT_EQ(e->GetText(), "123");
}

TEST_F(SkinnedControlTest, EditHeightFollowsTheFont) {
    TFSEdit e(nullptr);
    e.Font()->SetSize(20);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, e.Font()->GetHandle());
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_EQ(e.Height(), tm.tmHeight + 8);
    e.SetAutoSize(false);
    int h = e.Height();
    e.Font()->SetSize(8);
    EXPECT_EQ(e.Height(), h);
}

namespace {
struct TSpinLog {
    std::vector<int> Offered;
    std::vector<TUpDownDirection> Directions;
    std::vector<TUDBtnType> Clicks;
    bool Allow = true;
    void ChangingEx(TObject*, bool& AllowChange, int16_t NewValue, TUpDownDirection Direction) {
        Offered.push_back(NewValue);
        Directions.push_back(Direction);
        AllowChange = Allow;
    }
    void Click(TObject*, TUDBtnType B) { Clicks.push_back(B); }
};
} // namespace

TEST_F(SkinnedControlTest, SpinEditLimitsAndValueRules) {
    TFSSpinEdit s(nullptr);
    EXPECT_EQ(s.SkinName(), "SpinEdit");
    EXPECT_EQ(s.GetText(), "0");
    s.SetValue(99);
    s.Step(TSpinArrow::Up);
    EXPECT_EQ(s.Value(), 100);
    s.Step(TSpinArrow::Up);
    EXPECT_EQ(s.Value(), 100) << "stays at MaxValue";
    s.SetMinValue(200);
    EXPECT_EQ(s.MinValue(), 0) << "MinValue above MaxValue is ignored";
    s.SetText("");
    EXPECT_EQ(s.Value(), 0) << "an empty text reads as MinValue";
    s.Perform(CM_EXIT, 0, 0);
    EXPECT_EQ(s.GetText(), "100") << "leaving with an empty text sets MaxValue";
    s.SetMaxValue(0);
    EXPECT_EQ(s.MaxValue(), 0);
    s.SetMinValue(-10);
    s.SetValue(50);
    EXPECT_EQ(s.GetText(), "50") << "MaxValue 0 does not lower a written value";
    EXPECT_EQ(s.Value(), 0) << "reading clamps it";
    s.SetValue(-20);
    EXPECT_EQ(s.GetText(), "-10");
}

TEST_F(SkinnedControlTest, SpinEditChangingEventsCanRefuseAndCarrySixteenBitValues) {
    TFSSpinEdit s(nullptr);
    TSpinLog log;
    s.OnChangingEx = MakeEvent<&TSpinLog::ChangingEx>(&log);
    s.OnClick = MakeEvent<&TSpinLog::Click>(&log);
    s.SetValue(5);
    log = {};
    s.Step(TSpinArrow::Down);
    EXPECT_EQ(log.Offered, (std::vector<int>{4, 4})) << "the raw step, then the clamped value";
    EXPECT_EQ(log.Directions, (std::vector<TUpDownDirection>{updDown, updDown}));
    EXPECT_EQ(log.Clicks, std::vector<TUDBtnType>{btNext});
    log.Allow = false;
    log.Clicks.clear();
    s.Step(TSpinArrow::Up);
    EXPECT_EQ(s.GetText(), "4") << "a refused change keeps the text";
    EXPECT_TRUE(log.Clicks.empty());
    // Beyond 16 bits the offered value stops at the end of the range instead of wrapping.
    log = {};
    s.SetMaxValue(100000);
    s.SetValue(32767);
    log.Offered.clear();
    log.Directions.clear();
    s.Step(TSpinArrow::Up);
    EXPECT_EQ(s.GetText(), "32768");
    ASSERT_EQ(log.Offered.size(), 2u);
    EXPECT_EQ(log.Offered[0], 32767);
    EXPECT_EQ(log.Directions[0], updUp) << "a step up is never offered as a step down";
}

TEST_F(SkinnedControlTest, SpinEditKeysStepAndTypingTakesDigitsOnly) {
    TFormWith f;
    auto* s = f.Add<TFSSpinEdit>(10, 10);
    f.Form.Show();
    Pump();
    s->SetFocus();
    Pump();
    s->SetValue(10);
    Key(VK_UP);
    EXPECT_EQ(s->Value(), 11);
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(s->Value(), 9);
    EXPECT_EQ(s->PressedArrow(), TSpinArrow::None) << "released with the key";
    TPoint over = s->ClientToScreen(TPoint(5, 5));
    VclTestWheel(WHEEL_DELTA * 2, over.X, over.Y);
    Pump();
    EXPECT_EQ(s->Value(), 11) << "two notches up";
    VclTestWheel(-WHEEL_DELTA, over.X, over.Y);
    Pump();
    EXPECT_EQ(s->Value(), 10);
    s->SelectAll();
    Key('X', U'x');
    Key(VK_OEM_MINUS, U'-');
    Key('7', U'7');
    EXPECT_EQ(s->GetText(), "7");
    s->SetMinValue(-5);
    s->SelectAll();
    Key(VK_OEM_MINUS, U'-');
    Key('3', U'3');
    EXPECT_EQ(s->GetText(), "-3");
}
