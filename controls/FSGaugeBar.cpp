#include "controls/FSGaugeBar.h"

#include "skin/SkinEngine.h"
#include "vcl/Bitmap.h"
#include "vcl/Forms.h"

VC_DEFINE_ENUM(TGaugeMode, "GMD5", "GMD9")

VC_PUBLISH(TFSGaugeBar) {
    using T = TFSGaugeBar;
    P.Prop("Position", &T::Position, &T::SetPosition).NoDefault();
    P.Prop("GaugeMode", &T::GaugeMode, &T::SetGaugeMode).NoDefault();
    P.Prop("SkinName", &T::SkinName, &T::SetSkinName).Stored(&T::SkinNameStored);
    P.Prop("D5LineColor", &T::D5LineColor, &T::SetD5LineColor).Type(ColorTypeInfo()).Default(0);
    P.Prop("D9LineColor", &T::D9LineColor, &T::SetD9LineColor).Type(ColorTypeInfo()).Default(0);
    P.Prop("BarColor", &T::BarColor, &T::SetBarColor).Type(ColorTypeInfo()).Default(0);
    P.Prop("D5Hint", &T::D5Hint, &T::SetD5Hint);
    P.Prop("D9Hint", &T::D9Hint, &T::SetD9Hint);
    P.Prop("OutHint", &T::OutHint, &T::SetOutHint);
    P.Prop("BarHint", &T::BarHint, &T::SetBarHint);
}

TFSGaugeBar::TFSGaugeBar(TComponent* AOwner) : TGraphicControl(AOwner) {
    ResolveSkin();
    SetBounds(0, 0, 200, 16);
    UpdateScale();
    FHintWindow = std::make_unique<THintWindow>(nullptr);
    FHintWindow->SetColor(clSystemColor | COLOR_INFOBK); // the tooltip background
}

TFSGaugeBar::~TFSGaugeBar() = default;

void TFSGaugeBar::ResolveSkin() {
    FSkinPart = SkinEngine ? SkinEngine->FindPart(FSkinItem, FSkinPartId) : nullptr;
    if (FSkinPart) FSkinPart->ApplyToControl(this);
}

void TFSGaugeBar::SetSkinName(const TSkinName& Value) {
    if (Value == SkinName()) return;
    ParseSkinName(Value, FSkinItem, FSkinPartId);
    FSkinPart = nullptr;
    ResolveSkin();
    Invalidate();
}

void TFSGaugeBar::Loaded() {
    TGraphicControl::Loaded();
    ResolveSkin();
}

void TFSGaugeBar::SetPosition(int Value) {
    FPosition = Value;
    UpdateScale();
    Invalidate();
}

void TFSGaugeBar::SetGaugeMode(TGaugeMode Value) {
    FGaugeMode = Value;
    UpdateScale();
    Invalidate();
}

void TFSGaugeBar::Resize() {
    TGraphicControl::Resize();
    UpdateScale();
}

// A gauge without width has no scale and no ticks (every step below divides by the width).
void TFSGaugeBar::UpdateScale() {
    int w = Width();
    if (w <= 0) {
        FScale = FTickStep = FTickSpacing = FMBPerPixel = 0;
        return;
    }
    long long m;
    if (FGaugeMode == GMD5)
        m = FPosition < SingleLayerMB + 1 ? SingleLayerMB : FPosition;
    else
        m = FPosition < DualLayerMB + 1 ? DualLayerMB : FPosition;
    FScale = static_cast<int>(((m + m / 10) / w + 1) * w);
    FMBPerPixel = FScale / w;
    FTickStep = 250;
    FTickSpacing = FTickStep / FMBPerPixel;
    while (FTickSpacing < 10) {
        FTickStep *= 2;
        FTickSpacing = FTickStep / FMBPerPixel;
    }
}

void TFSGaugeBar::Layout() {
    FUsedRect = TRect();
    FOverRect = TRect();
    FTicks.clear();
    const int w = Width(), h = Height();
    FWholeRect = Rect(0, 0, w, h);
    if (w <= 0 || FTickSpacing <= 0) return;
    // Spread the pixels left over by whole tick spacings evenly between the ticks; a gauge
    // narrower than one spacing has nothing to spread.
    int columns = w / FTickSpacing;
    int k = columns > 0 ? (w % FTickSpacing) / columns : 0;
    int counter = 0, x = 0;
    long long v = 0;
    const bool beyond = FGaugeMode == GMD9 ? FPosition > DualLayerMB : FPosition > SingleLayerMB;
    while (x < w) {
        if (counter == k && x != 0) {
            counter = 0;
            ++x;
        }
        ++counter;
        if (v < SingleLayerMB && SingleLayerMB < v + FTickStep)
            FD5MarkX = static_cast<int>((SingleLayerMB - v) / FMBPerPixel) + x;
        if (v < DualLayerMB && DualLayerMB < v + FTickStep)
            FD9MarkX = static_cast<int>((DualLayerMB - v) / FMBPerPixel) + x;
        if (v <= FPosition && FPosition < v + FTickStep) {
            int end = static_cast<int>((FPosition - v) / FMBPerPixel) + x;
            FUsedRect = Rect(0, 0, 0, h);
            FOverRect = Rect(0, 0, 0, h);
            if (beyond) {
                int mark = FGaugeMode == GMD9 ? FD9MarkX : FD5MarkX;
                FUsedRect.Right = mark;
                FOverRect.Left = mark;
                FOverRect.Right = end;
            } else {
                FUsedRect.Right = end;
                FOverRect = TRect();
            }
        }
        FTicks.push_back({x, static_cast<int>(v)});
        x += FTickSpacing;
        v += FTickStep;
    }
}

void TFSGaugeBar::Paint() {
    TCanvas* c = Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWhite);
    c->FillRect(ClientRect());
    Layout();
    PaintBar();
    PaintTicks();
}

namespace {
// A left-to-right shade in 63 columns; Shade(i) gives the colour of column i.
template <class F> void FillShaded(TCanvas* C, const TRect& R, TColor Solid, F Shade) {
    int w = R.Width() / 64;
    if (w == 0) {
        C->Brush()->SetColor(Solid);
        C->FillRect(R);
        return;
    }
    for (int i = 0; i <= 62; ++i) {
        C->Brush()->SetColor(Shade(i));
        C->FillRect(Rect(R.Left + i * w, R.Top, R.Left + (i + 1) * w, R.Bottom));
    }
    C->Brush()->SetColor(Shade(62));
    C->FillRect(Rect(R.Left + 63 * w, R.Top, R.Right, R.Bottom));
}
} // namespace

void TFSGaugeBar::PaintBar() {
    TCanvas* c = Canvas();
    auto state = [this](int I) { return FSkinPart ? FSkinPart->GetState(I) : nullptr; };
    if (!FWholeRect.IsEmpty()) {
        if (TSkinItemState* s = state(3))
            s->Draw(c, FWholeRect);
        else {
            c->Brush()->SetColor(FBarColor);
            c->FillRect(FWholeRect);
        }
    }
    if (!FUsedRect.IsEmpty()) {
        if (TSkinItemState* s = state(0))
            s->Draw(c, FUsedRect);
        else
            FillShaded(c, FUsedRect, 0x00FF00, [](int i) { return RGB(i, 190 + i, i); });
    }
    if (!FOverRect.IsEmpty()) {
        if (TSkinItemState* s = state(2))
            s->Draw(c, FOverRect);
        else
            FillShaded(c, FOverRect, 0x0000FF, [](int i) { return RGB(190 + i, i, i); });
    }
    auto mark = [&](int X, TColor Color) {
        if (X >= Width()) return;
        c->Pen()->SetColor(Color);
        c->MoveTo(X, 0);
        c->LineTo(X, Height() - 2);
    };
    if (FGaugeMode == GMD5)
        mark(FD5MarkX, FD5LineColor);
    else
        mark(FD9MarkX, FD9LineColor);
}

void TFSGaugeBar::PaintTicks() {
    TCanvas* c = Canvas();
    c->Pen()->SetColor(clBlack);
    c->Font()->Assign(Font());
    c->Brush()->SetStyle(bsClear);
    int acc = 0;
    for (const TTick& t : FTicks) {
        c->MoveTo(t.X, 0);
        if (acc > 60 || t.X == 0) {
            c->LineTo(t.X, 9);
            std::string label = std::to_string(t.MB) + "MB";
            int tw = c->TextWidth(label);
            TRect r = Rect(t.X - tw / 2, 9, t.X + tw / 2, Height() - 2);
            if (r.Left > 0 && r.Right < Width()) c->TextOut(r.Left, r.Top, label);
            acc = 0;
        } else {
            c->LineTo(t.X, 4);
        }
        acc += FTickSpacing;
    }
}

void TFSGaugeBar::UpdateHint(int X, int Y) {
    TPoint pt(X, Y);
    const std::string* text = &FBarHint;
    if (FUsedRect.Contains(pt))
        text = &FD5Hint;
    else if (FOverRect.Contains(pt))
        text = &FOutHint;
    else if (!FWholeRect.Contains(pt))
        return;
    if (text->empty() || *text == Hint()) return;
    SetHint(*text);
    POINT cursor{};
    GetCursorPos(&cursor);
    // Measured off screen: the control's canvas draws only while it paints.
    TBitmap measure;
    measure.Canvas()->Font()->Assign(Font());
    TSize size = measure.Canvas()->TextExtent(*text);
    FHintWindow->ActivateHint(
        Rect(cursor.X, cursor.Y + 20, cursor.X + size.cx + 20, cursor.Y + 20 + size.cy + 2), *text);
}

// The gauge keeps the mouse messages to itself: its hint follows the bar under the mouse.
void TFSGaugeBar::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case CM_MOUSEENTER:
        FHintWindow->SetVisible(true);
        return;
    case CM_MOUSELEAVE:
        SetHint("");
        FHintWindow->SetVisible(false);
        FHintWindow->ReleaseHandle();
        return;
    case WM_MOUSEMOVE:
        UpdateHint(static_cast<uint16_t>(Message.LParam & 0xFFFF),
                   static_cast<uint16_t>((Message.LParam >> 16) & 0xFFFF));
        return;
    default:
        break;
    }
    TGraphicControl::WndProc(Message);
    if (Message.Msg == CM_SKINCHANGED) {
        FSkinPart = nullptr;
        ResolveSkin();
        Invalidate();
    }
}
