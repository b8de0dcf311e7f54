#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "CairoTarget.h"
#include "rtl/SysUtils.h"

namespace {
std::recursive_mutex gLock;

PangoFontMap* FontMap() {
    static PangoFontMap* map = pango_cairo_font_map_new();
    return map;
}

bool FamilyInstalled(const std::string& name) {
    PangoFontFamily** families = nullptr;
    int n = 0;
    pango_font_map_list_families(FontMap(), &families, &n);
    bool found = false;
    for (int i = 0; i < n && !found; ++i)
        found = SameText(pango_font_family_get_name(families[i]), name);
    g_free(families);
    return found;
}

double EmPixels(const GpFont* f) {
    switch (f->Unit) {
    case UnitPoint:
        return f->EmSize * 96.0 / 72.0;
    case UnitInch:
        return f->EmSize * 96.0;
    case UnitMillimeter:
        return f->EmSize * 96.0 / 25.4;
    case UnitDocument:
        return f->EmSize * 96.0 / 300.0;
    default:
        return f->EmSize;
    }
}

PangoFontDescription* Describe(const std::string& family, int style, double px) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, family.c_str());
    pango_font_description_set_weight(d, (style & FontStyleBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, (style & FontStyleItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(d, std::max(1.0, px) * PANGO_SCALE);
    return d;
}

std::string Slice(const char* text, int len) {
    return !text ? std::string() : len < 0 ? std::string(text) : std::string(text, len);
}

// A layout of the text for a layout rectangle and format; prefix "&" handled per format.
PangoLayout* MakeLayout(PangoContext* ctx, const std::string& text, const std::string& family, int style,
                        double px, const GpRectF* rect, const GpStringFormat* fmt) {
    PangoLayout* l = pango_layout_new(ctx);
    PangoFontDescription* d = Describe(family, style, px);
    pango_layout_set_font_description(l, d);
    pango_font_description_free(d);
    std::string s = text;
    int ub = -1;
    if (fmt && fmt->Prefix != HotkeyPrefixNone) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '&' && i + 1 < s.size()) {
                ++i;
                if (s[i] != '&' && fmt->Prefix == HotkeyPrefixShow) ub = static_cast<int>(out.size());
            }
            out += s[i];
        }
        s = out;
    }
    pango_layout_set_text(l, s.data(), static_cast<int>(s.size()));
    PangoAttrList* attrs = pango_attr_list_new();
    if (style & FontStyleUnderline)
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (style & FontStyleStrikeout) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    if (ub >= 0) {
        PangoAttribute* a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        a->start_index = ub;
        a->end_index = ub + 1;
        pango_attr_list_insert(attrs, a);
    }
    pango_layout_set_attributes(l, attrs);
    pango_attr_list_unref(attrs);
    bool noWrap = fmt && (fmt->Flags & StringFormatFlagsNoWrap);
    if (rect && rect->Width > 0) {
        pango_layout_set_width(l, static_cast<int>(rect->Width * PANGO_SCALE));
        pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
        if (noWrap) pango_layout_set_height(l, 0);
        if (fmt && fmt->Trimming >= StringTrimmingEllipsisCharacter)
            pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_END);
        if (noWrap && !(fmt && fmt->Trimming >= StringTrimmingEllipsisCharacter))
            pango_layout_set_width(l, -1);
    }
    StringAlignment al = fmt ? fmt->Align : StringAlignmentNear;
    pango_layout_set_alignment(l, al == StringAlignmentCenter ? PANGO_ALIGN_CENTER
                                  : al == StringAlignmentFar  ? PANGO_ALIGN_RIGHT
                                                              : PANGO_ALIGN_LEFT);
    if (fmt && (fmt->Flags & StringFormatFlagsDirectionRightToLeft)) pango_layout_set_auto_dir(l, FALSE);
    return l;
}

// Top-left of the layout inside the rectangle.
void Place(PangoLayout* l, const GpRectF* rect, const GpStringFormat* fmt, double& x, double& y) {
    PangoRectangle logical;
    pango_layout_get_pixel_extents(l, nullptr, &logical);
    x = rect ? rect->X : 0;
    y = rect ? rect->Y : 0;
    if (!rect) return;
    if (pango_layout_get_width(l) < 0 && rect->Width > 0) {
        StringAlignment al = fmt ? fmt->Align : StringAlignmentNear;
        if (al == StringAlignmentCenter)
            x += (rect->Width - logical.width) / 2;
        else if (al == StringAlignmentFar)
            x += rect->Width - logical.width;
    }
    StringAlignment la = fmt ? fmt->LineAlign : StringAlignmentNear;
    if (rect->Height > 0) {
        if (la == StringAlignmentCenter)
            y += (rect->Height - logical.height) / 2;
        else if (la == StringAlignmentFar)
            y += rect->Height - logical.height;
    }
}

PangoContext* MeasureContext() {
    static PangoContext* ctx = [] {
        PangoContext* c = pango_font_map_create_context(FontMap());
        pango_cairo_context_set_resolution(c, 96);
        return c;
    }();
    return ctx;
}
} // namespace

GpStatus GdipCreateFontFamilyFromName(const char* name, GpFontCollection*, GpFontFamily** family) {
    if (!name || !family) return InvalidParameter;
    std::lock_guard g(gLock);
    *family = nullptr;
    if (!FamilyInstalled(name)) return FontFamilyNotFound;
    *family = new GpFontFamily{name};
    return Ok;
}

GpStatus GdipGetGenericFontFamilySansSerif(GpFontFamily** f) {
    if (!f) return InvalidParameter;
    *f = new GpFontFamily{"Sans"};
    return Ok;
}
GpStatus GdipGetGenericFontFamilySerif(GpFontFamily** f) {
    if (!f) return InvalidParameter;
    *f = new GpFontFamily{"Serif"};
    return Ok;
}
GpStatus GdipGetGenericFontFamilyMonospace(GpFontFamily** f) {
    if (!f) return InvalidParameter;
    *f = new GpFontFamily{"Monospace"};
    return Ok;
}
GpStatus GdipDeleteFontFamily(GpFontFamily* f) {
    if (!f) return InvalidParameter;
    delete f;
    return Ok;
}
GpStatus GdipGetFamilyName(const GpFontFamily* f, char* name, int size, uint16_t) {
    if (!f || !name || size <= 0) return InvalidParameter;
    std::string n = f->Name.substr(0, size - 1);
    std::memcpy(name, n.c_str(), n.size() + 1);
    return Ok;
}
GpStatus GdipCreateFont(const GpFontFamily* family, float emSize, int style, GpUnit unit, GpFont** font) {
    if (!family || !font || !(emSize > 0)) return InvalidParameter;
    *font = new GpFont{family->Name, emSize, style & 15, unit};
    return Ok;
}
GpStatus GdipDeleteFont(GpFont* f) {
    if (!f) return InvalidParameter;
    delete f;
    return Ok;
}
GpStatus GdipGetFontSize(GpFont* f, float* size) {
    if (!f || !size) return InvalidParameter;
    *size = f->EmSize;
    return Ok;
}
GpStatus GdipGetFontStyle(GpFont* f, int* style) {
    if (!f || !style) return InvalidParameter;
    *style = f->Style;
    return Ok;
}
GpStatus GdipGetFamily(GpFont* f, GpFontFamily** family) {
    if (!f || !family) return InvalidParameter;
    *family = new GpFontFamily{f->Family};
    return Ok;
}

GpStatus GdipCreateStringFormat(int32_t flags, uint16_t, GpStringFormat** f) {
    if (!f) return InvalidParameter;
    *f = new GpStringFormat;
    (*f)->Flags = flags;
    return Ok;
}
GpStatus GdipStringFormatGetGenericDefault(GpStringFormat** f) {
    return GdipCreateStringFormat(0, 0, f);
}
GpStatus GdipStringFormatGetGenericTypographic(GpStringFormat** f) {
    GpStatus s = GdipCreateStringFormat(StringFormatFlagsNoClip | StringFormatFlagsLineLimit, 0, f);
    if (s == Ok) (*f)->Trimming = StringTrimmingNone;
    return s;
}
GpStatus GdipDeleteStringFormat(GpStringFormat* f) {
    if (!f) return InvalidParameter;
    delete f;
    return Ok;
}
GpStatus GdipSetStringFormatAlign(GpStringFormat* f, StringAlignment a) {
    if (!f) return InvalidParameter;
    f->Align = a;
    return Ok;
}
GpStatus GdipSetStringFormatLineAlign(GpStringFormat* f, StringAlignment a) {
    if (!f) return InvalidParameter;
    f->LineAlign = a;
    return Ok;
}
GpStatus GdipSetStringFormatFlags(GpStringFormat* f, int32_t flags) {
    if (!f) return InvalidParameter;
    f->Flags = flags;
    return Ok;
}
GpStatus GdipSetStringFormatTrimming(GpStringFormat* f, StringTrimming t) {
    if (!f) return InvalidParameter;
    f->Trimming = t;
    return Ok;
}
GpStatus GdipSetStringFormatHotkeyPrefix(GpStringFormat* f, int p) {
    if (!f) return InvalidParameter;
    f->Prefix = static_cast<HotkeyPrefix>(p);
    return Ok;
}

GpStatus GdipMeasureString(GpGraphics* g, const char* text, int len, const GpFont* font,
                           const GpRectF* layout, const GpStringFormat* format, GpRectF* bounds, int* fitted,
                           int* lines) {
    if (!g || !font || !bounds) return InvalidParameter;
    std::lock_guard lk(gLock);
    std::string s = Slice(text, len);
    PangoLayout* l =
        MakeLayout(MeasureContext(), s, font->Family, font->Style, EmPixels(font), layout, format);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(l, nullptr, &logical);
    double x, y;
    Place(l, layout, format, x, y);
    *bounds = {static_cast<float>(x + logical.x), static_cast<float>(y), static_cast<float>(logical.width),
               static_cast<float>(logical.height)};
    if (fitted) *fitted = static_cast<int>(s.size());
    if (lines) *lines = pango_layout_get_line_count(l);
    g_object_unref(l);
    return Ok;
}

GpStatus GdipDrawString(GpGraphics* g, const char* text, int len, const GpFont* font, const GpRectF* layout,
                        const GpStringFormat* format, const GpBrush* brush) {
    if (!g || !font || !brush) return InvalidParameter;
    std::lock_guard lk(gLock);
    std::string s = Slice(text, len);
    if (s.empty()) return Ok;
    PangoLayout* probe =
        MakeLayout(MeasureContext(), s, font->Family, font->Style, EmPixels(font), layout, format);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(probe, nullptr, &logical);
    double x, y;
    Place(probe, layout, format, x, y);
    g_object_unref(probe);
    double bw = std::max<double>(logical.x + logical.width, layout ? layout->Width : 0);
    double bh = std::max<double>(logical.height, layout ? layout->Height : 0);
    double box[4];
    WorldBox(g, std::min<double>(x, layout ? layout->X : x), std::min<double>(y, layout ? layout->Y : y),
             bw + 4, bh + 4, 2, box);
    TCairoTarget t(g, box[0], box[1], box[2], box[3]);
    if (!t.Valid()) return Ok;
    cairo_t* cr = t.Cr();
    t.ApplyWorld();
    if (layout && layout->Width > 0 && layout->Height > 0 &&
        !(format && (format->Flags & StringFormatFlagsNoClip))) {
        cairo_rectangle(cr, layout->X, layout->Y, layout->Width, layout->Height);
        cairo_clip(cr);
    }
    cairo_font_options_t* fo = cairo_font_options_create();
    TextRenderingHint hint = g->State.TextHint;
    cairo_font_options_set_antialias(fo, hint == TextRenderingHintSingleBitPerPixel ||
                                                 hint == TextRenderingHintSingleBitPerPixelGridFit
                                             ? CAIRO_ANTIALIAS_NONE
                                             : CAIRO_ANTIALIAS_GRAY);
    PangoContext* ctx = pango_cairo_create_context(cr);
    pango_cairo_context_set_font_options(ctx, fo);
    cairo_font_options_destroy(fo);
    PangoLayout* l = MakeLayout(ctx, s, font->Family, font->Style, EmPixels(font), layout, format);
    cairo_move_to(cr, x, y);
    SetColor(cr, brush->Color);
    pango_cairo_show_layout(cr, l);
    g_object_unref(l);
    g_object_unref(ctx);
    return Ok;
}

GpStatus GdipAddPathString(GpPath* path, const char* text, int len, const GpFontFamily* family, int style,
                           float emSize, const GpRectF* layout, const GpStringFormat* format) {
    if (!path || !family || !(emSize > 0)) return InvalidParameter;
    std::lock_guard lk(gLock);
    std::string s = Slice(text, len);
    // An unbounded surface: glyphs that lie outside a bounded one are left out of the path.
    cairo_surface_t* scratch = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
    cairo_t* cr = cairo_create(scratch);
    PangoContext* ctx = pango_cairo_create_context(cr);
    PangoLayout* l = MakeLayout(ctx, s, family->Name, style, emSize, layout, format);
    double x, y;
    Place(l, layout, format, x, y);
    cairo_move_to(cr, x, y);
    pango_cairo_layout_path(cr, l);
    cairo_path_t* p = cairo_copy_path(cr);
    for (int i = 0; i < p->num_data; i += p->data[i].header.length) {
        const cairo_path_data_t* d = &p->data[i];
        switch (d->header.type) {
        case CAIRO_PATH_MOVE_TO:
            path->Ops.push_back({TPathOp::Move, {d[1].point.x, d[1].point.y}});
            break;
        case CAIRO_PATH_LINE_TO:
            path->Ops.push_back({TPathOp::Line, {d[1].point.x, d[1].point.y}});
            break;
        case CAIRO_PATH_CURVE_TO:
            path->Ops.push_back(
                {TPathOp::Curve,
                 {d[1].point.x, d[1].point.y, d[2].point.x, d[2].point.y, d[3].point.x, d[3].point.y}});
            break;
        case CAIRO_PATH_CLOSE_PATH:
            path->Ops.push_back({TPathOp::Close, {}});
            break;
        }
    }
    path->Fill = FillModeWinding;
    cairo_path_destroy(p);
    g_object_unref(l);
    g_object_unref(ctx);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return Ok;
}
