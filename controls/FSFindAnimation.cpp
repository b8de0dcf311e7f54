#include "controls/FSFindAnimation.h"

#include <cmath>

#include "vcl/ExtCtrls.h"

VC_PUBLISH(TFSFindAnimation) {}

TFSFindAnimation::TFSFindAnimation(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, DefaultWidth, DefaultHeight);
    FTimer = new TTimer(this);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(FrameInterval);
    FTimer->SetOnTimer(MakeEvent<&TFSFindAnimation::Tick>(this));
}

TFSFindAnimation::~TFSFindAnimation() = default;

void TFSFindAnimation::SetActive(bool Value) {
    if (FActive == Value) return;
    FActive = Value;
    FTimer->SetEnabled(Value);
    if (!Value) FFrame = 0;
    Invalidate();
}

void TFSFindAnimation::SetTransparent(bool Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    Invalidate();
}

void TFSFindAnimation::Step() {
    FFrame = (FFrame + 1) % FrameCount;
    Invalidate();
}

void TFSFindAnimation::Paint() {
    TCanvas* c = Canvas();
    const int w = Width(), h = Height();
    if (!FTransparent) {
        c->Brush()->SetColor(Color());
        c->Brush()->SetStyle(bsSolid);
        c->FillRect(TRect(0, 0, w, h));
    }
    // The folder: a tab and a body, in the desktop's folder yellow.
    const int fl = w / 8, ft = h / 4, fr = w * 5 / 8, fb = h - h / 8;
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    c->Pen()->SetColor(static_cast<TColor>(0x1E7FB8));
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(static_cast<TColor>(0x4FC3F0));
    c->Rectangle(fl, ft - h / 10, fl + (fr - fl) * 2 / 5, ft + 1);
    c->Rectangle(fl, ft, fr, fb);
    // The glass sweeps to and fro over the folder along a flat arc.
    const double pi = 3.14159265358979323846;
    const double a = 2 * pi * FFrame / FrameCount;
    const int r = std::max(4, h / 6);
    const int cx = (fl + fr) / 2 + static_cast<int>(std::lround(std::sin(a) * (fr - fl) / 2.5));
    const int cy = (ft + fb) / 2 - static_cast<int>(std::lround(std::cos(a) * (fb - ft) / 5.0));
    c->Pen()->SetColor(static_cast<TColor>(0x404040));
    c->Pen()->SetWidth(std::max(2, r / 3));
    c->MoveTo(cx + r * 7 / 10, cy + r * 7 / 10);
    c->LineTo(cx + r * 2, cy + r * 2);
    c->Pen()->SetWidth(2);
    c->Brush()->SetColor(static_cast<TColor>(0xFFF4E8));
    c->Ellipse(cx - r, cy - r, cx + r + 1, cy + r + 1);
}
