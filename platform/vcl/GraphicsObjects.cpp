#include "vcl/GraphicsObjects.h"

COLORREF ColorToRGB(TColor color) {
    if (color < 0) return GdiSysColor(color & 0xFF);
    return static_cast<COLORREF>(color);
}

VC_PUBLISH(TGraphicsObject) {}
const TTypeInfo* ColorTypeInfo(); // Controls.cpp

VC_DEFINE_ENUM(TFontStyle, "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut")

// A language's font and form files reach the font through these.
VC_PUBLISH(TFont) {
    P.Prop("Color", &TFont::Color, &TFont::SetColor).Type(ColorTypeInfo()).Default(clWindowText);
    P.Prop("Height", &TFont::Height, &TFont::SetHeight);
    P.Prop("Name", &TFont::Name, &TFont::SetName);
    P.Prop("Size", &TFont::Size, &TFont::SetSize).Stored(false);
    P.Prop("Style", &TFont::Style, &TFont::SetStyle).Default(0);
}
VC_PUBLISH(TPen) {}
VC_PUBLISH(TBrush) {}

void TGraphicsObject::Changed() {
    if (OnChange) OnChange(this);
}

TFont::~TFont() {
    Reset();
}
void TFont::Reset() {
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
}
void TFont::Assign(TPersistent* Source) {
    if (auto* f = dynamic_cast<TFont*>(Source)) {
        FName = f->FName, FHeight = f->FHeight, FStyle = f->FStyle, FColor = f->FColor,
        FOrientation = f->FOrientation;
        Reset();
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}
HFONT TFont::GetHandle() {
    if (!FHandle)
        FHandle =
            CreateFont(FHeight, 0, FOrientation, FOrientation, FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL,
                       FStyle.Contains(fsItalic), FStyle.Contains(fsUnderline), FStyle.Contains(fsStrikeOut),
                       DEFAULT_CHARSET, 0, 0, 0, 0, FName.c_str());
    return FHandle;
}
#define FONT_SET(Name, Type, Field)                                                                          \
    void TFont::Name(Type v) {                                                                               \
        if (Field == v) return;                                                                              \
        Field = v;                                                                                           \
        Reset();                                                                                             \
        Changed();                                                                                           \
    }
FONT_SET(SetName, const std::string&, FName)
FONT_SET(SetHeight, int, FHeight)
FONT_SET(SetStyle, TFontStyles, FStyle)
FONT_SET(SetOrientation, int, FOrientation)
#undef FONT_SET
void TFont::SetColor(TColor v) {
    if (FColor == v) return;
    FColor = v;
    Changed();
}

TPen::~TPen() {
    Reset();
}
void TPen::Reset() {
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
}
void TPen::Assign(TPersistent* Source) {
    if (auto* p = dynamic_cast<TPen*>(Source)) {
        FColor = p->FColor, FWidth = p->FWidth, FStyle = p->FStyle;
        Reset();
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}
HPEN TPen::GetHandle() {
    static const int kStyles[] = {PS_SOLID,      PS_DASH, PS_DOT,        PS_DASHDOT,
                                  PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    if (!FHandle) FHandle = CreatePen(kStyles[FStyle], FWidth, ColorToRGB(FColor));
    return FHandle;
}
void TPen::SetColor(TColor v) {
    if (FColor == v) return;
    FColor = v;
    Reset();
    Changed();
}
void TPen::SetWidth(int v) {
    if (FWidth == v) return;
    FWidth = v;
    Reset();
    Changed();
}
void TPen::SetStyle(TPenStyle v) {
    if (FStyle == v) return;
    FStyle = v;
    Reset();
    Changed();
}

TBrush::~TBrush() {
    Reset();
}
void TBrush::Reset() {
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
}
void TBrush::Assign(TPersistent* Source) {
    if (auto* b = dynamic_cast<TBrush*>(Source)) {
        FColor = b->FColor, FStyle = b->FStyle;
        Reset();
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}
HBRUSH TBrush::GetHandle() {
    if (!FHandle) {
        if (FStyle == bsClear)
            FHandle = CreateBrushIndirect(std::array<LOGBRUSH, 1>{LOGBRUSH{BS_NULL, 0, 0}}.data());
        else if (FStyle == bsSolid)
            FHandle = CreateSolidBrush(ColorToRGB(FColor));
        else
            FHandle = CreateHatchBrush(FStyle - bsHorizontal, ColorToRGB(FColor));
    }
    return FHandle;
}
void TBrush::SetColor(TColor v) {
    if (FColor == v && FStyle != bsClear) return;
    FColor = v;
    if (FStyle == bsClear) FStyle = bsSolid;
    Reset();
    Changed();
}
void TBrush::SetStyle(TBrushStyle v) {
    if (FStyle == v) return;
    FStyle = v;
    Reset();
    Changed();
}
