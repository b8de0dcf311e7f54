#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>

#include "../platform/rtl/TestFiles.h"
#include "skin/GPAnimator.h"
#include "skin/GPGraphic.h"
#include "skin/ImageFormats.h"

#include <gif_lib.h>

namespace {
std::vector<uint8_t> Encoded(int w, int h, const CLSID& enc, bool alpha = false) {
    GpBitmap* b = nullptr;
    GdipCreateBitmapFromScan0(w, h, 0, alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB, nullptr, &b);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b->Cur().Argb[y * w + x] =
                MakeARGB(alpha ? 128 : 255, static_cast<uint8_t>(x), static_cast<uint8_t>(y), 90);
    std::vector<uint8_t> out;
    GdipSaveImageToStream(b, &out, &enc, nullptr);
    GdipDisposeImage(b);
    return out;
}
std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = testing::TempDir() + "/" + name;
    WriteFileBytes(path, bytes);
    return path;
}
GUID FormatOf(const std::vector<uint8_t>& bytes) {
    GpImage* img = nullptr;
    GUID g = ImageFormatUndefined;
    if (GdipLoadImageFromStream(bytes.data(), bytes.size(), &img) == Ok) {
        GdipGetImageRawFormat(img, &g);
        GdipDisposeImage(img);
    }
    return g;
}
} // namespace

TEST(Pictures, SavingKeepsOrConvertsTheFormat) {
    auto png = Encoded(300, 100, EncoderClsidPNG);
    std::string path = WriteFile("a.png", png);
    TGPGraphic g;
    g.StreamLoading = true;
    g.LoadFromFile(path);
    EXPECT_EQ(g.Width(), 300);
    EXPECT_EQ(g.RawFormat(), ImageFormatPNG);
    std::string out = testing::TempDir() + "/b.png";
    g.SaveToFile(out);
    EXPECT_EQ(ReadFileBytes(out), png) << "same format: the loaded bytes unchanged";
    TJPEGImage j;
    EXPECT_EQ(j.JPEGQuality, 90);
    j.Assign(&g);
    TMemoryStream ms;
    j.SaveToStream(ms);
    std::vector<uint8_t> jb(static_cast<uint8_t*>(ms.Memory()),
                            static_cast<uint8_t*>(ms.Memory()) + ms.Size());
    EXPECT_EQ(FormatOf(jb), ImageFormatJPEG);
    TTIFImage t;
    t.Assign(&g);
    std::string tif = testing::TempDir() + "/c.tif";
    t.SaveToFile(tif);
    EXPECT_EQ(FormatOf(ReadFileBytes(tif)), ImageFormatTIFF);
    // A non-GIF image saved as GIF: at most 255 colours.
    TGIFImage gif;
    gif.Assign(&g);
    TMemoryStream gs;
    gif.SaveToStream(gs);
    std::vector<uint8_t> gb(static_cast<uint8_t*>(gs.Memory()),
                            static_cast<uint8_t*>(gs.Memory()) + gs.Size());
    GpImage* back = nullptr;
    ASSERT_EQ(GdipLoadImageFromStream(gb.data(), gb.size(), &back), Ok);
    std::set<ARGB> colours(back->Cur().Argb.begin(), back->Cur().Argb.end());
    EXPECT_LE(colours.size(), 255u);
    GdipDisposeImage(back);
}

TEST(Pictures, SizesSharingThumbnailsAndDrawing) {
    auto jpg = Encoded(400, 200, EncoderClsidJPEG);
    TMemoryStream s;
    s.WriteBuffer(jpg.data(), static_cast<int32_t>(jpg.size()));
    s.SetPosition(0);
    auto* a = new TGPGraphic;
    a->LoadFromStream(s);
    try {
        a->SetWidth(10);
        FAIL();
    } catch (const EInvalidGraphicOperation& e) {
        EXPECT_EQ(e.Message(), "Cannot change the size of This image type");
    }
    std::unique_ptr<TGraphic> th(a->GetThumbnail(100, 100));
    ASSERT_NE(th, nullptr);
    EXPECT_NE(dynamic_cast<TBMPImage*>(th.get()), nullptr);
    EXPECT_EQ(th->Width(), 100);
    EXPECT_EQ(th->Height(), 50);
    TGPGraphic b;
    b.Assign(a);
    EXPECT_EQ(b.GetImage(), a->GetImage()) << "shared";
    delete a;
    EXPECT_EQ(b.Width(), 400);
    // Drawing on a canvas without a handle does nothing; on a bitmap's canvas it draws.
    TCanvas none;
    b.Draw(&none, TRect{0, 0, 10, 10});
    TBitmap target;
    target.SetSize(40, 20);
    target.Canvas()->StretchDraw(TRect{0, 0, 40, 20}, &b);
    EXPECT_NE(target.Canvas()->GetPixel(20, 10), clBlack);
    // An empty picture can be sized: a blank 32-bit bitmap.
    TGPGraphic e;
    e.SetWidth(5);
    e.SetHeight(4);
    ASSERT_FALSE(e.Empty());
    PixelFormat pf;
    GdipGetImagePixelFormat(e.GetImage(), &pf);
    EXPECT_EQ(pf, PixelFormat32bppARGB);
    // Persistent form: count and bytes.
    TMemoryStream d;
    b.WriteData(d);
    d.SetPosition(0);
    TGPGraphic r;
    r.ReadData(d);
    EXPECT_EQ(r.Width(), 400);
    EXPECT_TRUE(r.Equals(&b));
}

TEST(Pictures, BitmapsInAndOutAndRegistration) {
    TBitmap bmp;
    bmp.SetSize(3, 2);
    bmp.Canvas()->Brush()->SetColor(clRed);
    bmp.Canvas()->FillRect(TRect{0, 0, 3, 2});
    bmp.Canvas()->SetPixel(0, 0, clLime);
    bmp.SetTransparent(true);
    bmp.SetTransparentColor(clLime);
    TGPGraphic g;
    g.Assign(&bmp);
    ARGB c;
    GdipBitmapGetPixel(g.GetImage(), 0, 0, &c);
    EXPECT_EQ(c >> 24, 0u) << "the key colour is transparent";
    GdipBitmapGetPixel(g.GetImage(), 1, 1, &c);
    EXPECT_EQ(c, 0xFFFF0000u);
    TBitmap back;
    back.Assign(&g);
    EXPECT_EQ(back.Width(), 3);
    EXPECT_EQ(back.Canvas()->GetPixel(2, 1), clRed);
    RegisterPictureFormats();
    TPicture p;
    std::string path = WriteFile("pic.jpg", Encoded(8, 8, EncoderClsidJPEG));
    p.LoadFromFile(path);
    EXPECT_NE(dynamic_cast<TJPEGImage*>(p.Graphic()), nullptr);
    for (const char* ext : {"jfif", "jpeg", "png", "gif", "tif", "tiff"})
        EXPECT_NE(TPicture::FileFormatFor(ext), nullptr);
    UnregisterPictureFormats();
    EXPECT_EQ(TPicture::FileFormatFor("png"), nullptr);
    TGPGraphic bad;
    TMemoryStream junk;
    junk.WriteBuffer("nonsense", 8);
    junk.SetPosition(0);
    try {
        bad.LoadFromStream(junk);
        FAIL();
    } catch (const GDIPlusException& e) {
        EXPECT_EQ(e.Message(), "GdiplusUnknownImageFormat");
    }
    EXPECT_TRUE(bad.Empty()) << "a failed load leaves an empty picture";
}

TEST(ImageFormats, ExtensionsAndFonts) {
    EXPECT_EQ(GetImageFormatByExt("png"), 4);
    EXPECT_EQ(GetImageFormatByExt("PNG"), 4);
    EXPECT_EQ(GetImageFormatByExt("tif"), 6);
    EXPECT_EQ(GetImageFormatByExt("jfif"), 2);
    EXPECT_EQ(GetImageFormatByExt(""), 2);
    EXPECT_EQ(GetImageFormatByFileName("/a/b/noext"), 2);
    EXPECT_EQ(GetImageFormatByFileName("/a/b.c/picture.Bmp"), 1);
    std::unique_ptr<TGPFont> f(CreateGPFont("DejaVu Sans", 1 | 16, 0));
    EXPECT_EQ(f->Size(), 8.0f);
    EXPECT_EQ(f->Style(), 1) << "only the four style bits";
    std::unique_ptr<TGPFont> fb(CreateGPFont("Face That Is Not Installed", 2, 13));
    EXPECT_EQ(fb->FamilyName(), "Sans");
    EXPECT_EQ(fb->Size(), 13.0f);
    std::unique_ptr<TGPFont> nan(CreateGPFont("DejaVu Sans", 0, std::nanf("")));
    EXPECT_EQ(nan->Size(), 8.0f);
}

namespace {
struct TFrameSink : TObject {
    int Calls = 0;
    void OnFrame(TObject*) { ++Calls; }
};
} // namespace

TEST(Animation, FrameTimingFromDelays) {
    GpImage img;
    for (int i = 0; i < 3; ++i) {
        TGpFrame f;
        f.W = f.H = 1;
        f.Argb = {0xFF000000u + i};
        f.DelayCs = i == 0 ? 7 : 0;
        img.Frames.push_back(f);
    }
    img.FrameDimension = FrameDimensionTime;
    img.HasDelays = true;
    TGPImageAnimator a(&img);
    ASSERT_TRUE(a.FAnimated);
    EXPECT_EQ(a.FDelays, (std::vector<int>{7, 10, 10})) << "0 reads as 10";
    a.Advance();
    EXPECT_EQ(a.FFrameIndex, 0) << "elapsed 5 of 7";
    a.Advance();
    EXPECT_EQ(a.FFrameIndex, 1) << "elapsed 10: two ticks, 100 ms";
    EXPECT_TRUE(a.FChanged);
    a.UpdateFrame();
    EXPECT_EQ(img.Active, 1);
    img.HasDelays = false; // without delay values every tick changes the frame
    TGPImageAnimator b(&img);
    b.Advance();
    EXPECT_EQ(b.FFrameIndex, 1);
    b.Advance();
    b.Advance();
    EXPECT_EQ(b.FFrameIndex, 0) << "loops";
}

TEST(Animation, ThreadLifecycle) {
    GpImage still;
    TGpFrame f;
    f.W = f.H = 1;
    f.Argb = {0};
    still.Frames.push_back(f);
    TFrameSink sink, other;
    EXPECT_EQ(TGPImageAnimator::Animate(&still, MakeEvent<&TFrameSink::OnFrame>(&sink)), nullptr);
    EXPECT_EQ(TGPAnimatorThread::Current(), nullptr) << "no thread for a still image";
    GpImage anim = still;
    anim.Frames.push_back(f);
    anim.FrameDimension = FrameDimensionTime;
    TGPImageAnimator* a1 = TGPImageAnimator::Animate(&anim, MakeEvent<&TFrameSink::OnFrame>(&sink));
    ASSERT_NE(a1, nullptr);
    ASSERT_NE(TGPAnimatorThread::Current(), nullptr);
    TGPImageAnimator::Animate(&anim, MakeEvent<&TFrameSink::OnFrame>(&sink));
    EXPECT_EQ(TGPAnimatorThread::Current()->List()->Count(), 1) << "same handler: one animator";
    // Two sinks share the code of the same method: handlers are told apart by their code.
    TGPImageAnimator::StopAnimate(&anim, MakeEvent<&TFrameSink::OnFrame>(&other));
    EXPECT_EQ(TGPAnimatorThread::Current(), nullptr) << "the last stop destroys the thread";
    ASSERT_NE(TGPImageAnimator::Animate(&anim, MakeEvent<&TFrameSink::OnFrame>(&sink)), nullptr);
    EXPECT_NE(TGPAnimatorThread::Current(), nullptr) << "a new thread";
    TGPAnimatorThread::Shutdown();
    EXPECT_EQ(TGPAnimatorThread::Current(), nullptr);
}

// Fontconfig keeps its configuration for the life of the process: not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace {
int WriteGif(GifFileType* gif, const GifByteType* buf, int n) {
    auto* v = static_cast<std::vector<uint8_t>*>(gif->UserData);
    v->insert(v->end(), buf, buf + n);
    return n;
}
std::vector<uint8_t> TwoFrameGif() {
    std::vector<uint8_t> out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, WriteGif, &err);
    GifColorType colors[2] = {{255, 0, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colors);
    EGifPutScreenDesc(gif, 2, 2, 1, 0, map);
    for (int f = 0; f < 2; ++f) {
        GraphicsControlBlock gcb{};
        gcb.DelayTime = 1;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        EGifPutImageDesc(gif, 0, 0, 2, 2, false, nullptr);
        GifPixelType line[2] = {static_cast<GifPixelType>(f), static_cast<GifPixelType>(f)};
        EGifPutLine(gif, line, 2);
        EGifPutLine(gif, line, 2);
    }
    GifFreeMapObject(map);
    EGifCloseFile(gif, &err);
    return out;
}
struct TCounter : TObject {
    int Frames = 0;
    void OnFrame(TObject*) { ++Frames; }
};
void LoadTwoFrameGif(TGIFImage& Gif) {
    auto bytes = TwoFrameGif();
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    s.SetPosition(0);
    Gif.LoadFromStream(s);
}
// Services the interface thread's queue and the hidden windows until done() or a bound.
template <typename F> bool PumpUntil(F done) {
    for (int i = 0; i < 4000 && !done(); ++i) {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&m);
        CheckSynchronize(1);
    }
    return done();
}
} // namespace

// A picture assigned from a loaded one and set playing plays on when the loaded one goes (as
// the main window's banner does): before, that one's end stopped the image for both.
TEST(Animation, APictureAssignedFromAnotherPlaysOnWhenThatOneGoes) {
    InitMainThread();
    uint32_t tick = TGPAnimatorThread::TickMs;
    TGPAnimatorThread::TickMs = 1;
    TCounter counter;
    TGIFImage shown;
    {
        TGIFImage loaded;
        LoadTwoFrameGif(loaded);
        shown.Assign(&loaded);
        shown.OnFrameChanged = MakeEvent<&TCounter::OnFrame>(&counter);
        shown.SetAnimate(true);
    }
    ASSERT_NE(TGPAnimatorThread::Current(), nullptr) << "the image stopped with the copy";
    EXPECT_TRUE(PumpUntil([&] { return counter.Frames >= 2; }));
    shown.SetAnimate(false);
    EXPECT_EQ(TGPAnimatorThread::Current(), nullptr);
    TGPAnimatorThread::TickMs = tick;
}

TEST(Animation, PicturesChangeFramesOnTheInterfaceThreadAndTheIdleThreadEnds) {
    InitMainThread();
    uint32_t tick = TGPAnimatorThread::TickMs, idle = TGPAnimatorThread::IdleMs;
    TGPAnimatorThread::TickMs = 1;
    TGPAnimatorThread::IdleMs = 20;
    TCounter counter;
    {
        TGIFImage gif;
        LoadTwoFrameGif(gif);
        gif.OnFrameChanged = MakeEvent<&TCounter::OnFrame>(&counter);
        gif.SetAnimate(true);
        ASSERT_NE(TGPAnimatorThread::Current(), nullptr);
        EXPECT_TRUE(PumpUntil([&] { return counter.Frames >= 2; }));
        gif.SetAnimate(false);
        EXPECT_EQ(TGPAnimatorThread::Current(), nullptr);
        EXPECT_EQ(gif.GetImage()->Active, 0) << "frame 0 selected again";
    }
    // A thread left without animators ends by itself after its idle time.
    GpImage anim;
    TGpFrame f;
    f.W = f.H = 1;
    f.Argb = {0};
    anim.Frames = {f, f};
    anim.FrameDimension = FrameDimensionTime;
    ASSERT_NE(TGPImageAnimator::Animate(&anim, MakeEvent<&TCounter::OnFrame>(&counter)), nullptr);
    TGPAnimatorThread::Current()->List()->RemoveImage(&anim, false, nullptr); // emptied behind its back
    EXPECT_TRUE(PumpUntil([] { return TGPAnimatorThread::Current() == nullptr; }));
    TGPAnimatorThread::TickMs = tick;
    TGPAnimatorThread::IdleMs = idle;
}
