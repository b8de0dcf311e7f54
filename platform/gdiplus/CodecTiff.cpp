#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Codecs.h"

namespace {
struct TMem {
    std::vector<uint8_t>* Out = nullptr; // writing
    const uint8_t* Data = nullptr;       // reading
    size_t Size = 0, Pos = 0;
};
tsize_t ReadProc(thandle_t h, tdata_t buf, tsize_t n) {
    auto* m = static_cast<TMem*>(h);
    size_t size = m->Out ? m->Out->size() : m->Size;
    const uint8_t* data = m->Out ? m->Out->data() : m->Data;
    if (m->Pos >= size || n <= 0) return 0;
    size_t k = std::min(static_cast<size_t>(n), size - m->Pos);
    std::memcpy(buf, data + m->Pos, k);
    m->Pos += k;
    return static_cast<tsize_t>(k);
}
tsize_t WriteProc(thandle_t h, tdata_t buf, tsize_t n) {
    auto* m = static_cast<TMem*>(h);
    if (!m->Out || n < 0) return 0;
    if (m->Pos + n > m->Out->size()) m->Out->resize(m->Pos + n);
    std::memcpy(m->Out->data() + m->Pos, buf, n);
    m->Pos += n;
    return n;
}
toff_t SeekProc(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<TMem*>(h);
    size_t size = m->Out ? m->Out->size() : m->Size;
    int64_t base = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? static_cast<int64_t>(m->Pos)
                                        : static_cast<int64_t>(size);
    int64_t p = base + static_cast<int64_t>(off);
    if (p < 0) return static_cast<toff_t>(-1);
    m->Pos = static_cast<size_t>(p);
    return static_cast<toff_t>(p);
}
int CloseProc(thandle_t) {
    return 0;
}
toff_t SizeProc(thandle_t h) {
    auto* m = static_cast<TMem*>(h);
    return m->Out ? m->Out->size() : m->Size;
}
int MapProc(thandle_t, tdata_t*, toff_t*) {
    return 0;
}
void UnmapProc(thandle_t, tdata_t, toff_t) {}

// Whether the strips or tiles the file really holds (each count cut at the file's end) can give
// the pixel bytes the directory declares.
bool DataFits(TIFF* tif, size_t FileSize) {
    bool tiled = TIFFIsTiled(tif);
    uint32_t n = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    uint64_t* offsets = nullptr;
    uint64_t* counts = nullptr;
    if (n == 0 || !TIFFGetField(tif, tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets) ||
        !TIFFGetField(tif, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) || !offsets ||
        !counts)
        return false;
    int64_t held = 0;
    for (uint32_t i = 0; i < n; ++i)
        if (offsets[i] < FileSize)
            held += static_cast<int64_t>(std::min<uint64_t>(counts[i], FileSize - offsets[i]));
    uint32_t h = 0;
    uint16_t planar = PLANARCONFIG_CONTIG, samples = 1;
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    int64_t declared = tiled ? static_cast<int64_t>(TIFFTileSize64(tif)) * n
                             : static_cast<int64_t>(TIFFScanlineSize64(tif)) * h *
                                   (planar == PLANARCONFIG_SEPARATE ? samples : 1);
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    // Fax codes can give a whole blank row from one bit.
    int64_t ratio = compression == COMPRESSION_NONE ? 1 : int64_t(1) << 16;
    return declared > 0 && FileCanHold(static_cast<size_t>(held), declared, ratio);
}

void Quiet() {
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}
} // namespace

GpImage* DecodeTiff(const uint8_t* data, size_t size) {
    Quiet();
    TMem mem;
    mem.Data = data;
    mem.Size = size;
    TIFF* tif = TIFFClientOpen("memory", "rm", &mem, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                               MapProc, UnmapProc);
    if (!tif) return nullptr;
    GpImage* img = new GpImage;
    img->RawFormat = ImageFormatTIFF;
    img->FrameDimension = FrameDimensionPage;
    img->Flags = ImageFlagsColorSpaceRGB | ImageFlagsHasRealPixelSize | ImageFlagsReadOnly;
    bool alpha = false;
    TDecodeBudget budget;
    do {
        uint32_t w = 0, h = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
        if (!SizeOk(w, h) || static_cast<int>(img->Frames.size()) >= kMaxFrames || !DataFits(tif, size) ||
            !budget.Take(int64_t(w) * h * int64_t(sizeof(ARGB))))
            break;
        TGpFrame f;
        f.W = static_cast<int>(w);
        f.H = static_cast<int>(h);
        // Read straight into the frame and turned into ARGB in place: one buffer per page.
        f.Argb.resize(static_cast<size_t>(w) * h);
        if (!TIFFReadRGBAImageOriented(tif, w, h, f.Argb.data(), ORIENTATION_TOPLEFT, 0)) break;
        for (ARGB& p : f.Argb)
            p = MakeARGB(TIFFGetA(p), TIFFGetR(p), TIFFGetG(p), TIFFGetB(p));
        uint16_t extra = 0;
        uint16_t* kinds = nullptr;
        if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extra, &kinds) && extra > 0) alpha = true;
        if (img->Frames.empty()) {
            float xr = 0, yr = 0;
            uint16_t unit = RESUNIT_INCH;
            TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
            if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xr) && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yr) &&
                xr > 0 && yr > 0 && unit != RESUNIT_NONE) {
                double k = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
                img->DpiX = xr * k;
                img->DpiY = yr * k;
                img->Flags |= ImageFlagsHasRealDPI;
            }
        }
        img->Frames.push_back(std::move(f));
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    if (img->Frames.empty()) {
        delete img;
        return nullptr;
    }
    img->Format = alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
    if (alpha) img->Flags |= ImageFlagsHasAlpha;
    return img;
}

bool EncodeTiff(const GpImage* img, std::vector<uint8_t>& out) {
    Quiet();
    const TGpFrame& f = img->Cur();
    out.clear();
    TMem mem;
    mem.Out = &out;
    TIFF* tif = TIFFClientOpen("memory", "w", &mem, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                               MapProc, UnmapProc);
    if (!tif) return false;
    bool alpha = img->Format & PixelFormatAlpha;
    int spp = alpha ? 4 : 3;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(f.W));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(f.H));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(img->DpiX));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(img->DpiY));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (alpha) {
        uint16_t kind = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    std::vector<uint8_t> row(static_cast<size_t>(f.W) * spp);
    bool ok = true;
    for (int y = 0; y < f.H && ok; ++y) {
        for (int x = 0; x < f.W; ++x) {
            ARGB c = f.Argb[static_cast<size_t>(y) * f.W + x];
            uint8_t* p = &row[static_cast<size_t>(x) * spp];
            p[0] = (c >> 16) & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = c & 0xFF;
            if (alpha) p[3] = c >> 24;
        }
        ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) >= 0;
    }
    TIFFClose(tif);
    return ok && !out.empty();
}
