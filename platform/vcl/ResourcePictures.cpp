// Pictures and cursors from the program's embedded resources.
#include <memory>

#include "gdiplus/Codecs.h"
#include "rtl/Resources.h"
#include "vcl/Picture.h"
#include "vcl/ResourceCursors.h"

void TGraphic::LoadFromResourceName(HINSTANCE, const std::string& Name) {
    TResourceStream s(Name);
    LoadFromStream(s);
}

void TPicture::LoadFromResourceName(HINSTANCE, const std::string& Name) {
    TResourceStream s(Name);
    TGraphicCreator make = FileFormatFor(s.Entry().Kind);
    if (!make) throw EInvalidGraphic(std::string("Unknown picture file extension (.") + s.Entry().Kind + ")");
    std::unique_ptr<TGraphic> g(make());
    g->LoadFromStream(s);
    SetGraphic(g.get());
}

HCURSOR LoadResourceCursor(const char* Name) {
    const TResourceEntry* e = Name ? FindResourceEntry(Name) : nullptr;
    if (!e || e->Size < 8) return nullptr;
    std::unique_ptr<GpImage> img;
    int hotX = 0, hotY = 0;
    std::string kind = e->Kind;
    if (kind == "cur" || kind == "ico") {
        img.reset(DecodeIco(e->Data, e->Size));
        // A cursor file keeps the hot spot of its first picture where an icon keeps planes and depth.
        if (kind == "cur" && e->Size >= 6 + 16) {
            hotX = e->Data[6 + 4] | (e->Data[6 + 5] << 8);
            hotY = e->Data[6 + 6] | (e->Data[6 + 7] << 8);
        }
    } else if (kind == "png") {
        img.reset(DecodePng(e->Data, e->Size));
    } else if (kind == "bmp") {
        img.reset(DecodeBmp(e->Data, e->Size));
    }
    if (!img || img->Frames.empty()) return nullptr;
    const TGpFrame& f = img->Frames[0];
    return CreateImageCursor(f.W, f.H, hotX, hotY, f.Argb.data());
}
