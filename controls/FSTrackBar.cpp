#include "controls/FSTrackBar.h"

#include <algorithm>

#include "rtl/MathUtils.h"
#include "skin/CommonFuncs.h"
#include "skin/SkinDraw.h"
#include "skin/SkinEngine.h"
#include "vcl/ChangeEvents.h"

VC_DEFINE_ENUM(TTickStyle, "tkStandard", "tkOwnerDraw")

// The order is the order a form sets them: Min before the cut positions.
VC_PUBLISH(TFSVideoTrackBar) {
    using T = TFSVideoTrackBar;
    P.Prop("SkinName", &T::SkinName, &T::SetSkinName).Stored(&T::SkinNameStored);
    P.Prop("Min", &T::Min, &T::SetMin).Default(0);
    P.Prop("Max", &T::Max, &T::SetMax).Default(100);
    P.Prop("Position", &T::Position, &T::SetPosition).Default(0);
    P.Prop("SlideVisible", &T::SlideVisible, &T::SetSlideVisible).Default(1);
    P.Prop("CutRangeSlide", &T::CutRangeSlide, &T::SetCutRangeSlide).Default(0);
    P.Prop("ShowCuts", &T::ShowCuts, &T::SetShowCuts).Default(0);
    P.Prop("CutStartPos", &T::CutStartPos, &T::SetCutStartPos).Default(0);
    P.Prop("CutEndPos", &T::CutEndPos, &T::SetCutEndPos).Default(0);
    P.Prop("CutRangeColor", &T::CutRangeColor, &T::SetCutRangeColor).Type(ColorTypeInfo()).Default(0xFF0000);
    P.Prop("ShowTicks", &T::ShowTicks, &T::SetShowTicks).Default(0);
    P.Prop("TickStyle", &T::TickStyle, &T::SetTickStyle).Default(tkStandard);
    P.Prop("TickColor", &T::TickColor, &T::SetTickColor).Type(ColorTypeInfo()).Default(clBtnShadow);
    P.Prop("TickStep", &T::TickStep, &T::SetTickStep).Default(1);
    P.Prop("OnDrawTick", &T::OnDrawTick, &T::OnDrawTick);
    P.Prop("OnChanging", &T::OnChanging, &T::OnChanging);
    P.Prop("OnChange", &T::OnChange, &T::OnChange);
    P.Prop("OnCutRangeChanging", &T::OnCutRangeChanging, &T::OnCutRangeChanging);
    P.Prop("OnCutRangeChange", &T::OnCutRangeChange, &T::OnCutRangeChange);
    P.Prop("OnCutButtonDown", &T::OnCutButtonDown, &T::OnCutButtonDown);
    P.Prop("OnCutButtonUp", &T::OnCutButtonUp, &T::OnCutButtonUp);
    P.Prop("OnTrackButtonDown", &T::OnTrackButtonDown, &T::OnTrackButtonDown);
    P.Prop("OnTrackButtonUp", &T::OnTrackButtonUp, &T::OnTrackButtonUp);
}

TFSVideoTrackBar::TFSVideoTrackBar(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(Left(), Top(), 360, 24);
    ResolveSkin();
}

void TFSVideoTrackBar::ResolveSkin() {
    FSkinItem = SkinEngine ? SkinEngine->FindItem(FSkinItemName) : nullptr;
    auto part = [this](int Index) { return FSkinItem ? FSkinItem->GetPart(Index) : nullptr; };
    FTrackPart = part(0);
    FSliderPart = part(1);
    FCutStartPart = part(2);
    FCutEndPart = part(3);
    Invalidate();
}

void TFSVideoTrackBar::SetSkinName(const TSkinName& Value) {
    if (Value == FSkinItemName) return;
    FSkinItemName = Value;
    FSkinItem = nullptr;
    ResolveSkin();
}

void TFSVideoTrackBar::SetFlag(bool& Field, bool Value) {
    if (Field == Value) return;
    Field = Value;
    Invalidate();
}

void TFSVideoTrackBar::SetPosition(int Value) {
    Value = std::min(std::max(Value, FMin), FMax);
    if (FCutRangeSlide) Value = std::min(std::max(Value, FCutStartPos), FCutEndPos);
    if (Value == FPosition) return;
    FPosition = Value;
    FireChange(this, OnChanging, this);
    Invalidate();
}

void TFSVideoTrackBar::SetCutStartPos(int Value) {
    Value = std::min(Value, FCutEndPos);
    if (Value < FMin || Value == FCutStartPos) return;
    FCutStartPos = Value;
    SetPosition(FPosition);
    FireChange(this, OnCutRangeChanging, this, cpCutStart);
    Invalidate();
}

void TFSVideoTrackBar::SetCutEndPos(int Value) {
    Value = std::max(Value, FCutStartPos);
    if (Value > FMax || Value == FCutEndPos) return;
    FCutEndPos = Value;
    SetPosition(FPosition);
    FireChange(this, OnCutRangeChanging, this, cpCutEnd);
    Invalidate();
}

void TFSVideoTrackBar::SetMax(int Value) {
    if (Value < FMin || Value == FMax) return;
    FMax = Value;
    FCutEndPos = std::min(FCutEndPos, FMax);
    SetPosition(FPosition);
    Invalidate();
}

void TFSVideoTrackBar::SetMin(int Value) {
    if (Value > FMax || Value == FMin) return;
    FMin = Value;
    FCutStartPos = std::max(FCutStartPos, FMin);
    SetPosition(FPosition);
    Invalidate();
}

void TFSVideoTrackBar::SetCutRangeSlide(bool Value) {
    if (Value == FCutRangeSlide) return;
    FCutRangeSlide = Value;
    SetPosition(FPosition);
}

void TFSVideoTrackBar::SetCutRangeColor(TColor Value) {
    if (Value == FCutRangeColor) return;
    FCutRangeColor = Value;
    Invalidate();
}

void TFSVideoTrackBar::SetTickColor(TColor Value) {
    if (Value == FTickColor) return;
    FTickColor = Value;
    Invalidate();
}

void TFSVideoTrackBar::SetTickStep(int Value) {
    if (Value < 1 || Value == FTickStep) return;
    FTickStep = Value;
    Invalidate();
}

void TFSVideoTrackBar::SetTickStyle(TTickStyle Value) {
    if (Value == FTickStyle) return;
    FTickStyle = Value;
    Invalidate();
}

double TFSVideoTrackBar::Fraction(int Value) const {
    double range = static_cast<double>(FMax) - FMin;
    return range > 0 ? (static_cast<double>(Value) - FMin) / range : 0.0;
}

TRect TFSVideoTrackBar::PartRect(const TSkinItemPart* Part, int Value) const {
    if (!Part) return TRect();
    const TSkinItemPos& p = Part->FPos;
    int usable = std::max(0, Width() - p.Width - p.X - p.X2);
    int left = static_cast<int>(Round(usable * Fraction(Value))) + p.X;
    return Rect(left, p.Y, left + p.Width, p.Y + p.Height);
}

// Values off either end of the control are the range's ends; a track without usable length
// (or an empty range) maps everything to Min instead of dividing by zero.
int TFSVideoTrackBar::SliderValueAt(int X) const {
    if (X < 0) return FMin;
    if (X > Width()) return FMax;
    double range = static_cast<double>(FMax) - FMin;
    if (FSliderPart) {
        const TSkinItemPos& p = FSliderPart->FPos;
        int usable = Width() - p.Width - p.X - p.X2;
        if (usable <= 0) return FMin;
        return static_cast<int>(Round((X - p.X - p.Width / 2) * range / usable)) + FMin;
    }
    if (Width() - 2 <= 0) return FMin;
    return static_cast<int>(Round((X - 1) * range / (Width() - 2))) + FMin;
}

int TFSVideoTrackBar::MarkerValueAt(const TSkinItemPart* Part, int X) const {
    if (X < 0) return FMin;
    if (X > Width()) return FMax;
    if (!Part) return FMin;
    const TSkinItemPos& p = Part->FPos;
    int usable = Width() - p.Width - p.X - p.X2;
    if (usable <= 0) return FMin;
    return static_cast<int>(Round((X - p.X) * (static_cast<double>(FMax) - FMin) / usable)) + FMin;
}

void TFSVideoTrackBar::WndProc(TMessage& Message) {
    if (Message.Msg == CN_KEYDOWN) {
        Message.Result = KeyStep(Message.WParam) ? 1 : 0;
        return;
    }
    TGraphicControl::WndProc(Message);
    if (Message.Msg == CM_MOUSELEAVE) {
        SetFlag(FSliderHot, false);
        SetFlag(FCutStartHot, false);
        SetFlag(FCutEndHot, false);
    } else if (Message.Msg == CM_SKINCHANGED) {
        FSkinItem = nullptr;
        ResolveSkin();
    }
}

// A line is a fiftieth of the range and a page a tenth, at least one each: the bars' ranges are
// pixels or percents, where a single unit would hardly show.
bool TFSVideoTrackBar::KeyStep(WPARAM Key) {
    if (!FSlideVisible || !Enabled()) return false;
    const int range = FMax - FMin;
    const int line = std::max(1, range / 50);
    const int page = std::max(1, range / 10);
    int to = FPosition;
    switch (Key) {
    case VK_LEFT:
    case VK_DOWN:
        to -= line;
        break;
    case VK_RIGHT:
    case VK_UP:
        to += line;
        break;
    case VK_PRIOR:
        to += page;
        break;
    case VK_NEXT:
        to -= page;
        break;
    case VK_HOME:
        to = FMin;
        break;
    case VK_END:
        to = FMax;
        break;
    default:
        return false;
    }
    if (OnTrackButtonDown) OnTrackButtonDown(this);
    SetPosition(to);
    if (OnTrackButtonUp) OnTrackButtonUp(this);
    FireChange(this, OnChange, this);
    return true;
}

void TFSVideoTrackBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    TPoint pt(X, Y);
    if (SliderRect().Contains(pt)) {
        SetFlag(FSliderDown, true);
        if (OnTrackButtonDown) OnTrackButtonDown(this);
    } else if (CutStartRect().Contains(pt)) {
        FCutStartDown = true;
        FSavedCutStart = FCutStartPos;
        Invalidate();
        if (OnCutButtonDown) OnCutButtonDown(this);
    } else if (CutEndRect().Contains(pt)) {
        FCutEndDown = true;
        FSavedCutEnd = FCutEndPos;
        Invalidate();
        if (OnCutButtonDown) OnCutButtonDown(this);
    } else if (FSlideVisible) {
        SetFlag(FSliderHot, true);
        SetFlag(FSliderDown, true);
        if (OnTrackButtonDown) OnTrackButtonDown(this);
        SetPosition(SliderValueAt(X));
    }
}

void TFSVideoTrackBar::MouseMove(TShiftState Shift, int X, int Y) {
    TPoint pt(X, Y);
    if (FSliderDown) SetPosition(SliderValueAt(X));
    SetFlag(FSliderHot, SliderRect().Contains(pt));
    SetFlag(FCutStartHot, CutStartRect().Contains(pt));
    SetFlag(FCutEndHot, CutEndRect().Contains(pt));
    if (FCutStartDown) SetCutStartPos(MarkerValueAt(FCutStartPart, X));
    if (FCutEndDown) SetCutEndPos(MarkerValueAt(FCutEndPart, X));
    TGraphicControl::MouseMove(Shift, X, Y);
}

void TFSVideoTrackBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (FSliderDown) {
        SetFlag(FSliderDown, false);
        if (OnTrackButtonUp) OnTrackButtonUp(this);
        FireChange(this, OnChange, this);
    }
    if (FCutStartDown) {
        if (FCutStartPos != FSavedCutStart) FireChange(this, OnCutRangeChange, this, cpCutStart);
        if (OnCutButtonUp) OnCutButtonUp(this);
    }
    if (FCutEndDown) {
        if (FCutEndPos != FSavedCutEnd) FireChange(this, OnCutRangeChange, this, cpCutEnd);
        if (OnCutButtonUp) OnCutButtonUp(this);
    }
    SetFlag(FCutStartDown, false);
    SetFlag(FCutEndDown, false);
    TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TFSVideoTrackBar::Paint() {
    if (ComponentState().Contains(csDesigning)) DrawDesignFrame(this, Canvas());
    PaintTrack();
    if (FShowTicks && FTrackPart) PaintTicks();
    if (FSlideVisible && FSliderPart) {
        if (TSkinItemState* s = FSliderPart->GetStateFor(Enabled(), FSliderHot, FSliderDown))
            s->Draw(Canvas(), SliderRect());
    }
    if (FShowCuts && FCutStartPart && FCutEndPart) PaintCuts();
    if (KeyboardFocused()) {
        Canvas()->Brush()->SetColor(Color());
        DrawFocusRectOn(Canvas(), ClientRect());
    }
}

void TFSVideoTrackBar::PaintTrack() {
    TSkinItemState* empty = FTrackPart ? FTrackPart->GetState(0) : nullptr;
    TSkinItemState* full = FTrackPart ? FTrackPart->GetState(1) : nullptr;
    if (empty && full) {
        const TSkinItemPos& p = FTrackPart->FPos;
        TRect r = ClientRect();
        r.Top += p.Y;
        r.Left += p.X;
        r.Right -= p.X2;
        if (p.Height > 0) r.Bottom = r.Top + p.Height;
        DrawSkinProgressParts(Canvas(), r, empty, full, FPosition, FMin, FMax, false);
    } else {
        DrawSkinProgress(Canvas(), ClientRect(), FTrackPart, FPosition, FMin, FMax, false);
    }
}

void TFSVideoTrackBar::PaintTicks() {
    const TSkinItemPos& p = FTrackPart->FPos;
    Canvas()->Pen()->SetColor(FTickColor);
    int top, length;
    if (p.Y > 0) {
        top = 0;
        length = p.Y - 1;
    } else if (p.Y2 > 0) {
        top = Height() - (p.Y2 - 1);
        length = p.Y2 - 1;
    } else if (p.Height > 0) {
        top = p.Height;
        length = Height() - p.Height - 2;
    } else {
        TSkinItemState* s = FTrackPart->GetState(0);
        top = 2;
        length = (s ? s->GetHeight() : 0) - 2;
    }
    // An empty range has one tick, at its only value.
    double range = static_cast<double>(FMax) - FMin;
    double k = range > 0 ? (Width() - p.X - p.X2 - 1) / range : 0.0;
    for (long long v = FMin; v <= FMax; ++v) {
        if (v % FTickStep != 0) continue;
        int x = p.X + static_cast<int>((v - FMin) * k);
        bool draw = true;
        if (FTickStyle == tkOwnerDraw && OnDrawTick)
            draw = OnDrawTick(this, TPoint(x, top), length, static_cast<int>(v));
        if (!draw) continue;
        Canvas()->MoveTo(x, top);
        Canvas()->LineTo(x, top + length);
    }
}

void TFSVideoTrackBar::PaintCuts() {
    TRect start = CutStartRect(), end = CutEndRect();
    if (TSkinItemState* s = FCutStartPart->GetStateFor(Enabled(), FCutStartHot, FCutStartDown))
        s->Draw(Canvas(), start);
    if (TSkinItemState* s = FCutEndPart->GetStateFor(Enabled(), FCutEndHot, FCutEndDown))
        s->Draw(Canvas(), end);
    if (FCutRangeColor == clNone || (FCutStartPos == FMin && FCutEndPos == FMax)) return;
    const TSkinItemPos& e = FCutEndPart->FPos;
    int y = e.Y + e.Height / 2;
    Canvas()->Pen()->SetColor(FCutRangeColor);
    Canvas()->MoveTo(start.Left + e.Width, FCutStartPart->FPos.Y + e.Height / 2);
    Canvas()->LineTo(end.Left, y);
}
