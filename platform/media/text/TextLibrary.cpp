// The text library: a text record rendered with Pango into a 32-bit bitmap of the bitmap
// library (transparent around the glyphs).
#include "TextLibrary.h"
#include "media/ffcommon/Dib.h"
#include "media/ffcommon/FFCommon.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

using namespace media;
using namespace media::ff;

namespace {

constexpr int MaxTextEdge = 8192;

} // namespace

namespace media::text {
extern "C" {

uint32_t GenerateNormalTextEx(const TTextRecord* record, int32_t, int32_t, int32_t) {
    if (!record) return 0;
    TTextRecord rec;
    std::memcpy(&rec, record, sizeof rec);
    // Fields are read to their end even when a writer left out the terminator.
    std::string text = GetUtf16(rec.Text, 1024);
    std::string font = GetUtf16(rec.FontName, 128);
    if (text.empty()) return 0;
    int size = rec.Size > 0 && rec.Size <= 1000 ? rec.Size : 12;

    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(probe);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, font.empty() ? "Sans" : font.c_str());
    pango_font_description_set_absolute_size(desc, size * 96.0 / 72.0 * PANGO_SCALE);
    if (rec.Style & 1) pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
    if (rec.Style & 2) pango_font_description_set_style(desc, PANGO_STYLE_ITALIC);
    pango_layout_set_font_description(layout, desc);
    PangoAttrList* attrs = pango_attr_list_new();
    if (rec.Style & 4) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (rec.Style & 8) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attrs);
    pango_layout_set_text(layout, text.c_str(), -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    uint32_t handle = 0;
    if (w > 0 && h > 0 && w <= MaxTextEdge && h <= MaxTextEdge) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* draw = cairo_create(surface);
        double r = (rec.Color & 0xFF) / 255.0, g = ((rec.Color >> 8) & 0xFF) / 255.0,
               b = ((rec.Color >> 16) & 0xFF) / 255.0;
        cairo_set_source_rgb(draw, r, g, b);
        pango_cairo_update_layout(draw, layout);
        pango_cairo_show_layout(draw, layout);
        cairo_destroy(draw);
        cairo_surface_flush(surface);
        auto dib = std::make_shared<TDib>(w, h, 32);
        const uint8_t* src = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < h; ++y) {
            const uint8_t* s = src + static_cast<size_t>(y) * stride;
            uint8_t* d = dib->Row(y);
            for (int x = 0; x < w; ++x, s += 4, d += 4) {
                uint8_t a = s[3]; // cairo keeps premultiplied colour; the DIB has straight colour
                for (int c = 0; c < 3; ++c)
                    d[c] = a ? static_cast<uint8_t>(std::min(255, s[c] * 255 / a)) : 0;
                d[3] = a;
            }
        }
        cairo_surface_destroy(surface);
        handle = RegisterHandle(dib);
    }
    pango_attr_list_unref(attrs);
    pango_font_description_free(desc);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(probe);
    return handle;
}

} // extern "C"
} // namespace media::text
