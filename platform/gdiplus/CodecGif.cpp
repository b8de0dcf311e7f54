#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "Codecs.h"

namespace {
struct TReader {
    const uint8_t* Data;
    size_t Size, Pos = 0;
};
int ReadFn(GifFileType* gif, GifByteType* buf, int n) {
    auto* r = static_cast<TReader*>(gif->UserData);
    size_t k = std::min(static_cast<size_t>(std::max(n, 0)), r->Size - r->Pos);
    std::memcpy(buf, r->Data + r->Pos, k);
    r->Pos += k;
    return static_cast<int>(k);
}
int WriteFn(GifFileType* gif, const GifByteType* buf, int n) {
    auto* v = static_cast<std::vector<uint8_t>*>(gif->UserData);
    v->insert(v->end(), buf, buf + n);
    return n;
}
// The most pixels LZW codes in Bytes can give: code i yields at most i + 1 pixels (every code
// adds one to the longest string) and never more than the 4096 a full table holds; codes are at
// least 3 bits wide.
int64_t MaxLzwPixels(size_t Bytes) {
    int64_t codes = static_cast<int64_t>(std::min<size_t>(Bytes, size_t(1) << 30)) * 8 / 3;
    return std::min(codes * 4096, codes * (codes + 3) / 2);
}

struct TGifCloser {
    GifFileType* G;
    ~TGifCloser() {
        int e;
        if (G) DGifCloseFile(G, &e);
    }
};
} // namespace

GpImage* DecodeGif(const uint8_t* data, size_t size) {
    TReader reader{data, size};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadFn, &error);
    if (!gif) return nullptr;
    TGifCloser closer{gif};
    int cw = gif->SWidth, ch = gif->SHeight;
    if (!SizeOk(cw, ch)) return nullptr;
    GpImage* img = new GpImage;
    img->RawFormat = ImageFormatGIF;
    img->Format = PixelFormat8bppIndexed;
    img->FrameDimension = FrameDimensionTime;
    img->Flags = ImageFlagsColorSpaceRGB | ImageFlagsHasRealPixelSize | ImageFlagsReadOnly;
    if (gif->SColorMap)
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            auto& c = gif->SColorMap->Colors[i];
            img->Palette.push_back(MakeARGB(255, c.Red, c.Green, c.Blue));
        }
    const int64_t frameBytes = int64_t(cw) * ch * int64_t(sizeof(ARGB));
    TDecodeBudget budget;
    std::vector<ARGB> canvas, previous; // made with the first frame, once its size is checked
    int disposal = 0, transparent = -1, delay = 0;
    bool anyTransparent = false, sawDelay = false;
    GpRect lastRect;
    int lastDisposal = 0;
    std::vector<GifPixelType> line;
    auto fail = [&]() -> GpImage* {
        delete img;
        return nullptr;
    };
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            if (img->Frames.empty()) return fail();
            break; // a truncated tail keeps the frames read so far
        }
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* ext;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return img->Frames.empty() ? fail() : img;
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
                disposal = (ext[1] >> 2) & 7;
                delay = ext[2] | (ext[3] << 8);
                transparent = (ext[1] & 1) ? ext[4] : -1;
                sawDelay = true;
            }
            while (ext) {
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return img->Frames.empty() ? fail() : img;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) return img->Frames.empty() ? fail() : img;
        GifImageDesc& d = gif->Image;
        // Every buffer of this frame is checked before it exists: its own pixels against the
        // limit and against what the rest of the file can encode, the stored copy (and, with the
        // first frame, the canvas and the saved canvas) against the picture's budget.
        if (!SizeOk(d.Width, d.Height) || int64_t(d.Width) * d.Height > MaxLzwPixels(size - reader.Pos)) {
            if (img->Frames.empty()) return fail();
            break; // the frames before it stay
        }
        if (static_cast<int>(img->Frames.size()) >= kMaxFrames || !budget.Take(frameBytes) ||
            (canvas.empty() && !budget.Take(2 * frameBytes)))
            return fail(); // an absurd number or size of frames
        if (canvas.empty()) canvas.assign(static_cast<size_t>(cw) * ch, 0);
        ColorMapObject* cmap = d.ColorMap ? d.ColorMap : gif->SColorMap;
        // Dispose of the previous frame.
        if (lastDisposal == 2) {
            for (int y = std::max(0, lastRect.Y); y < std::min(ch, lastRect.Y + lastRect.Height); ++y)
                for (int x = std::max(0, lastRect.X); x < std::min(cw, lastRect.X + lastRect.Width); ++x)
                    canvas[static_cast<size_t>(y) * cw + x] = 0;
        } else if (lastDisposal == 3 && !previous.empty()) {
            canvas = previous;
        }
        if (disposal == 3) previous = canvas;
        std::vector<uint8_t> indexes(static_cast<size_t>(d.Width) * d.Height, 0);
        line.resize(d.Width);
        static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        std::vector<int> order;
        if (d.Interlace) {
            for (int pass = 0; pass < 4; ++pass)
                for (int y = kStart[pass]; y < d.Height; y += kStep[pass])
                    order.push_back(y);
        } else {
            for (int y = 0; y < d.Height; ++y)
                order.push_back(y);
        }
        bool broken = false;
        for (int y : order) {
            if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) {
                broken = true;
                break;
            }
            std::memcpy(&indexes[static_cast<size_t>(y) * d.Width], line.data(), d.Width);
        }
        if (broken && img->Frames.empty()) return fail();
        for (int y = 0; y < d.Height; ++y) {
            int cy = d.Top + y;
            if (cy < 0 || cy >= ch) continue;
            for (int x = 0; x < d.Width; ++x) {
                int cx = d.Left + x;
                if (cx < 0 || cx >= cw) continue;
                int idx = indexes[static_cast<size_t>(y) * d.Width + x];
                if (idx == transparent) {
                    anyTransparent = true;
                    continue;
                }
                ARGB c = 0xFF000000;
                if (cmap && idx < cmap->ColorCount) {
                    auto& e = cmap->Colors[idx];
                    c = MakeARGB(255, e.Red, e.Green, e.Blue);
                }
                canvas[static_cast<size_t>(cy) * cw + cx] = c;
            }
        }
        TGpFrame f;
        f.W = cw;
        f.H = ch;
        f.Argb = canvas;
        f.DelayCs = static_cast<uint32_t>(delay);
        if (img->Frames.empty() && d.Left == 0 && d.Top == 0 && d.Width == cw && d.Height == ch) {
            f.Index = indexes; // a whole-canvas first frame keeps its indexes
            if (d.ColorMap) {
                img->Palette.clear();
                for (int i = 0; i < d.ColorMap->ColorCount; ++i) {
                    auto& c = d.ColorMap->Colors[i];
                    img->Palette.push_back(MakeARGB(255, c.Red, c.Green, c.Blue));
                }
            }
            if (transparent >= 0 && transparent < static_cast<int>(img->Palette.size()))
                img->Palette[transparent] &= 0x00FFFFFF;
        }
        img->Frames.push_back(std::move(f));
        lastRect = {d.Left, d.Top, d.Width, d.Height};
        lastDisposal = disposal;
        disposal = 0;
        transparent = -1;
        delay = 0;
        if (broken) break;
    }
    if (img->Frames.empty()) return fail();
    img->HasDelays = sawDelay;
    if (anyTransparent) img->Flags |= ImageFlagsHasAlpha;
    if (img->Palette.empty()) img->Palette = {0xFF000000, 0xFFFFFFFF};
    return img;
}

bool EncodeGif(const GpImage* img, std::vector<uint8_t>& out) {
    const TGpFrame& f = img->Cur();
    std::vector<ARGB> palette;
    std::vector<uint8_t> indexes(static_cast<size_t>(f.W) * f.H);
    int transparent = -1;
    if (IsIndexed(img->Format) && f.Index.size() == indexes.size() && !img->Palette.empty() &&
        img->Palette.size() <= 256) {
        palette = img->Palette;
        indexes = f.Index;
        for (size_t i = 0; i < palette.size(); ++i)
            if ((palette[i] >> 24) == 0) {
                transparent = static_cast<int>(i);
                break;
            }
    } else {
        // Exact colours when they fit, else a fixed 6 x 7 x 6 cube; fully transparent pixels
        // share one entry.
        std::map<ARGB, int> seen;
        bool fits = true;
        for (ARGB c : f.Argb) {
            ARGB key = (c >> 24) == 0 ? 0 : (c | 0xFF000000);
            if (!seen.count(key)) {
                if (seen.size() == 256) {
                    fits = false;
                    break;
                }
                seen[key] = static_cast<int>(seen.size());
            }
        }
        if (fits) {
            palette.resize(seen.size());
            for (auto& [c, i] : seen) {
                palette[i] = c;
                if (c == 0) transparent = i;
            }
            for (size_t i = 0; i < f.Argb.size(); ++i) {
                ARGB c = f.Argb[i];
                indexes[i] = static_cast<uint8_t>(seen[(c >> 24) == 0 ? 0 : (c | 0xFF000000)]);
            }
        } else {
            for (int r = 0; r < 6; ++r)
                for (int g = 0; g < 7; ++g)
                    for (int b = 0; b < 6; ++b)
                        palette.push_back(MakeARGB(255, r * 51, g * 255 / 6, b * 51));
            palette.push_back(0);
            transparent = static_cast<int>(palette.size()) - 1;
            for (size_t i = 0; i < f.Argb.size(); ++i) {
                ARGB c = f.Argb[i];
                if ((c >> 24) < 128) {
                    indexes[i] = static_cast<uint8_t>(transparent);
                    continue;
                }
                int r = (((c >> 16) & 0xFF) + 25) / 51, g = (((c >> 8) & 0xFF) * 6 + 127) / 255,
                    b = ((c & 0xFF) + 25) / 51;
                indexes[i] = static_cast<uint8_t>((r * 7 + g) * 6 + b);
            }
        }
    }
    int bits = 1;
    while ((1 << bits) < static_cast<int>(palette.size()))
        ++bits;
    std::vector<GifColorType> colors(1u << bits);
    for (size_t i = 0; i < palette.size(); ++i)
        colors[i] = {static_cast<GifByteType>((palette[i] >> 16) & 0xFF),
                     static_cast<GifByteType>((palette[i] >> 8) & 0xFF),
                     static_cast<GifByteType>(palette[i] & 0xFF)};
    out.clear();
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteFn, &error);
    if (!gif) return false;
    ColorMapObject* cmap = GifMakeMapObject(1 << bits, colors.data());
    bool ok = cmap && EGifPutScreenDesc(gif, f.W, f.H, bits, 0, cmap) != GIF_ERROR;
    if (ok && transparent >= 0) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.DelayTime = static_cast<int>(f.DelayCs);
        gcb.TransparentColor = transparent;
        GifByteType ext[4];
        size_t n = EGifGCBToExtension(&gcb, ext);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext) != GIF_ERROR;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, f.W, f.H, false, nullptr) != GIF_ERROR;
    for (int y = 0; ok && y < f.H; ++y)
        ok = EGifPutLine(gif, &indexes[static_cast<size_t>(y) * f.W], f.W) != GIF_ERROR;
    if (cmap) GifFreeMapObject(cmap);
    int closeErr = 0;
    ok = EGifCloseFile(gif, &closeErr) != GIF_ERROR && ok;
    return ok;
}
