#include <gtest/gtest.h>

#include <gif_lib.h>
#include <tiffio.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

#include "gdiplus/GdiPlus.h"
#include "rtl/OwnTempFile.h"

namespace {
GpImage* Gradient(int w, int h, bool alpha) {
    GpBitmap* b = nullptr;
    EXPECT_EQ(
        GdipCreateBitmapFromScan0(w, h, 0, alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB, nullptr, &b),
        Ok);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b->Cur().Argb[y * w + x] =
                MakeARGB(alpha ? static_cast<uint8_t>(x * 255 / (w - 1)) : 255, static_cast<uint8_t>(x * 8),
                         static_cast<uint8_t>(y * 8), 100);
    return b;
}

std::vector<uint8_t> Save(GpImage* img, const CLSID& enc, const EncoderParameters* p = nullptr) {
    std::vector<uint8_t> out;
    EXPECT_EQ(GdipSaveImageToStream(img, &out, &enc, p), Ok);
    return out;
}

GpImage* Load(const std::vector<uint8_t>& bytes, GpStatus want = Ok) {
    GpImage* img = nullptr;
    EXPECT_EQ(GdipLoadImageFromStream(bytes.data(), bytes.size(), &img), want);
    return img;
}

int WriteToVector(GifFileType* gif, const GifByteType* buf, int n) {
    auto* v = static_cast<std::vector<uint8_t>*>(gif->UserData);
    v->insert(v->end(), buf, buf + n);
    return n;
}

// A GIF of `frames` 4 x 4 frames, frame i filled with palette index i % 2, each with its delay.
std::vector<uint8_t> MakeGif(int frames, const std::vector<int>& delays, int w = 4, int h = 4) {
    std::vector<uint8_t> out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, WriteToVector, &err);
    GifColorType colors[2] = {{255, 0, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colors);
    EGifPutScreenDesc(gif, w, h, 1, 0, map);
    for (int f = 0; f < frames; ++f) {
        if (f < static_cast<int>(delays.size())) {
            GraphicsControlBlock gcb{};
            gcb.DelayTime = delays[f];
            gcb.TransparentColor = NO_TRANSPARENT_COLOR;
            GifByteType ext[4];
            EGifGCBToExtension(&gcb, ext);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        }
        EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
        std::vector<GifPixelType> line(w, static_cast<GifPixelType>(f % 2));
        for (int y = 0; y < h; ++y)
            EGifPutLine(gif, line.data(), w);
    }
    GifFreeMapObject(map);
    EGifCloseFile(gif, &err);
    return out;
}
} // namespace

TEST(Codecs, PngRoundTripKeepsPixelsAndAlpha) {
    GpImage* img = Gradient(16, 8, true);
    auto bytes = Save(img, EncoderClsidPNG);
    GpImage* back = Load(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Cur().Argb, img->Cur().Argb);
    GUID raw;
    GdipGetImageRawFormat(back, &raw);
    EXPECT_EQ(raw, ImageFormatPNG);
    uint32_t flags;
    GdipGetImageFlags(back, &flags);
    EXPECT_TRUE(flags & ImageFlagsHasAlpha);
    EXPECT_TRUE(flags & ImageFlagsHasRealPixelSize);
    PixelFormat pf;
    GdipGetImagePixelFormat(back, &pf);
    EXPECT_EQ(pf, PixelFormat32bppARGB);
    GdipDisposeImage(img);
    GdipDisposeImage(back);
}

TEST(Codecs, JpegQualityChangesSizeAndKeepsColours) {
    GpImage* img = Gradient(32, 32, false);
    uint32_t q10 = 10, q95 = 95;
    EncoderParameters p;
    p.Count = 1;
    p.Parameter[0].Guid = EncoderQuality;
    p.Parameter[0].NumberOfValues = 1;
    p.Parameter[0].Type = EncoderParameterValueTypeLong;
    p.Parameter[0].Value = &q10;
    auto low = Save(img, EncoderClsidJPEG, &p);
    p.Parameter[0].Value = &q95;
    auto high = Save(img, EncoderClsidJPEG, &p);
    EXPECT_LT(low.size(), high.size());
    GpImage* back = Load(high);
    ASSERT_NE(back, nullptr);
    ARGB c;
    GdipBitmapGetPixel(back, 16, 16, &c);
    EXPECT_NEAR(static_cast<int>((c >> 16) & 0xFF), 128, 8);
    EXPECT_NEAR(static_cast<int>(c & 0xFF), 100, 8);
    uint32_t flags;
    GdipGetImageFlags(back, &flags);
    EXPECT_TRUE(flags & ImageFlagsHasRealDPI);
    float dpi;
    GdipGetImageHorizontalResolution(back, &dpi);
    EXPECT_EQ(dpi, 96.f);
    GdipDisposeImage(img);
    GdipDisposeImage(back);
}

TEST(Codecs, GifFramesDelaysAndActiveFrame) {
    auto bytes = MakeGif(3, {7, 0, 20});
    GpImage* img = Load(bytes);
    ASSERT_NE(img, nullptr);
    uint32_t dims = 0;
    GdipImageGetFrameDimensionsCount(img, &dims);
    ASSERT_EQ(dims, 1u);
    GUID dim;
    GdipImageGetFrameDimensionsList(img, &dim, 1);
    EXPECT_EQ(dim, FrameDimensionTime);
    uint32_t count = 0;
    GdipImageGetFrameCount(img, &dim, &count);
    EXPECT_EQ(count, 3u);
    uint32_t size = 0;
    ASSERT_EQ(GdipGetPropertyItemSize(img, PropertyTagFrameDelay, &size), Ok);
    std::vector<uint8_t> buf(size);
    auto* item = reinterpret_cast<PropertyItem*>(buf.data());
    ASSERT_EQ(GdipGetPropertyItem(img, PropertyTagFrameDelay, size, item), Ok);
    ASSERT_EQ(item->length, 12u);
    auto* d = static_cast<uint32_t*>(item->value);
    EXPECT_EQ(d[0], 7u);
    EXPECT_EQ(d[1], 0u);
    EXPECT_EQ(d[2], 20u);
    ARGB c;
    GdipBitmapGetPixel(img, 0, 0, &c);
    EXPECT_EQ(c, 0xFFFF0000u);
    EXPECT_EQ(GdipImageSelectActiveFrame(img, &dim, 1), Ok);
    GdipBitmapGetPixel(img, 0, 0, &c);
    EXPECT_EQ(c, 0xFF0000FFu);
    EXPECT_EQ(GdipImageSelectActiveFrame(img, &dim, 3), InvalidParameter);
    PixelFormat pf;
    GdipGetImagePixelFormat(img, &pf);
    EXPECT_EQ(pf, PixelFormat8bppIndexed);
    // Re-encoding a frame and reading it back.
    GpImage* again = Load(Save(img, EncoderClsidGIF));
    ASSERT_NE(again, nullptr);
    GdipBitmapGetPixel(again, 0, 0, &c);
    EXPECT_EQ(c, 0xFF0000FFu);
    // A GIF without delays has no delay property.
    GpImage* still = Load(MakeGif(2, {}));
    EXPECT_EQ(GdipGetPropertyItemSize(still, PropertyTagFrameDelay, &size), PropertyNotFound);
    for (GpImage* i : {img, again, still})
        GdipDisposeImage(i);
}

TEST(Codecs, GifWithAbsurdFrameCountFailsCleanly) {
    // Thousands of frames on a large canvas: refused before memory runs out.
    auto bytes = MakeGif(5000, {}, 1, 1);
    GifFileType* g = nullptr;
    (void)g;
    // Enlarge the logical screen to 4000 x 4000 so every frame costs a full canvas.
    bytes[6] = 4000 & 0xFF, bytes[7] = 4000 >> 8, bytes[8] = 4000 & 0xFF, bytes[9] = 4000 >> 8;
    GpImage* img = nullptr;
    EXPECT_NE(GdipLoadImageFromStream(bytes.data(), bytes.size(), &img), Ok);
    EXPECT_EQ(img, nullptr);
}

TEST(Codecs, TiffPagesAndRoundTrip) {
    GpImage* img = Gradient(8, 4, false);
    auto bytes = Save(img, EncoderClsidTIFF);
    GpImage* back = Load(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Cur().Argb, img->Cur().Argb);
    GUID dim;
    GdipImageGetFrameDimensionsList(back, &dim, 1);
    EXPECT_EQ(dim, FrameDimensionPage);
    // Two pages concatenated by libtiff in a file of the test's own.
    std::string path = testing::TempDir() + "/pages.tif";
    TIFF* t = TIFFOpen(path.c_str(), "w");
    for (int page = 0; page < 2; ++page) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 2);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        uint8_t row[6] = {uint8_t(page * 200), 0, 0, uint8_t(page * 200), 0, 0};
        for (int y = 0; y < 2; ++y)
            TIFFWriteScanline(t, row, y, 0);
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
    GpImage* pages = nullptr;
    ASSERT_EQ(GdipLoadImageFromFile(path.c_str(), &pages), Ok);
    uint32_t count;
    GdipImageGetFrameCount(pages, &FrameDimensionPage, &count);
    EXPECT_EQ(count, 2u);
    GdipImageSelectActiveFrame(pages, &FrameDimensionPage, 1);
    ARGB c;
    GdipBitmapGetPixel(pages, 0, 0, &c);
    EXPECT_EQ(c, 0xFFC80000u);
    for (GpImage* i : {img, back, pages})
        GdipDisposeImage(i);
}

TEST(Codecs, BmpAndIconRoundTrips) {
    GpImage* opaque = Gradient(5, 3, false);
    GpImage* back = Load(Save(opaque, EncoderClsidBMP));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Cur().Argb, opaque->Cur().Argb);
    GUID raw;
    GdipGetImageRawFormat(back, &raw);
    EXPECT_EQ(raw, ImageFormatBMP);
    GpImage* alpha = Gradient(16, 16, true);
    alpha->Cur().Argb[0] = 0;
    GpImage* icon = Load(Save(alpha, EncoderClsidICO));
    ASSERT_NE(icon, nullptr);
    GdipGetImageRawFormat(icon, &raw);
    EXPECT_EQ(raw, ImageFormatIcon);
    EXPECT_EQ(icon->Cur().Argb, alpha->Cur().Argb);
    for (GpImage* i : {opaque, back, alpha, icon})
        GdipDisposeImage(i);
}

TEST(Codecs, BmpWithHugeNegativeHeightFails) {
    GpImage* img = Gradient(2, 2, false);
    auto bytes = Save(img, EncoderClsidBMP);
    int32_t h = std::numeric_limits<int32_t>::min();
    std::memcpy(&bytes[14 + 8], &h, 4);
    GpImage* bad = nullptr;
    EXPECT_EQ(GdipLoadImageFromStream(bytes.data(), bytes.size(), &bad), OutOfMemory);
    EXPECT_EQ(bad, nullptr);
    GdipDisposeImage(img);
}

TEST(Codecs, TruncatedFilesFailWithoutCrashing) {
    GpImage* img = Gradient(24, 24, true);
    const CLSID encoders[] = {EncoderClsidPNG,  EncoderClsidJPEG, EncoderClsidGIF,
                              EncoderClsidTIFF, EncoderClsidBMP,  EncoderClsidICO};
    for (const CLSID& enc : encoders) {
        auto bytes = Save(img, enc);
        for (size_t cut : {size_t(1), size_t(8), bytes.size() / 4, bytes.size() / 2}) {
            std::vector<uint8_t> part(bytes.begin(), bytes.begin() + std::min(cut, bytes.size() - 1));
            GpImage* out = nullptr;
            GpStatus s = GdipLoadImageFromStream(part.data(), part.size(), &out);
            if (s == Ok) {
                // Formats that decode progressively may keep what they read; the picture stays sane.
                EXPECT_EQ(out->Width(), 24);
                GdipDisposeImage(out);
            } else {
                EXPECT_EQ(out, nullptr);
            }
        }
    }
    GpImage* none = nullptr;
    EXPECT_EQ(GdipLoadImageFromFile("/nonexistent/picture.png", &none), FileNotFound);
    const char junk[] = "definitely not a picture";
    EXPECT_EQ(GdipLoadImageFromStream(junk, sizeof junk, &none), UnknownImageFormat);
    GdipDisposeImage(img);
}

TEST(Codecs, FuzzedInputsNeverCrash) {
    GpImage* img = Gradient(12, 10, true);
    std::vector<std::vector<uint8_t>> seeds;
    for (const CLSID& enc : {EncoderClsidPNG, EncoderClsidJPEG, EncoderClsidGIF, EncoderClsidTIFF,
                             EncoderClsidBMP, EncoderClsidICO})
        seeds.push_back(Save(img, enc));
    seeds.push_back(MakeGif(3, {5, 5, 5}));
    std::mt19937 rng(12345);
    int decoded = 0;
    for (int iter = 0; iter < 30000; ++iter) {
        std::vector<uint8_t> b = seeds[iter % seeds.size()];
        int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            size_t pos = rng() % b.size();
            switch (rng() % 3) {
            case 0:
                b[pos] = static_cast<uint8_t>(rng());
                break;
            case 1:
                b[pos] ^= static_cast<uint8_t>(1u << (rng() % 8));
                break;
            default:
                b.resize(std::max<size_t>(1, pos));
                break;
            }
        }
        GpImage* out = nullptr;
        if (GdipLoadImageFromStream(b.data(), b.size(), &out) == Ok) {
            ++decoded;
            ASSERT_GT(out->Width(), 0);
            GdipDisposeImage(out);
        } else {
            ASSERT_EQ(out, nullptr);
        }
    }
    EXPECT_GT(decoded, 0);
    GdipDisposeImage(img);
}

TEST(Codecs, FileSaveGoesThroughATemporary) {
    GpImage* img = Gradient(4, 4, false);
    std::string path = testing::TempDir() + "/saved.png";
    ASSERT_EQ(GdipSaveImageToFile(img, path.c_str(), &EncoderClsidPNG, nullptr), Ok);
    GpImage* back = nullptr;
    ASSERT_EQ(GdipLoadImageFromFile(path.c_str(), &back), Ok);
    EXPECT_EQ(back->Cur().Argb, img->Cur().Argb);
    CLSID unknown = ImageFormatEMF;
    EXPECT_NE(GdipSaveImageToFile(img, path.c_str(), &unknown, nullptr), Ok);
    GdipDisposeImage(back);
    GdipDisposeImage(img);
}

// A disk that fills up mid-write (a file-size limit makes every write past 256 bytes fail, as a
// full disk does): the save reports the failure and the old file stays whole.
TEST(Codecs, FileSaveOnAFullDiskKeepsTheOldFile) {
    std::string dir = testing::TempDir() + "/fullsave-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    SetOwnTempRegister(dir + "/register");
    std::string path = dir + "/picture.bmp";
    std::ofstream(path) << "old picture";
    GpImage* img = Gradient(12, 12, false); // small enough to wait in a stream's buffer
    GpStatus status;
    {
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 256;
        setrlimit(RLIMIT_FSIZE, &small);
        status = GdipSaveImageToFile(img, path.c_str(), &EncoderClsidBMP, nullptr);
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, oldHandler);
    }
    EXPECT_NE(status, Ok);
    std::string kept;
    std::getline(std::ifstream(path), kept);
    EXPECT_EQ(kept, "old picture");
    int others = 0;
    for (auto& e : std::filesystem::directory_iterator(dir))
        others += e.path().filename() != "picture.bmp" && e.path().filename() != "register";
    EXPECT_EQ(others, 0); // no temporary left behind
    EXPECT_EQ(GdipSaveImageToFile(img, path.c_str(), &EncoderClsidBMP, nullptr), Ok);
    EXPECT_GT(std::filesystem::file_size(path), 12u * 12 * 3);
    GdipDisposeImage(img);
    SetOwnTempRegister("");
    std::filesystem::remove_all(dir);
}
