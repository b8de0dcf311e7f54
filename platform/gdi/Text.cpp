#include "Text.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "Paint.h"
#include "TextPrepare.h"
#include "rtl/MathUtils.h"

namespace {
std::recursive_mutex gTextLock;

struct TFontInfo {
    PangoFontDescription* Desc = nullptr;
    TEXTMETRIC Tm;
    double Em = 0;
    bool Underline = false, StrikeOut = false;
    int Escapement = 0;
    bool Mono = false; // no anti-aliasing asked
};

PangoContext* Context() {
    static PangoContext* ctx = [] {
        PangoFontMap* map = pango_cairo_font_map_new();
        PangoContext* c = pango_font_map_create_context(map);
        pango_cairo_context_set_resolution(c, 96);
        return c;
    }();
    return ctx;
}

// What Pango measures of a font, kept by what the font is made from: every label makes a font
// of its own, and measuring one lays out sample text.
struct TMetricsKey {
    std::string Face;
    int Weight = 0;
    bool Italic = false;
    LONG Height = 0;
    auto operator<=>(const TMetricsKey&) const = default;
};
struct TMetrics {
    double Em = 0, Asc = 0, Desc = 0, CharWidth = 0;
};

// Under gTextLock, as every caller of Info is.
std::map<TMetricsKey, TMetrics>& MetricsCache() {
    static auto* cache = new std::map<TMetricsKey, TMetrics>;
    return *cache;
}

TMetrics Measure(PangoFontDescription* d, LONG lfHeight) {
    TMetrics r;
    r.Em = lfHeight < 0 ? -lfHeight : lfHeight > 0 ? lfHeight : 12;
    pango_font_description_set_absolute_size(d, r.Em * PANGO_SCALE);
    PangoFontMetrics* m = pango_context_get_metrics(Context(), d, nullptr);
    r.Asc = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
    r.Desc = pango_font_metrics_get_descent(m) / double(PANGO_SCALE);
    if (lfHeight > 0 && r.Asc + r.Desc > 0) { // a positive height is the cell height
        r.Em = r.Em * r.Em / (r.Asc + r.Desc);
        pango_font_description_set_absolute_size(d, r.Em * PANGO_SCALE);
        pango_font_metrics_unref(m);
        m = pango_context_get_metrics(Context(), d, nullptr);
        r.Asc = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
        r.Desc = pango_font_metrics_get_descent(m) / double(PANGO_SCALE);
    }
    r.CharWidth = pango_font_metrics_get_approximate_char_width(m) / double(PANGO_SCALE);
    pango_font_metrics_unref(m);
    return r;
}

TFontInfo* Info(HFONT f) {
    if (!f) f = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    if (f->FDescription) return static_cast<TFontInfo*>(f->FDescription);
    auto* info = new TFontInfo;
    const LOGFONT& lf = f->FLog;
    PangoFontDescription* d = pango_font_description_new();
    const TMetricsKey key{lf.lfFaceName[0] ? lf.lfFaceName : "Sans",
                          lf.lfWeight > 0 ? std::clamp<int>(lf.lfWeight, 100, 1000) : 400, lf.lfItalic != 0,
                          lf.lfHeight};
    pango_font_description_set_family(d, key.Face.c_str());
    pango_font_description_set_weight(d, static_cast<PangoWeight>(key.Weight));
    pango_font_description_set_style(d, lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    auto known = MetricsCache().find(key);
    if (known == MetricsCache().end()) known = MetricsCache().emplace(key, Measure(d, lf.lfHeight)).first;
    const TMetrics& m = known->second;
    const double em = m.Em, asc = m.Asc, desc = m.Desc;
    pango_font_description_set_absolute_size(d, em * PANGO_SCALE);
    info->Desc = d;
    info->Em = em;
    TEXTMETRIC& tm = info->Tm;
    tm.tmAscent = static_cast<int>(std::ceil(asc));
    tm.tmDescent = static_cast<int>(std::ceil(desc));
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - static_cast<int>(std::lround(em)));
    tm.tmAveCharWidth = std::max(1, static_cast<int>(std::lround(m.CharWidth)));
    tm.tmMaxCharWidth = tm.tmAveCharWidth * 2;
    tm.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm.tmItalic = lf.lfItalic;
    tm.tmUnderlined = lf.lfUnderline;
    tm.tmStruckOut = lf.lfStrikeOut;
    tm.tmCharSet = lf.lfCharSet;
    info->Underline = lf.lfUnderline;
    info->StrikeOut = lf.lfStrikeOut;
    info->Escapement = ((lf.lfEscapement % 3600) + 3600) % 3600;
    info->Mono = lf.lfQuality == NONANTIALIASED_QUALITY;
    f->FDescription = info;
    return info;
}

} // namespace

void PrepareText() {
    Context();
    // The first font found and measured takes its time: done beside the first start-up steps,
    // with the font every window's text starts from.
    std::thread([] {
        std::lock_guard g(gTextLock);
        Info(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    }).detach();
}

namespace {

struct TLayout {
    PangoLayout* L = nullptr;
    explicit TLayout(TFontInfo* fi) {
        L = pango_layout_new(Context());
        pango_layout_set_font_description(L, fi->Desc);
    }
    ~TLayout() { g_object_unref(L); }
    void SetText(const std::string& s, TFontInfo* fi, int underlineByte = -1, int underlineLen = 0) {
        pango_layout_set_text(L, s.data(), static_cast<int>(s.size()));
        PangoAttrList* attrs = pango_attr_list_new();
        if (fi->Underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (fi->StrikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
        if (underlineByte >= 0) {
            PangoAttribute* a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
            a->start_index = static_cast<guint>(underlineByte);
            a->end_index = static_cast<guint>(underlineByte + underlineLen);
            pango_attr_list_insert(attrs, a);
        }
        pango_layout_set_attributes(L, attrs);
        pango_attr_list_unref(attrs);
    }
    SIZE Extent() const {
        PangoRectangle logical;
        pango_layout_get_pixel_extents(L, nullptr, &logical);
        return {logical.x + logical.width, logical.height};
    }
};

std::string Slice(const char* text, int len) {
    if (!text) return {};
    if (len < 0) return std::string(text);
    return std::string(text, static_cast<size_t>(len));
}

// Renders the layout as coverage and composites it at target (tx, ty) in the text colour,
// rotated by the font's escapement, clipped to clip (target coordinates) when given.
void Composite(HDC dc, TLayout& lay, TFontInfo* fi, double tx, double ty, int w, int h, const RECT* clip) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, fi->Mono ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_SLIGHT);
    pango_cairo_context_set_font_options(Context(), fo);
    pango_layout_context_changed(lay.L);
    cairo_font_options_destroy(fo);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    pango_cairo_show_layout(cr, lay.L);
    cairo_surface_flush(s);
    const uint8_t* mask = cairo_image_surface_get_data(s);
    int mstride = cairo_image_surface_get_stride(s);
    TPainter p(dc);
    if (p.Valid()) {
        uint32_t color = ColorToPixel(dc->FState.TextColor);
        int x0 = static_cast<int>(std::lround(tx)), y0 = static_cast<int>(std::lround(ty));
        int esc = fi->Escapement;
        // Escapement turns counter-clockwise; the mask is turned back by as much clockwise.
        TRotateFlip turn = esc == 900    ? TRotateFlip::Rotate270
                           : esc == 1800 ? TRotateFlip::Rotate180
                           : esc == 2700 ? TRotateFlip::Rotate90
                                         : TRotateFlip::None;
        // Target extent of the (possibly rotated) mask.
        int tw = (esc == 900 || esc == 2700) ? h : w, th = (esc == 900 || esc == 2700) ? w : h;
        int bx = x0, by = y0;
        if (esc == 900)
            by = y0 - w;
        else if (esc == 1800)
            bx = x0 - w, by = y0 - h;
        else if (esc == 2700)
            bx = x0 - h;
        for (int j = 0; j < th; ++j) {
            int py = by + j;
            int a0 = bx, a1 = bx + tw;
            if (clip) {
                if (py < clip->Top || py >= clip->Bottom) continue;
                a0 = std::max(a0, clip->Left);
                a1 = std::min(a1, clip->Right);
            }
            p.ForClipped(py, a0, a1, [&](int a, int e) {
                uint32_t* row = p.Target().Row(py);
                for (int px = a; px < e; ++px) {
                    int mx, my;
                    RotateFlipSource(turn, px - bx, j, w, h, mx, my);
                    uint32_t cov = mask[my * mstride + mx];
                    if (!cov) continue;
                    uint32_t d = row[px];
                    if (cov == 255) {
                        row[px] = (d & 0xFF000000) | color;
                        continue;
                    }
                    uint32_t out = d & 0xFF000000;
                    for (int c = 0; c < 24; c += 8)
                        out |= ((((color >> c) & 0xFF) * cov + ((d >> c) & 0xFF) * (255 - cov) + 127) / 255)
                               << c;
                    row[px] = out;
                }
            });
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

void FillBk(HDC dc, double tx, double ty, int w, int h, TFontInfo* fi, const RECT* clip) {
    TPainter p(dc);
    if (!p.Valid()) return;
    int x0 = static_cast<int>(std::lround(tx)), y0 = static_cast<int>(std::lround(ty));
    bool turned = fi->Escapement == 900 || fi->Escapement == 2700;
    int tw = turned ? h : w, th = turned ? w : h;
    if (fi->Escapement == 900) y0 -= w;
    if (fi->Escapement == 2700) x0 -= h;
    uint32_t bk = ColorToPixel(dc->FState.BkColor);
    for (int y = y0; y < y0 + th; ++y) {
        int a = x0, e = x0 + tw;
        if (clip) {
            if (y < clip->Top || y >= clip->Bottom) continue;
            a = std::max(a, clip->Left), e = std::min(e, clip->Right);
        }
        p.Span(y, a, e, bk, TUseRop::No);
    }
}

// Removes "&" prefixes: "&&" stays one "&"; the byte index of the underlined character is returned.
std::string StripPrefix(const std::string& s, int& underlineByte, int& underlineLen) {
    std::string out;
    underlineByte = -1;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != '&') {
                underlineByte = static_cast<int>(out.size());
                size_t n = 1;
                unsigned char c = static_cast<unsigned char>(s[i]);
                if (c >= 0xF0)
                    n = 4;
                else if (c >= 0xE0)
                    n = 3;
                else if (c >= 0xC0)
                    n = 2;
                underlineLen = static_cast<int>(std::min(n, s.size() - i));
            }
        } else if (s[i] == '&') {
            continue; // a trailing "&" shows nothing
        }
        out += s[i];
    }
    return out;
}
} // namespace

TGdiFont::~TGdiFont() {
    if (auto* info = static_cast<TFontInfo*>(FDescription)) {
        std::lock_guard g(gTextLock);
        pango_font_description_free(info->Desc);
        delete info;
    }
}

BOOL GetFontMetrics(HFONT font, TEXTMETRIC* tm) {
    if (!tm || (font && !GdiCast<TGdiFont>(font, OBJ_FONT))) return FALSE;
    std::lock_guard g(gTextLock);
    *tm = Info(font)->Tm;
    return TRUE;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm) {
    if (!GdiIsValidDC(dc) || !tm) return FALSE;
    return GetFontMetrics(dc->FState.Font, tm);
}

int GetTextFace(HDC dc, int count, char* face) {
    if (!GdiIsValidDC(dc) || !dc->FState.Font) return 0;
    const char* name = dc->FState.Font->FLog.lfFaceName;
    int n = static_cast<int>(std::strlen(name));
    if (!face) return n + 1;
    if (count <= 0) return 0;
    int k = std::min(n, count - 1);
    std::memcpy(face, name, k);
    face[k] = 0;
    return k;
}

BOOL GetTextExtentPoint32(HDC dc, const char* text, int len, SIZE* size) {
    if (!GdiIsValidDC(dc) || !size) return FALSE;
    std::lock_guard g(gTextLock);
    TFontInfo* fi = Info(dc->FState.Font);
    std::string s = Slice(text, len);
    if (s.empty()) {
        *size = {0, fi->Tm.tmHeight};
        return TRUE;
    }
    TLayout lay(fi);
    lay.SetText(s, fi);
    SIZE e = lay.Extent();
    *size = {e.cx, fi->Tm.tmHeight};
    return TRUE;
}

BOOL GetTextExtentExPoint(HDC dc, const char* text, int len, int maxExtent, int* fit, int* dx, SIZE* size) {
    if (!GdiIsValidDC(dc)) return FALSE;
    std::lock_guard g(gTextLock);
    TFontInfo* fi = Info(dc->FState.Font);
    std::string s = Slice(text, len);
    TLayout lay(fi);
    lay.SetText(s, fi);
    int n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        PangoRectangle pos;
        pango_layout_index_to_pos(lay.L, static_cast<int>(i), &pos);
        int right = PANGO_PIXELS(pos.x + pos.width);
        if (dx) dx[i] = right;
        if (maxExtent < 0 || right <= maxExtent) n = static_cast<int>(i) + 1;
    }
    if (fit) *fit = n;
    if (size) {
        SIZE e = lay.Extent();
        *size = {e.cx, fi->Tm.tmHeight};
    }
    return TRUE;
}

BOOL ExtTextOut(HDC dc, int x, int y, uint32_t options, const RECT* rect, const char* text, int len,
                const int*) {
    if (!GdiIsValidDC(dc)) return FALSE;
    std::lock_guard g(gTextLock);
    TFontInfo* fi = Info(dc->FState.Font);
    RECT clip, *pclip = nullptr;
    if (rect) {
        double l, t, r, b;
        DCMap(dc, rect->Left, rect->Top, l, t);
        DCMap(dc, rect->Right, rect->Bottom, r, b);
        clip = {static_cast<int>(std::lround(l)), static_cast<int>(std::lround(t)),
                static_cast<int>(std::lround(r)), static_cast<int>(std::lround(b))};
        if (options & ETO_OPAQUE) {
            TPainter p(dc);
            uint32_t bk = ColorToPixel(dc->FState.BkColor);
            for (int yy = clip.Top; yy < clip.Bottom; ++yy)
                p.Span(yy, clip.Left, clip.Right, bk, TUseRop::No);
        }
        if (options & ETO_CLIPPED) pclip = &clip;
    }
    std::string s = Slice(text, len);
    if (s.empty()) return TRUE;
    TLayout lay(fi);
    if (options & ETO_RTLREADING) pango_layout_set_auto_dir(lay.L, FALSE);
    lay.SetText(s, fi);
    SIZE e = lay.Extent();
    uint32_t align = dc->FState.TextAlign;
    double px = x, py = y;
    if ((align & TA_CENTER) == TA_CENTER)
        px -= e.cx / 2.0;
    else if (align & TA_RIGHT)
        px -= e.cx;
    if ((align & TA_BASELINE) == TA_BASELINE)
        py -= PANGO_PIXELS(pango_layout_get_baseline(lay.L));
    else if (align & TA_BOTTOM)
        py -= e.cy;
    double tx, ty;
    DCMap(dc, px, py, tx, ty);
    if (dc->FState.BkMode == OPAQUE) FillBk(dc, tx, ty, e.cx, e.cy, fi, pclip);
    Composite(dc, lay, fi, tx, ty, e.cx, e.cy, pclip);
    return TRUE;
}

BOOL TextOut(HDC dc, int x, int y, const char* text, int len) {
    return ExtTextOut(dc, x, y, 0, nullptr, text, len, nullptr);
}

int DrawText(HDC dc, const char* text, int len, RECT* rect, uint32_t fmt) {
    if (!GdiIsValidDC(dc) || !rect) return 0;
    std::lock_guard g(gTextLock);
    TFontInfo* fi = Info(dc->FState.Font);
    std::string s = Slice(text, len);
    int ub = -1, ul = 0;
    if (!(fmt & DT_NOPREFIX)) {
        s = StripPrefix(s, ub, ul);
        if (fmt & DT_HIDEPREFIX) ub = -1;
    }
    if (fmt & DT_SINGLELINE)
        for (auto& c : s)
            if (c == '\r' || c == '\n') c = ' ';
    if (!(fmt & DT_EXPANDTABS))
        for (auto& c : s)
            if (c == '\t') c = ' ';
    if (s.empty()) {
        if (fmt & DT_CALCRECT) {
            rect->Right = rect->Left;
            rect->Bottom = rect->Top;
        }
        return 0;
    }
    TLayout lay(fi);
    lay.SetText(s, fi, ub, ul);
    int rw = rect->Right - rect->Left, rh = rect->Bottom - rect->Top;
    if (fmt & DT_EXPANDTABS) {
        PangoTabArray* tabs =
            pango_tab_array_new_with_positions(1, TRUE, PANGO_TAB_LEFT, fi->Tm.tmAveCharWidth * 8);
        pango_layout_set_tabs(lay.L, tabs);
        pango_tab_array_free(tabs);
    }
    if (fmt & DT_RTLREADING) {
        pango_layout_set_auto_dir(lay.L, FALSE);
        pango_context_set_base_dir(Context(), PANGO_DIRECTION_RTL);
        pango_layout_context_changed(lay.L);
    }
    if ((fmt & DT_WORDBREAK) && !(fmt & DT_SINGLELINE) && rw > 0) {
        pango_layout_set_width(lay.L, rw * PANGO_SCALE);
        // As a multi-line edit shows it, a word longer than the line breaks between characters
        // instead of running past the edge.
        pango_layout_set_wrap(lay.L, (fmt & DT_EDITCONTROL) ? PANGO_WRAP_WORD_CHAR : PANGO_WRAP_WORD);
        if (fmt & DT_EDITCONTROL) {
            // The break adds no hyphen: the text (a file name) reads exactly as it is.
            PangoAttrList* own = pango_layout_get_attributes(lay.L);
            PangoAttrList* attrs = own ? pango_attr_list_copy(own) : pango_attr_list_new();
            pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE));
            pango_layout_set_attributes(lay.L, attrs);
            pango_attr_list_unref(attrs);
        }
    }
    if ((fmt & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) && !(fmt & DT_CALCRECT) && rw > 0) {
        pango_layout_set_width(lay.L, rw * PANGO_SCALE);
        pango_layout_set_ellipsize(lay.L, PANGO_ELLIPSIZE_END);
        // A wrapped text keeps the lines that fit the rectangle; the last one shows the ellipsis.
        pango_layout_set_height(lay.L, (fmt & DT_WORDBREAK) && rh > 0 ? rh * PANGO_SCALE : -1);
    }
    PangoAlignment al = (fmt & DT_CENTER)  ? PANGO_ALIGN_CENTER
                        : (fmt & DT_RIGHT) ? PANGO_ALIGN_RIGHT
                                           : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(lay.L, al);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(lay.L, nullptr, &logical);
    int tw = logical.x + logical.width, th = logical.height;
    if (fmt & DT_SINGLELINE) th = fi->Tm.tmHeight;
    if (fmt & DT_RTLREADING) pango_context_set_base_dir(Context(), PANGO_DIRECTION_LTR);
    if (fmt & DT_CALCRECT) {
        int w = pango_layout_get_width(lay.L) > 0 ? logical.width : tw;
        rect->Right = rect->Left + w;
        rect->Bottom = rect->Top + th;
        return th;
    }
    // Block position inside the rectangle; Pango aligns lines within the block.
    int layoutW = pango_layout_get_width(lay.L) > 0 ? rw : tw;
    double x = rect->Left, y = rect->Top;
    if (layoutW != rw) {
        if (fmt & DT_CENTER)
            x += (rw - layoutW) / 2;
        else if (fmt & DT_RIGHT)
            x += rw - layoutW;
    }
    if (fmt & DT_SINGLELINE) {
        if (fmt & DT_VCENTER)
            y = (rect->Top + rect->Bottom - th) / 2;
        else if (fmt & DT_BOTTOM)
            y = rect->Bottom - th;
    }
    double tx, ty;
    DCMap(dc, x, y, tx, ty);
    RECT clip, *pclip = nullptr;
    if (!(fmt & DT_NOCLIP)) {
        double l, t, r, b;
        DCMap(dc, rect->Left, rect->Top, l, t);
        DCMap(dc, rect->Right, rect->Bottom, r, b);
        clip = {static_cast<int>(std::lround(l)), static_cast<int>(std::lround(t)),
                static_cast<int>(std::lround(r)), static_cast<int>(std::lround(b))};
        pclip = &clip;
    }
    int mw = std::max(layoutW, tw), mh = std::max(th, logical.height);
    if (dc->FState.BkMode == OPAQUE) FillBk(dc, tx, ty, mw, mh, fi, pclip);
    Composite(dc, lay, fi, tx, ty, mw, mh, pclip);
    (void)rh;
    return th;
}
