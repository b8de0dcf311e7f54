#pragma once
// Anti-aliased drawing on images and device contexts through Cairo: transforms, containers,
// clipping, pens, solid brushes, shapes, paths, images with colour matrices and text.
#include <optional>
#include <string>
#include <vector>

#include "Image.h"

struct GpMatrix {
    double M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;
};

struct GpPen {
    ARGB Color = 0xFF000000;
    float Width = 1;
    DashStyle Dash = DashStyleSolid;
};

struct GpBrush {
    ARGB Color = 0xFF000000;
};

struct GpImageAttributes {
    bool HasMatrix = false;
    ColorMatrix Matrix;
    bool HasKey = false;
    ARGB KeyLow = 0, KeyHigh = 0;
};

struct GpFontFamily {
    std::string Name;
};

struct GpFont {
    std::string Family;
    float EmSize = 8;
    int Style = FontStyleRegular;
    GpUnit Unit = UnitPixel;
};

struct GpStringFormat {
    int32_t Flags = 0;
    StringAlignment Align = StringAlignmentNear;
    StringAlignment LineAlign = StringAlignmentNear;
    StringTrimming Trimming = StringTrimmingCharacter;
    HotkeyPrefix Prefix = HotkeyPrefixNone;
};

struct TPathOp {
    enum Kind { Move, Line, Curve, Close } Op;
    double P[6];
};
struct GpPath {
    FillMode Fill = FillModeAlternate;
    std::vector<TPathOp> Ops;
};

struct TGraphicsState {
    GpMatrix World;
    std::optional<GpRectF> Clip; // device space
    InterpolationMode Interpolation = InterpolationModeBilinear;
    SmoothingMode Smoothing = SmoothingModeNone;
    PixelOffsetMode PixelOffset = PixelOffsetModeNone;
    TextRenderingHint TextHint = TextRenderingHintSystemDefault;
    CompositingMode Compositing = CompositingModeSourceOver;
    GpUnit PageUnit = UnitDisplay;
    float PageScale = 1;
};

struct GpGraphics {
    GpImage* Image = nullptr; // target image, not owned
    HDC DC = nullptr;         // or target context, not owned
    TGraphicsState State;
    std::vector<std::pair<uint32_t, TGraphicsState>> Saved;
    uint32_t NextId = 1;
    HDC OutDC = nullptr; // handed out by GdipGetDC on an image
    HBITMAP OutBitmap = nullptr;
    HGDIOBJ OutOld = nullptr;
};

GpStatus GdipCreateFromHDC(HDC dc, GpGraphics** g);
GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** g);
GpStatus GdipDeleteGraphics(GpGraphics* g);
GpStatus GdipGetDC(GpGraphics* g, HDC* dc);
GpStatus GdipReleaseDC(GpGraphics* g, HDC dc);
GpStatus GdipGraphicsClear(GpGraphics* g, ARGB color);
GpStatus GdipFlush(GpGraphics* g, int intention);

GpStatus GdipSetInterpolationMode(GpGraphics* g, InterpolationMode m);
GpStatus GdipGetInterpolationMode(GpGraphics* g, InterpolationMode* m);
GpStatus GdipSetSmoothingMode(GpGraphics* g, SmoothingMode m);
GpStatus GdipGetSmoothingMode(GpGraphics* g, SmoothingMode* m);
GpStatus GdipSetPixelOffsetMode(GpGraphics* g, PixelOffsetMode m);
GpStatus GdipSetTextRenderingHint(GpGraphics* g, TextRenderingHint h);
GpStatus GdipSetCompositingMode(GpGraphics* g, CompositingMode m);
GpStatus GdipSetCompositingQuality(GpGraphics* g, int q);
GpStatus GdipSetPageUnit(GpGraphics* g, GpUnit unit);
GpStatus GdipSetPageScale(GpGraphics* g, float scale);

GpStatus GdipSetWorldTransform(GpGraphics* g, const GpMatrix* m);
GpStatus GdipGetWorldTransform(GpGraphics* g, GpMatrix* m);
GpStatus GdipResetWorldTransform(GpGraphics* g);
GpStatus GdipTranslateWorldTransform(GpGraphics* g, float dx, float dy, GpMatrixOrder order);
GpStatus GdipScaleWorldTransform(GpGraphics* g, float sx, float sy, GpMatrixOrder order);
GpStatus GdipRotateWorldTransform(GpGraphics* g, float angle, GpMatrixOrder order);
GpStatus GdipMultiplyWorldTransform(GpGraphics* g, const GpMatrix* m, GpMatrixOrder order);
GpStatus GdipCreateMatrix2(float m11, float m12, float m21, float m22, float dx, float dy, GpMatrix** m);
GpStatus GdipDeleteMatrix(GpMatrix* m);
GpStatus GdipTransformPoints(GpGraphics* g, int destSpace, int srcSpace, GpPointF* pts, int count);

GpStatus GdipSaveGraphics(GpGraphics* g, GraphicsState* state);
GpStatus GdipRestoreGraphics(GpGraphics* g, GraphicsState state);
GpStatus GdipBeginContainer2(GpGraphics* g, GraphicsContainer* state);
GpStatus GdipEndContainer(GpGraphics* g, GraphicsContainer state);

GpStatus GdipSetClipRect(GpGraphics* g, float x, float y, float w, float h, CombineMode mode);
GpStatus GdipSetClipRectI(GpGraphics* g, int x, int y, int w, int h, CombineMode mode);
GpStatus GdipResetClip(GpGraphics* g);
GpStatus GdipGetClipBounds(GpGraphics* g, GpRectF* rect);
GpStatus GdipIsVisiblePoint(GpGraphics* g, float x, float y, BOOL* result);
GpStatus GdipIsVisibleRect(GpGraphics* g, float x, float y, float w, float h, BOOL* result);
GpStatus GdipIsClipEmpty(GpGraphics* g, BOOL* result);

GpStatus GdipCreatePen1(ARGB color, float width, GpUnit unit, GpPen** pen);
GpStatus GdipDeletePen(GpPen* pen);
GpStatus GdipSetPenDashStyle(GpPen* pen, DashStyle style);
GpStatus GdipSetPenColor(GpPen* pen, ARGB color);
GpStatus GdipSetPenWidth(GpPen* pen, float width);
GpStatus GdipCreateSolidFill(ARGB color, GpSolidFill** brush);
GpStatus GdipSetSolidFillColor(GpSolidFill* brush, ARGB color);
GpStatus GdipGetSolidFillColor(GpSolidFill* brush, ARGB* color);
GpStatus GdipDeleteBrush(GpBrush* brush);

GpStatus GdipDrawLine(GpGraphics* g, GpPen* pen, float x1, float y1, float x2, float y2);
GpStatus GdipDrawLineI(GpGraphics* g, GpPen* pen, int x1, int y1, int x2, int y2);
GpStatus GdipDrawRectangle(GpGraphics* g, GpPen* pen, float x, float y, float w, float h);
GpStatus GdipDrawRectangleI(GpGraphics* g, GpPen* pen, int x, int y, int w, int h);
GpStatus GdipFillRectangle(GpGraphics* g, GpBrush* brush, float x, float y, float w, float h);
GpStatus GdipFillRectangleI(GpGraphics* g, GpBrush* brush, int x, int y, int w, int h);
GpStatus GdipDrawEllipse(GpGraphics* g, GpPen* pen, float x, float y, float w, float h);
GpStatus GdipDrawEllipseI(GpGraphics* g, GpPen* pen, int x, int y, int w, int h);
GpStatus GdipFillEllipse(GpGraphics* g, GpBrush* brush, float x, float y, float w, float h);
GpStatus GdipFillEllipseI(GpGraphics* g, GpBrush* brush, int x, int y, int w, int h);
GpStatus GdipDrawPath(GpGraphics* g, GpPen* pen, GpPath* path);
GpStatus GdipFillPath(GpGraphics* g, GpBrush* brush, GpPath* path);

GpStatus GdipCreateImageAttributes(GpImageAttributes** attr);
GpStatus GdipDisposeImageAttributes(GpImageAttributes* attr);
GpStatus GdipSetImageAttributesColorMatrix(GpImageAttributes* attr, ColorAdjustType type, BOOL enable,
                                           const ColorMatrix* matrix, const ColorMatrix* grey,
                                           ColorMatrixFlags flags);
GpStatus GdipSetImageAttributesColorKeys(GpImageAttributes* attr, ColorAdjustType type, BOOL enable, ARGB low,
                                         ARGB high);
GpStatus GdipDrawImage(GpGraphics* g, GpImage* image, float x, float y);
GpStatus GdipDrawImageI(GpGraphics* g, GpImage* image, int x, int y);
GpStatus GdipDrawImageRect(GpGraphics* g, GpImage* image, float x, float y, float w, float h);
GpStatus GdipDrawImageRectI(GpGraphics* g, GpImage* image, int x, int y, int w, int h);
GpStatus GdipDrawImageRectRect(GpGraphics* g, GpImage* image, float dx, float dy, float dw, float dh,
                               float sx, float sy, float sw, float sh, GpUnit unit,
                               const GpImageAttributes* attr, DrawImageAbort cb, void* data);
GpStatus GdipDrawImageRectRectI(GpGraphics* g, GpImage* image, int dx, int dy, int dw, int dh, int sx, int sy,
                                int sw, int sh, GpUnit unit, const GpImageAttributes* attr, DrawImageAbort cb,
                                void* data);

// Paths.
GpStatus GdipCreatePath(FillMode mode, GpPath** path);
GpStatus GdipDeletePath(GpPath* path);
GpStatus GdipAddPathRectangle(GpPath* path, float x, float y, float w, float h);
GpStatus GdipAddPathEllipse(GpPath* path, float x, float y, float w, float h);
GpStatus GdipAddPathLine(GpPath* path, float x1, float y1, float x2, float y2);
GpStatus GdipClosePathFigure(GpPath* path);
GpStatus GdipGetPathWorldBounds(GpPath* path, GpRectF* bounds, const GpMatrix* m, const GpPen* pen);
GpStatus GdipGetPointCount(GpPath* path, int* count);

// Fonts and text (GdiPlusText.cpp).
GpStatus GdipCreateFontFamilyFromName(const char* name, GpFontCollection* collection, GpFontFamily** family);
GpStatus GdipGetGenericFontFamilySansSerif(GpFontFamily** family);
GpStatus GdipGetGenericFontFamilySerif(GpFontFamily** family);
GpStatus GdipGetGenericFontFamilyMonospace(GpFontFamily** family);
GpStatus GdipDeleteFontFamily(GpFontFamily* family);
GpStatus GdipGetFamilyName(const GpFontFamily* family, char* name, int size, uint16_t language);
GpStatus GdipCreateFont(const GpFontFamily* family, float emSize, int style, GpUnit unit, GpFont** font);
GpStatus GdipDeleteFont(GpFont* font);
GpStatus GdipGetFontSize(GpFont* font, float* size);
GpStatus GdipGetFontStyle(GpFont* font, int* style);
GpStatus GdipGetFamily(GpFont* font, GpFontFamily** family);
GpStatus GdipCreateStringFormat(int32_t flags, uint16_t language, GpStringFormat** format);
GpStatus GdipStringFormatGetGenericDefault(GpStringFormat** format);
GpStatus GdipStringFormatGetGenericTypographic(GpStringFormat** format);
GpStatus GdipDeleteStringFormat(GpStringFormat* format);
GpStatus GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align);
GpStatus GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align);
GpStatus GdipSetStringFormatFlags(GpStringFormat* format, int32_t flags);
GpStatus GdipSetStringFormatTrimming(GpStringFormat* format, StringTrimming trimming);
GpStatus GdipSetStringFormatHotkeyPrefix(GpStringFormat* format, int prefix);
GpStatus GdipMeasureString(GpGraphics* g, const char* text, int len, const GpFont* font,
                           const GpRectF* layout, const GpStringFormat* format, GpRectF* bounds, int* fitted,
                           int* lines);
GpStatus GdipDrawString(GpGraphics* g, const char* text, int len, const GpFont* font, const GpRectF* layout,
                        const GpStringFormat* format, const GpBrush* brush);
GpStatus GdipAddPathString(GpPath* path, const char* text, int len, const GpFontFamily* family, int style,
                           float emSize, const GpRectF* layout, const GpStringFormat* format);
