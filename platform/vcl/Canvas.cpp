#include "vcl/Canvas.h"

#include "vcl/Graphic.h"

VC_PUBLISH(TCanvas) {}

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() {
    DeselectHandles();
}

// As the framework's canvas does, handing out the context makes the font, pen and brush (with
// their colours and background mode) current in it, so raw drawing calls on the handle see them.
HDC TCanvas::GetHandle() {
    if (!FHandle) CreateHandle();
    if (FHandle) SelectState(FHandle);
    return FHandle;
}

void TCanvas::SetHandle(HDC dc) {
    if (FHandle == dc) return;
    DeselectHandles();
    FHandle = dc;
}

void TCanvas::DeselectHandles() {
    if (FHandle && GdiIsValidDC(FHandle)) {
        if (FOldFont) SelectObject(FHandle, FOldFont);
        if (FOldPen) SelectObject(FHandle, FOldPen);
        if (FOldBrush) SelectObject(FHandle, FOldBrush);
    }
    FOldFont = FOldPen = FOldBrush = nullptr;
}

void TCanvas::RequiredState() {
    if (!GetHandle()) throw EInvalidOperation("Canvas does not allow drawing");
}

void TCanvas::SelectState(HDC dc) {
    HGDIOBJ f = SelectObject(dc, FFont.GetHandle());
    HGDIOBJ p = SelectObject(dc, FPen.GetHandle());
    HGDIOBJ b = SelectObject(dc, FBrush.GetHandle());
    if (!FOldFont) FOldFont = f;
    if (!FOldPen) FOldPen = p;
    if (!FOldBrush) FOldBrush = b;
    SetTextColor(dc, ColorToRGB(FFont.Color()));
    SetBkColor(dc, ColorToRGB(FBrush.Color()));
    SetBkMode(dc, FBrush.Style() == bsClear ? TRANSPARENT : OPAQUE);
}

void TCanvas::FillRect(const TRect& r) {
    RequiredState();
    ::FillRect(FHandle, &r, FBrush.GetHandle());
}
void TCanvas::FrameRect(const TRect& r) {
    RequiredState();
    ::FrameRect(FHandle, &r, FBrush.GetHandle());
}
void TCanvas::Rectangle(int l, int t, int r, int b) {
    RequiredState();
    ::Rectangle(FHandle, l, t, r, b);
}
void TCanvas::Ellipse(int l, int t, int r, int b) {
    RequiredState();
    ::Ellipse(FHandle, l, t, r, b);
}
void TCanvas::MoveTo(int x, int y) {
    RequiredState();
    MoveToEx(FHandle, x, y, nullptr);
}
void TCanvas::LineTo(int x, int y) {
    RequiredState();
    ::LineTo(FHandle, x, y);
}
void TCanvas::TextOut(int x, int y, const std::string& text) {
    RequiredState();
    ::TextOut(FHandle, x, y, text.data(), static_cast<int>(text.size()));
}
void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
    RequiredState();
    ExtTextOut(FHandle, x, y, ETO_CLIPPED | (FBrush.Style() != bsClear ? ETO_OPAQUE : 0u), &r, text.data(),
               static_cast<int>(text.size()), nullptr);
}
TSize TCanvas::TextExtent(const std::string& text) {
    RequiredState();
    SIZE s{};
    GetTextExtentPoint32(FHandle, text.data(), static_cast<int>(text.size()), &s);
    return s;
}
void TCanvas::Draw(int x, int y, TGraphic* g) {
    if (!g || g->Empty()) return;
    StretchDraw(Bounds(x, y, g->Width(), g->Height()), g);
}
void TCanvas::StretchDraw(const TRect& r, TGraphic* g) {
    if (!g) return;
    RequiredState();
    g->Draw(this, r);
}
void TCanvas::CopyRect(const TRect& d, TCanvas* src, const TRect& s) {
    RequiredState();
    src->RequiredState();
    StretchBlt(FHandle, d.Left, d.Top, d.Width(), d.Height(), src->FHandle, s.Left, s.Top, s.Width(),
               s.Height(), CopyMode);
}
TColor TCanvas::GetPixel(int x, int y) {
    RequiredState();
    return static_cast<TColor>(::GetPixel(FHandle, x, y));
}
void TCanvas::SetPixel(int x, int y, TColor c) {
    RequiredState();
    ::SetPixel(FHandle, x, y, ColorToRGB(c));
}
TRect TCanvas::ClipRect() {
    RequiredState();
    RECT r{};
    GetClipBox(FHandle, &r);
    return r;
}
