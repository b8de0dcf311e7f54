#include "controls/FSSpinEdit.h"

#include <algorithm>
#include <limits>

#include "skin/CommonFuncs.h"
#include "skin/SkinItem.h"
#include "vcl/ChangeEvents.h"
#include "vcl/Themes.h"

VC_DEFINE_ENUM(TUDBtnType, "btNext", "btPrev")
VC_DEFINE_ENUM(TUpDownDirection, "updNone", "updUp", "updDown")

VC_PUBLISH(TFSCustomSpinEdit) {}

VC_PUBLISH(TFSSpinEdit) {
    P.Prop("BorderColor", &TFSSpinEdit::BorderColor, &TFSSpinEdit::SetBorderColor).Default(clWindowFrame);
    P.Prop("SkinName", &TFSSpinEdit::SkinName, &TFSSpinEdit::SetSkinName)
        .Stored(&TFSSpinEdit::SkinNameStored);
    P.Prop("Alignment", &TFSSpinEdit::Alignment, &TFSSpinEdit::SetAlignment).Default(taLeftJustify);
    P.Prop("NumberOnly", &TFSSpinEdit::NumberOnly, &TFSSpinEdit::SetNumberOnly).Default(0);
    P.Prop("Transparent", &TFSSpinEdit::Transparent, &TFSSpinEdit::SetTransparent).Default(0);
    P.Prop("Increment", &TFSSpinEdit::Increment, &TFSSpinEdit::SetIncrement).Default(1);
    P.Prop("MinValue", &TFSSpinEdit::MinValue, &TFSSpinEdit::SetMinValue).Default(0);
    P.Prop("MaxValue", &TFSSpinEdit::MaxValue, &TFSSpinEdit::SetMaxValue).Default(100);
    P.Prop("Value", &TFSSpinEdit::Value, &TFSSpinEdit::SetValue).Stored(false);
    P.Prop("OnClick", &TFSSpinEdit::OnClick, &TFSSpinEdit::OnClick);
    P.Prop("OnChanging", &TFSSpinEdit::OnChanging, &TFSSpinEdit::OnChanging);
    P.Prop("OnChangingEx", &TFSSpinEdit::OnChangingEx, &TFSSpinEdit::OnChangingEx);
}

namespace {
// The changing events carry 16-bit values; a value beyond that range is offered at the nearest
// end instead of wrapping to the other sign.
int16_t Saturate16(long long V) {
    return static_cast<int16_t>(
        std::clamp<long long>(V, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}
int SaturateInt(long long V) {
    return static_cast<int>(
        std::clamp<long long>(V, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
} // namespace

TFSCustomSpinEdit::TFSCustomSpinEdit(TComponent* AOwner) : TFSCustomEdit(AOwner) {
    SetText("0");
    ControlStyle.Include(csCaptureMouse);
    SetItemName(DefaultSkinItem);
}

int TFSCustomSpinEdit::TextValue(int Fallback) const {
    return StrToIntDef(Trim(GetText()), Fallback);
}

int TFSCustomSpinEdit::Value() const {
    int v = TextValue(FMinValue);
    return std::min(std::max(v, FMinValue), FMaxValue);
}

bool TFSCustomSpinEdit::OfferChange(int NewValue, int Delta) {
    int16_t n = Saturate16(NewValue), d = Saturate16(Delta);
    bool allow = true;
    TUpDownDirection dir = updNone;
    if ((NewValue < FMinValue && d < 0) || (NewValue > FMaxValue && d > 0))
        dir = updNone;
    else if (d < 0)
        dir = updDown;
    else if (d > 0)
        dir = updUp;
    FireChange(this, OnChanging, this, allow);
    FireChange(this, OnChangingEx, this, allow, n, dir);
    return allow;
}

void TFSCustomSpinEdit::SetValue(int NewValue) {
    int current = TextValue(FMinValue);
    int v = std::max(NewValue, FMinValue);
    if (FMaxValue != 0) v = std::min(v, FMaxValue);
    if (!OfferChange(v, SaturateInt(static_cast<long long>(v) - current))) return;
    SetText(IntToStr(v));
}

void TFSCustomSpinEdit::SetMinValue(int V) {
    if (V == FMinValue || V > FMaxValue) return;
    FMinValue = V;
    if (TextValue(FMinValue) < V) SetValue(V);
}

void TFSCustomSpinEdit::SetMaxValue(int V) {
    if (V == FMaxValue || V < FMinValue) return;
    FMaxValue = V;
    if (TextValue(FMinValue) > V) SetValue(V);
}

void TFSCustomSpinEdit::Step(TSpinArrow Arrow) {
    if (Arrow == TSpinArrow::None) return;
    long long delta = Arrow == TSpinArrow::Up ? FIncrement : -static_cast<long long>(FIncrement);
    int n = SaturateInt(Value() + delta);
    if (!OfferChange(n, SaturateInt(delta))) return;
    SetValue(n);
    if (OnClick) OnClick(this, Arrow == TSpinArrow::Up ? btPrev : btNext);
}

TSpinArrow TFSCustomSpinEdit::PressedArrow() const {
    return FUpPressed ? TSpinArrow::Up : FDownPressed ? TSpinArrow::Down : TSpinArrow::None;
}

TSpinArrow TFSCustomSpinEdit::HotArrow() const {
    return FUpHot ? TSpinArrow::Up : FDownHot ? TSpinArrow::Down : TSpinArrow::None;
}

void TFSCustomSpinEdit::SetArrowPressed(TSpinArrow Arrow, bool Down) {
    bool& flag = Arrow == TSpinArrow::Up ? FUpPressed : FDownPressed;
    if (Arrow == TSpinArrow::None || flag == Down) return;
    flag = Down;
    RedrawArrows();
    if (Down) {
        Step(Arrow);
        if (HandleAllocated()) SetTimer(Handle(), RepeatTimer, GetCaretBlinkTime(), nullptr);
    } else if (!FUpPressed && !FDownPressed && HandleAllocated()) {
        KillTimer(Handle(), RepeatTimer);
    }
}

void TFSCustomSpinEdit::SetHot(bool Up, bool Down) {
    if (Up == FUpHot && Down == FDownHot) return;
    FUpHot = Up;
    FDownHot = Down;
    RedrawArrows();
}

void TFSCustomSpinEdit::RedrawArrows() {
    RedrawFrame();
}

void TFSCustomSpinEdit::KeyPress(char32_t& Key) {
    TFSCustomEdit::KeyPress(Key);
    // Control characters are the edit's own commands (select all, copy, paste, undo).
    bool pass = Key < 0x20 || (Key >= U'0' && Key <= U'9') || (Key == U'-' && FMinValue < 0);
    if (!pass) Key = 0;
}

void TFSCustomSpinEdit::KeyDown(Word& Key, TShiftState Shift) {
    TFSCustomEdit::KeyDown(Key, Shift);
    if (Key != VK_UP && Key != VK_DOWN) return;
    FKeyRepeat = true;
    TSpinArrow a = Key == VK_UP ? TSpinArrow::Up : TSpinArrow::Down;
    SetHot(a == TSpinArrow::Up, a == TSpinArrow::Down);
    SetArrowPressed(a, true);
    Key = 0;
}

void TFSCustomSpinEdit::KeyUp(Word& Key, TShiftState Shift) {
    TFSCustomEdit::KeyUp(Key, Shift);
    if (Key != VK_UP && Key != VK_DOWN) return;
    FKeyRepeat = false;
    TSpinArrow a = Key == VK_UP ? TSpinArrow::Up : TSpinArrow::Down;
    SetHot(false, false);
    SetArrowPressed(a, false);
    Key = 0;
}

TRect TFSCustomSpinEdit::ArrowStrip(TCoords Coords) {
    TRect r(0, 0, Width(), Height());
    if (Coords == TCoords::Screen && HandleAllocated()) {
        RECT wr;
        GetWindowRect(Handle(), &wr);
        r = TRect(wr.Left, wr.Top, wr.Right, wr.Bottom);
    }
    int b = BorderWidth();
    r = TRect(r.Left, r.Top + b, r.Right - b, r.Bottom - b);
    if (ThemeServices()->ThemesEnabled()) r = TRect(r.Left, r.Top - 1, r.Right + 1, r.Bottom + 1);
    r.Left = r.Right - FArrowWidth - 1;
    return r;
}

TRect TFSCustomSpinEdit::UpArrowRect(TCoords Coords) {
    TRect s = ArrowStrip(Coords);
    return TRect(s.Left, s.Top, s.Right, s.Top + s.Height() / 2);
}

TRect TFSCustomSpinEdit::DownArrowRect(TCoords Coords) {
    TRect s = ArrowStrip(Coords);
    return TRect(s.Left, s.Bottom - s.Height() / 2, s.Right, s.Bottom);
}

void TFSCustomSpinEdit::PaintButton(TCanvas* Canvas, const TRect&) {
    struct TArrow {
        TRect R;
        int Part;
        bool Pressed, Hot;
        UINT Flag;
    } arrows[] = {{UpArrowRect(TCoords::Control), 1, FUpPressed, FUpHot, DFCS_SCROLLUP},
                  {DownArrowRect(TCoords::Control), 3, FDownPressed, FDownHot, DFCS_SCROLLDOWN}};
    for (const TArrow& a : arrows) {
        TSkinItem* item = SkinItem();
        TSkinItemState* s = item ? item->GetPartStateFor(a.Part, Enabled(), a.Hot, a.Pressed) : nullptr;
        if (s) {
            s->Draw(Canvas, a.R);
            if (TSkinItemState* g = item->GetPartStateFor(a.Part + 1, Enabled(), a.Hot, a.Pressed)) {
                int x = a.R.Left + std::max(0, (a.R.Width() - g->GetWidth()) / 2);
                int y = a.R.Top + (a.R.Height() - g->GetHeight()) / 2;
                g->DrawAt(Canvas, x, y);
            }
            continue;
        }
        UINT state = a.Flag;
        if (a.Pressed) state |= DFCS_PUSHED;
        if (!Enabled()) state |= DFCS_INACTIVE;
        if (a.Hot) state |= DFCS_HOT;
        TRect r = a.R;
        DrawFrameControl(Canvas->GetHandle(), &r, DFC_SCROLL, state);
    }
}

void TFSCustomSpinEdit::WndProc(TMessage& M) {
    switch (M.Msg) {
    case WM_NCCALCSIZE:
        TFSCustomEdit::WndProc(M);
        if (auto* p = reinterpret_cast<RECT*>(M.LParam)) p->Right -= FArrowWidth;
        return;
    case WM_NCHITTEST: {
        TFSCustomEdit::WndProc(M);
        TPoint pt(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
        if (!ComponentState().Contains(csDesigning) && ArrowStrip(TCoords::Screen).Contains(pt))
            M.Result = HTOBJECT;
        return;
    }
    case WM_NCMOUSEMOVE: {
        TFSCustomEdit::WndProc(M);
        TPoint pt(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
        SetHot(UpArrowRect(TCoords::Screen).Contains(pt), DownArrowRect(TCoords::Screen).Contains(pt));
        if (FUpHot || FDownHot) {
            TRACKMOUSEEVENT t{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_NONCLIENT, Handle(), 0};
            TrackMouseEvent(&t);
        }
        return;
    }
    case WM_NCMOUSELEAVE:
    case WM_MOUSELEAVE:
        TFSCustomEdit::WndProc(M);
        SetHot(false, false);
        return;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        TFSCustomEdit::WndProc(M);
        if (FUpHot || FDownHot) {
            SetCapture(Handle());
            SetArrowPressed(FUpHot ? TSpinArrow::Up : TSpinArrow::Down, true);
        }
        return;
    case WM_NCLBUTTONUP:
    case WM_LBUTTONUP:
        TFSCustomEdit::WndProc(M);
        if (M.Msg == WM_NCLBUTTONUP || GetCapture() == Handle()) ReleaseCapture();
        SetArrowPressed(TSpinArrow::Up, false);
        SetArrowPressed(TSpinArrow::Down, false);
        return;
    case WM_TIMER:
        if (M.WParam == RepeatTimer) {
            SetTimer(Handle(), RepeatTimer, FKeyRepeat ? 30 : 100, nullptr);
            Step(PressedArrow());
            return;
        }
        break;
    case CM_EXIT:
        TFSCustomEdit::WndProc(M);
        SetValue(TextValue(FMaxValue));
        return;
    case WM_MOUSEWHEEL: {
        // Each notch of the wheel is one step of the arrows.
        int notches = GET_WHEEL_DELTA_WPARAM(M.WParam) / WHEEL_DELTA;
        for (int i = 0; i < (notches < 0 ? -notches : notches); ++i)
            Step(notches > 0 ? TSpinArrow::Up : TSpinArrow::Down);
        M.Result = 0;
        return;
    }
    default:
        break;
    }
    TFSCustomEdit::WndProc(M);
}
