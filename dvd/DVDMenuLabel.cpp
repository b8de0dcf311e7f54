// The menu label: its caption as a GDI+ text path with an optional soft shadow or glow, sized to
// its text and following the page's zoom.
#include "dvd/DVDMenuDesign.h"

#include "dvd/DrawingHelpers.h"

namespace dvd {

namespace {
constexpr uint32_t DT_CALCRECT_FLAG = 0x400;
constexpr int EffectShadow = 8, EffectGlow = 16;

void ReplaceAll(std::string& S, const std::string& From, const std::string& To) {
    for (size_t p = 0; (p = S.find(From, p)) != std::string::npos; p += To.size())
        S.replace(p, From.size(), To);
}
struct TPathHolder {
    GpPath* P = nullptr;
    TPathHolder() { GdipCreatePath(FillModeWinding, &P); }
    ~TPathHolder() { GdipDeletePath(P); }
};
} // namespace

VC_PUBLISH(TDVDMenuLabel) {}

TDVDMenuLabel::TDVDMenuLabel(TComponent* AOwner) : TDVDMenuItem(AOwner) {
    SetOption(dioTabStop, false);
    Kind = TDVDMenuItemKind::Label;
    SetDesignFontSize(float(Font()->Size()));
}

void TDVDMenuLabel::SetAutoSize(bool v) {
    FLabelAutoSize = v;
    if (v) DoAutoSize();
}

void TDVDMenuLabel::LoadFromRes(TDVDMenuResItem* R) {
    TDVDMenuItem::LoadFromRes(R);
    auto* l = dynamic_cast<TDVDMenuResLabel*>(R);
    if (!l) return;
    std::string text = l->Text;
    ReplaceAll(text, "\\r", "\r");
    ReplaceAll(text, "\\n", "\n");
    SetCaption(text);
    Font()->Assign(l->Font.get());
    SetDesignFontSize(float(l->Font->Size()));
    EffectStyle = l->EffectStyle;
    ArtwordId = l->ArtwordId;
    ShadowColor = l->ShadowColor;
    ShadowOpacity = l->ShadowOpacity;
    ShadowOffsetX = l->ShadowOffsetX;
    ShadowOffsetY = l->ShadowOffsetY;
    HalationValue = l->HalationValue;
    HalationColor = l->HalationColor;
    DoAutoSize();
    Invalidate();
}

void TDVDMenuLabel::SaveToRes(TDVDMenuResItem* R) {
    TDVDMenuItem::SaveToRes(R);
    auto* l = dynamic_cast<TDVDMenuResLabel*>(R);
    if (!l) return;
    std::string text = Caption();
    ReplaceAll(text, "\r", "\\r");
    ReplaceAll(text, "\n", "\\n");
    l->Text = text;
    l->Font->Assign(Font());
    l->Font->SetSize(RoundI(DesignFontSize()));
    l->EffectStyle = EffectStyle;
    l->ArtwordId = ArtwordId;
    l->ShadowColor = ShadowColor;
    l->ShadowOpacity = ShadowOpacity;
    l->ShadowOffsetX = ShadowOffsetX;
    l->ShadowOffsetY = ShadowOffsetY;
    l->HalationValue = HalationValue;
    l->HalationColor = HalationColor;
}

void TDVDMenuLabel::WndProc(TMessage& M) {
    TDVDMenuItem::WndProc(M);
    if (M.Msg == CM_FONTCHANGED || M.Msg == CM_TEXTCHANGED || M.Msg == CM_DG_SCALECHANGED) {
        if (M.Msg == CM_TEXTCHANGED) Invalidate();
        DoAutoSize();
    }
}

void TDVDMenuLabel::DoAutoSize() {
    if (!FLabelAutoSize || ComponentState().Contains(csLoading)) return;
    GpImage* probe = NewGpImage(1, 1, PixelFormat32bppARGB);
    GpGraphics* g = nullptr;
    if (!probe || GdipGetImageGraphicsContext(probe, &g) != Ok) {
        if (probe) GdipDisposeImage(probe);
        return;
    }
    TRectF m;
    DrawLabelText(g, m, DT_CALCRECT_FLAG);
    GdipDeleteGraphics(g);
    GdipDisposeImage(probe);
    TRectF r = GetPaintRect();
    // A page of a right-to-left language mirrors left and right.
    uint8_t align = Alignment;
    if (ReadsRightToLeft() && align != 2) align = align == 1 ? 0 : 1;
    float x = align == 1 ? r.X + r.W - m.W : r.X;
    SetBoundsF(x, r.Y, m.W, m.H);
}

bool TDVDMenuLabel::ReadsRightToLeft() const {
    const TControl* c = this;
    while (c->ParentBiDiMode && c->Parent())
        c = c->Parent();
    return c->BiDiMode == bdRightToLeft;
}

void TDVDMenuLabel::PaintItem(GpGraphics* G) {
    GdipSetClipRectI(G, 0, 0, Width(), Height(), CombineModeIntersect);
    TRectF r{0, 0, float(Width()), float(Height())};
    DrawLabelText(G, r, 0);
}

void TDVDMenuLabel::DrawLabelText(GpGraphics* G, TRectF& Rect, uint32_t Flags) {
    double s = GetScale();
    float em = float(DesignFontSize() * s);
    if (em == 0) em = 8;
    GpStringFormat* fmt = nullptr;
    GdipCreateStringFormat(0, 0, &fmt);
    GdipSetStringFormatAlign(fmt, Alignment == 1   ? StringAlignmentFar
                                  : Alignment == 2 ? StringAlignmentCenter
                                                   : StringAlignmentNear);
    int style = GdipFontStyle(Font()->Style());
    try {
        if (Flags & DT_CALCRECT_FLAG) {
            TGPFont font(Font()->Name(), em, style, UnitPixel);
            GpRectF layout{0, 0, 0, 0}, box{};
            GdipMeasureString(G, Caption().c_str(), -1, font.Native(), &layout, fmt, &box, nullptr, nullptr);
            float w = box.Width, h = box.Height;
            if (EffectStyle & EffectShadow) {
                if (ShadowOffsetX > 0) w += ShadowOffsetX;
                if (ShadowOffsetY > 0) h += ShadowOffsetY;
            }
            Rect = {0, 0, w + 8, h + 8};
        } else {
            GdipSetSmoothingMode(G, SmoothingModeAntiAlias);
            GdipSetTextRenderingHint(G, TextRenderingHintAntiAlias);
            if (EffectStyle & EffectGlow) {
                DrawGlow(G, Rect, fmt);
            } else {
                TGPFontFamily family(Font()->Name());
                TPathHolder path;
                GpRectF layout{Rect.X, Rect.Y, Rect.W, Rect.H};
                GdipAddPathString(path.P, Caption().c_str(), -1, family.Native(), style, em, &layout, fmt);
                if (EffectStyle & EffectShadow) {
                    ARGB c = (OpaqueArgb(ShadowColor) & 0xFFFFFF) | (uint32_t(ShadowOpacity & 0xFF) << 24);
                    GpSolidFill* b = nullptr;
                    GdipCreateSolidFill(c, &b);
                    GdipTranslateWorldTransform(G, float(ShadowOffsetX * s), float(ShadowOffsetY * s),
                                                MatrixOrderPrepend);
                    GdipFillPath(G, b, path.P);
                    GdipTranslateWorldTransform(G, float(-ShadowOffsetX * s), float(-ShadowOffsetY * s),
                                                MatrixOrderPrepend);
                    GdipDeleteBrush(b);
                }
                ARGB fc = OpaqueArgb(Font()->Color());
                GpPen* pen = nullptr;
                GpSolidFill* brush = nullptr;
                GdipCreatePen1(fc, 1, UnitPixel, &pen);
                GdipCreateSolidFill(fc, &brush);
                GdipDrawPath(G, pen, path.P);
                GdipFillPath(G, brush, path.P);
                GdipDeletePen(pen);
                GdipDeleteBrush(brush);
            }
        }
    } catch (const GDIPlusException&) {
        // A font that cannot be made draws nothing and measures empty.
        if (Flags & DT_CALCRECT_FLAG) Rect = {0, 0, 8, 8};
    }
    GdipDeleteStringFormat(fmt);
}

void TDVDMenuLabel::DrawGlow(GpGraphics* G, const TRectF& Rect, GpStringFormat* Format) {
    double s = GetScale();
    float W = Rect.W, H = Rect.H;
    int w3 = RoundI(W / 3), h3 = RoundI(H / 3);
    int style = GdipFontStyle(Font()->Style());
    float em = float(s * DesignFontSize());
    if (em == 0) em = 8;
    TGPFontFamily family(Font()->Name());
    TPathHolder path;
    GpRectF layout{0, 0, W, H};
    GdipAddPathString(path.P, Caption().c_str(), -1, family.Native(), style, em, &layout, Format);
    if (w3 > 0 && h3 > 0) {
        ARGB glow = OpaqueArgb(HalationColor);
        if (EffectStyle & EffectShadow) glow = (glow & 0xFFFFFF) | (uint32_t(ShadowOpacity & 0xFF) << 24);
        TGPBitmapPtr small(NewGpImage(w3, h3, PixelFormat32bppARGB));
        GpGraphics* g = nullptr;
        if (small && GdipGetImageGraphicsContext(small.get(), &g) == Ok) {
            GdipSetSmoothingMode(g, SmoothingModeAntiAlias);
            GdipSetTextRenderingHint(g, TextRenderingHintAntiAlias);
            GdipSetPixelOffsetMode(g, PixelOffsetModeHalf);
            GdipScaleWorldTransform(g, w3 / W, h3 / H, MatrixOrderPrepend);
            GpSolidFill* b = nullptr;
            GpPen* p = nullptr;
            GdipCreateSolidFill(glow, &b);
            GdipCreatePen1(glow, HalationValue / 5.0f, UnitPixel, &p);
            GdipFillPath(g, b, path.P);
            GdipDrawPath(g, p, path.P);
            GdipDeleteBrush(b);
            GdipDeletePen(p);
            GdipDeleteGraphics(g);
            GpRectF t{Rect.X, Rect.Y, W, H};
            if (EffectStyle & EffectShadow) t.X += float(ShadowOffsetX * s), t.Y += float(ShadowOffsetY * s);
            GdipSetInterpolationMode(G, InterpolationModeHighQualityBicubic);
            GdipDrawImageRect(G, small.get(), t.X, t.Y, t.Width, t.Height);
        }
    }
    ARGB fc = OpaqueArgb(Font()->Color());
    GpPen* pen = nullptr;
    GpSolidFill* brush = nullptr;
    GdipCreatePen1(fc, 1, UnitPixel, &pen);
    GdipCreateSolidFill(fc, &brush);
    GdipTranslateWorldTransform(G, Rect.X, Rect.Y, MatrixOrderPrepend);
    GdipDrawPath(G, pen, path.P);
    GdipFillPath(G, brush, path.P);
    GdipTranslateWorldTransform(G, -Rect.X, -Rect.Y, MatrixOrderPrepend);
    GdipDeletePen(pen);
    GdipDeleteBrush(brush);
}

} // namespace dvd
