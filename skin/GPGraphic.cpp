#include "GPGraphic.h"

#include <cstring>
#include <fstream>
#include <memory>

#include "GPAnimator.h"
#include "Quantizer.h"
#include "rtl/MathUtils.h"

VC_PUBLISH(TGPGraphic) {}
VC_PUBLISH(TBMPImage) {}
VC_PUBLISH(TICONImage) {}
VC_PUBLISH(TJPEGImage) {}
VC_PUBLISH(TPNGImage) {}
VC_PUBLISH(TGIFImage) {}
VC_PUBLISH(TTIFImage) {}

TGPImageData::~TGPImageData() {
    if (FImage) GdipDisposeImage(FImage);
}

TPixelFormat FrameworkPixelFormat(PixelFormat f) {
    switch (f) {
    case PixelFormat1bppIndexed:
        return pf1bit;
    case PixelFormat4bppIndexed:
        return pf4bit;
    case PixelFormat8bppIndexed:
        return pf8bit;
    case PixelFormat16bppRGB555:
    case PixelFormat16bppRGB565:
    case PixelFormat16bppARGB1555:
    case PixelFormat16bppGrayScale:
        return pf16bit;
    case PixelFormat24bppRGB:
        return pf24bit;
    case PixelFormat32bppRGB:
    case PixelFormat32bppARGB:
    case PixelFormat32bppPARGB:
        return pf32bit;
    default:
        return pfCustom;
    }
}

PixelFormat ImagingPixelFormat(TPixelFormat f) {
    switch (f) {
    case pf1bit:
        return PixelFormat1bppIndexed;
    case pf4bit:
        return PixelFormat4bppIndexed;
    case pf8bit:
        return PixelFormat8bppIndexed;
    case pf15bit:
    case pf16bit:
        return PixelFormat16bppRGB555;
    case pf24bit:
        return PixelFormat24bppRGB;
    case pf32bit:
        return PixelFormat32bppARGB;
    case pfCustom:
        return PixelFormat48bppRGB;
    default:
        return PixelFormatUndefined;
    }
}

// ---- TGPGraphic -----------------------------------------------------------------------------

TGPGraphic::TGPGraphic() {
    NewImageData();
}

TGPGraphic::~TGPGraphic() {
    StopAnimation();
    if (FImage) FImage->Release();
}

void TGPGraphic::NewImageData() {
    StopAnimation();
    if (FImage) FImage->Release();
    FImage = new TGPImageData;
    FImage->Reference();
}

GpImage* TGPGraphic::GetImage() const {
    return FImage ? FImage->FImage : nullptr;
}
bool TGPGraphic::GetEmpty() {
    return !GetImage();
}
int TGPGraphic::GetHeight() {
    return FImage->FHeight;
}
int TGPGraphic::GetWidth() {
    return FImage->FWidth;
}

void TGPGraphic::SetImage(GpImage* image, std::vector<uint8_t> source) {
    FImage->FImage = image;
    FImage->FSource = std::move(source);
    FImage->FSourceFormat = ImageFormatUndefined;
    if (image && !FImage->FSource.empty()) GdipGetImageRawFormat(image, &FImage->FSourceFormat);
    ReadProperties();
}

void TGPGraphic::ReadProperties() {
    GpImage* img = GetImage();
    if (!img) {
        FImage->FWidth = FImage->FHeight = 0;
        FPixelFormat = static_cast<TPixelFormat>(0);
        return;
    }
    uint32_t w = 0, h = 0, flags = 0;
    GdipGetImageWidth(img, &w);
    GdipGetImageHeight(img, &h);
    GdipGetImageFlags(img, &flags);
    FImage->FWidth = static_cast<int>(w);
    FImage->FHeight = static_cast<int>(h);
    if (!(flags & ImageFlagsHasRealPixelSize) && (flags & ImageFlagsHasRealDPI)) {
        float dx = 0, dy = 0;
        GdipGetImageHorizontalResolution(img, &dx);
        GdipGetImageVerticalResolution(img, &dy);
        int screen = GetDeviceCaps(nullptr, LOGPIXELSY);
        int rx = static_cast<int>(Round(dx)), ry = static_cast<int>(Round(dy));
        if (rx > 0 && ry > 0) {
            FImage->FWidth = MulDiv(static_cast<int>(w), screen, rx);
            FImage->FHeight = MulDiv(static_cast<int>(h), screen, ry);
        }
    }
    ::PixelFormat pf = 0;
    GdipGetImagePixelFormat(img, &pf);
    FPixelFormat = FrameworkPixelFormat(pf);
    if (FRawFormat == ImageFormatUndefined) GdipGetImageRawFormat(img, &FRawFormat);
}

void TGPGraphic::Assign(TPersistent* Source) {
    if (auto* g = dynamic_cast<TGPGraphic*>(Source)) {
        if (g == this) return;
        StopAnimation();
        g->FImage->Reference();
        FImage->Release();
        FImage = g->FImage;
        FPixelFormat = g->FPixelFormat;
        UpdateAnimation();
        Changed(this);
        return;
    }
    if (auto* b = dynamic_cast<TBitmap*>(Source)) {
        NewImageData();
        if (!b->Empty()) {
            GpBitmap* bmp = nullptr;
            GdipCheck(GdipCreateBitmapFromHBITMAP(b->Handle(), b->Palette(), &bmp));
            if (b->GetTransparent()) { // the key colour becomes transparent in an ARGB copy
                COLORREF key = ColorToRGB(b->TransparentColor());
                GpBitmap* argb = nullptr;
                GdipCloneBitmapAreaI(0, 0, b->Width(), b->Height(), PixelFormat32bppARGB, bmp, &argb);
                uint32_t k = ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
                for (auto& c : argb->Cur().Argb)
                    if ((c & 0xFFFFFF) == k) c = 0;
                argb->Flags |= ImageFlagsHasAlpha;
                GdipDisposeImage(bmp);
                bmp = argb;
            }
            SetImage(bmp, {});
            FImage->FWidth = b->Width();
            FImage->FHeight = b->Height();
        }
        Changed(this);
        return;
    }
    TGraphic::Assign(Source);
}

void TGPGraphic::AssignTo(TPersistent* Dest) {
    if (auto* b = dynamic_cast<TBitmap*>(Dest)) {
        if (!GetImage()) return;
        std::vector<uint8_t> bytes;
        GdipCheck(GdipSaveImageToStream(GetImage(), &bytes, &EncoderClsidBMP, nullptr));
        TMemoryStream m;
        m.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
        m.SetPosition(0);
        b->LoadFromStream(m);
        return;
    }
    if (auto* g = dynamic_cast<TGPGraphic*>(Dest)) {
        g->Assign(this);
        return;
    }
    TGraphic::AssignTo(Dest);
}

void TGPGraphic::Draw(TCanvas* ACanvas, const TRect& R) {
    GpImage* img = GetImage();
    if (!img || !ACanvas) return;
    auto paint = [&](GpGraphics* g) {
        GdipSetInterpolationMode(g, InterpolationMode);
        GdipSetSmoothingMode(g, SmoothingMode);
        GdipSetPixelOffsetMode(g, PixelOffsetModeHalf);
        GdipDrawImageRectI(g, img, R.Left, R.Top, R.Width(), R.Height());
    };
    if (auto* gc = dynamic_cast<TGPCanvas*>(ACanvas)) {
        gc->ReleaseGraphicsDC(); // no context may be outstanding while the graphics object draws
        paint(gc->Graphics());
        return;
    }
    if (!ACanvas->HandleAllocated()) return;
    GpGraphics* g = nullptr;
    try {
        if (GdipCreateFromHDC(ACanvas->GetHandle(), &g) == Ok) paint(g);
    } catch (...) {
    }
    if (g) GdipDeleteGraphics(g);
}

bool TGPGraphic::Equals(TGraphic* Graphic) {
    auto* g = dynamic_cast<TGPGraphic*>(Graphic);
    if (!g) return false;
    if (GetImage() && g->GetImage()) return TGraphic::Equals(Graphic);
    return FImage == g->FImage;
}

void TGPGraphic::MakeBlank() {
    ::PixelFormat pf = ImagingPixelFormat(FPixelFormat);
    if (FImage->FWidth <= 0 || FImage->FHeight <= 0 || pf == PixelFormatUndefined) return;
    int w = FImage->FWidth, h = FImage->FHeight;
    NewImageData();
    GpBitmap* b = nullptr;
    GdipCheck(GdipCreateBitmapFromScan0(w, h, 0, pf, nullptr, &b));
    FImage->FImage = b;
    FImage->FWidth = w;
    FImage->FHeight = h;
}

void TGPGraphic::SetSize(int AWidth, int AHeight) {
    if (!FResizable && !GetEmpty())
        throw EInvalidGraphicOperation("Cannot change the size of This image type");
    if (FImage->RefCount() > 1) { // a shared holder is not changed for the other pictures
        int w = FImage->FWidth, h = FImage->FHeight;
        NewImageData();
        FImage->FWidth = w, FImage->FHeight = h;
    }
    FImage->FWidth = AWidth;
    FImage->FHeight = AHeight;
    if (AWidth && AHeight && FPixelFormat) MakeBlank();
    Changed(this);
}

void TGPGraphic::SetWidth(int Value) {
    SetSize(Value, FImage->FHeight);
}
void TGPGraphic::SetHeight(int Value) {
    SetSize(FImage->FWidth, Value);
}

void TGPGraphic::SetResizable(bool Value) {
    if (FResizable == Value) return;
    FResizable = Value;
    if (Value && FImage->FWidth && FImage->FHeight && FPixelFormat) MakeBlank();
}

void TGPGraphic::SetAnimate(bool Value) {
    if (FAnimate == Value) return;
    FAnimate = Value;
    UpdateAnimation();
}

void TGPGraphic::StopAnimation() {
    // Animators are told apart by their handler's code, the same for every picture: a copy
    // going away (the one a picture was assigned from) would stop the image for all of them.
    if (!FAnimating) return;
    FAnimating = false;
    if (FImage && FImage->FImage && FImage->FAnimator) {
        FImage->FAnimator = nullptr;
        TGPImageAnimator::StopAnimate(FImage->FImage, MakeEvent<&TGPGraphic::FrameChanged>(this));
    }
}

void TGPGraphic::UpdateAnimation() {
    GpImage* img = GetImage();
    if (!img) return;
    if (FAnimate) {
        FImage->FAnimator = TGPImageAnimator::Animate(img, MakeEvent<&TGPGraphic::FrameChanged>(this));
        FAnimating = FImage->FAnimator != nullptr;
    } else if (FAnimating) {
        StopAnimation();
        GdipImageSelectActiveFrame(img, &FrameDimensionTime, 0);
        FrameChanged(this);
    }
}

void TGPGraphic::FrameChanged(TObject* Sender) {
    if (auto* a = dynamic_cast<TGPImageAnimator*>(Sender)) a->UpdateFrame();
    if (OnFrameChanged)
        OnFrameChanged(Sender);
    else
        Changed(this);
}

void TGPGraphic::LoadFromFile(const std::string& FileName) {
    if (StreamLoading) {
        TGraphic::LoadFromFile(FileName);
        return;
    }
    NewImageData();
    GpImage* img = nullptr;
    GdipCheck(FResizable ? GdipCreateBitmapFromFile(FileName.c_str(), &img)
                         : GdipLoadImageFromFile(FileName.c_str(), &img));
    SetImage(img, {});
    UpdateAnimation();
    Changed(this);
}

void TGPGraphic::LoadFromStream(TStream& Stream) {
    NewImageData();
    int64_t n = Stream.Size() - Stream.Position();
    std::vector<uint8_t> bytes(n > 0 ? static_cast<size_t>(n) : 0);
    if (n > 0) Stream.ReadBuffer(bytes.data(), static_cast<int32_t>(n));
    GpImage* img = nullptr;
    GdipCheck(FResizable ? GdipCreateBitmapFromStream(bytes.data(), bytes.size(), &img)
                         : GdipLoadImageFromStream(bytes.data(), bytes.size(), &img));
    SetImage(img, std::move(bytes));
    UpdateAnimation();
    Changed(this);
}

void TGPGraphic::SaveToFile(const std::string& FileName) {
    SaveAs(ImageFormatUndefined, FileName, nullptr);
}
void TGPGraphic::SaveToStream(TStream& Stream) {
    SaveAs(ImageFormatUndefined, {}, &Stream);
}

namespace {
void WriteBytes(const std::vector<uint8_t>& bytes, const std::string& fileName, TStream* stream) {
    if (!fileName.empty()) {
        TFileStream f(fileName, fmCreate);
        if (!bytes.empty()) f.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    } else if (stream && !bytes.empty()) {
        stream->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
}

bool EncoderFor(const GUID& format, CLSID& clsid) {
    uint32_t n = 0, size = 0;
    GdipGetImageEncodersSize(&n, &size);
    std::vector<ImageCodecInfo> list(n);
    GdipGetImageEncoders(n, size, list.data());
    for (const auto& c : list)
        if (c.FormatID == format) {
            clsid = c.Clsid;
            return true;
        }
    return false;
}
} // namespace

bool TGPGraphic::SaveSourceBytes(const GUID& format, const std::string& FileName, TStream* Stream) {
    if (FImage->FSource.empty()) return false;
    CLSID clsid;
    if (format != FImage->FSourceFormat && EncoderFor(format, clsid)) return false;
    WriteBytes(FImage->FSource, FileName, Stream);
    return true;
}

void TGPGraphic::Encode(const CLSID& encoder, const EncoderParameters* params, const std::string& FileName,
                        TStream* Stream) {
    std::vector<uint8_t> bytes;
    GdipCheck(GdipSaveImageToStream(GetImage(), &bytes, &encoder, params));
    WriteBytes(bytes, FileName, Stream);
}

void TGPGraphic::SaveAs(const GUID& own, const std::string& FileName, TStream* Stream) {
    GpImage* img = GetImage();
    if (!img) return;
    GUID format = FRawFormat;
    if (format == ImageFormatUndefined) format = own;
    if (format == ImageFormatUndefined) GdipGetImageRawFormat(img, &format);
    if (SaveSourceBytes(format, FileName, Stream)) return;
    if (format == ImageFormatJPEG) {
        uint32_t quality = JPEGQuality, transform = JPEGTransform;
        std::vector<uint8_t> block(sizeof(EncoderParameters) + sizeof(EncoderParameter));
        auto* p = reinterpret_cast<EncoderParameters*>(block.data());
        p->Count = transform ? 2 : 1;
        p->Parameter[0] = {EncoderQuality, 1, EncoderParameterValueTypeLong, &quality};
        (&p->Parameter[0])[1] = {EncoderTransformation, 1, EncoderParameterValueTypeLong, &transform};
        Encode(EncoderClsidJPEG, p, FileName, Stream);
    } else if (format == ImageFormatGIF) {
        // Reduced to 255 colours first; when that fails the encoder reduces on its own.
        int64_t start = Stream ? Stream->Position() : 0;
        try {
            TOctreeQuantizer q(255, 8);
            std::unique_ptr<GpBitmap, GpStatus (*)(GpImage*)> reduced(q.Quantize(img), &GdipDisposeImage);
            std::vector<uint8_t> bytes;
            GdipCheck(GdipSaveImageToStream(reduced.get(), &bytes, &EncoderClsidGIF, nullptr));
            WriteBytes(bytes, FileName, Stream);
        } catch (const Exception&) {
            if (Stream) Stream->SetPosition(start);
            Encode(EncoderClsidGIF, nullptr, FileName, Stream);
        }
    } else if (format == ImageFormatPNG) {
        Encode(EncoderClsidPNG, nullptr, FileName, Stream);
    } else if (format == ImageFormatTIFF) {
        Encode(EncoderClsidTIFF, nullptr, FileName, Stream);
    } else if (format == ImageFormatBMP || format == ImageFormatMemoryBMP) {
        Encode(EncoderClsidBMP, nullptr, FileName, Stream);
    } else if (format == ImageFormatIcon) {
        Encode(EncoderClsidICO, nullptr, FileName, Stream);
    } else {
        CLSID clsid;
        if (!EncoderFor(format, clsid)) throw GDIPlusException(FileNotFound);
        Encode(clsid, nullptr, FileName, Stream);
    }
}

TGraphic* TGPGraphic::GetThumbnail(int AWidth, int AHeight) {
    GpImage* img = GetImage();
    if (!img) return nullptr;
    uint32_t iw = 0, ih = 0;
    GdipGetImageWidth(img, &iw);
    GdipGetImageHeight(img, &ih);
    int w = AWidth, h = AHeight;
    int64_t a = static_cast<int64_t>(iw) * h, b = static_cast<int64_t>(ih) * w;
    if (a != b && w >= 1 && h >= 1 && iw && ih) {
        if (b <= a) // the box is relatively taller
            h = MulDiv(w, static_cast<int>(ih), static_cast<int>(iw));
        else
            w = MulDiv(h, static_cast<int>(iw), static_cast<int>(ih));
    }
    GpImage* thumb = nullptr;
    if (w < 1 || h < 1 ||
        GdipGetImageThumbnail(img, static_cast<uint32_t>(w), static_cast<uint32_t>(h), &thumb, nullptr,
                              nullptr) != Ok)
        return nullptr;
    auto* out = new TBMPImage;
    out->SetImage(thumb, {});
    return out;
}

// ---- Format classes -------------------------------------------------------------------------

#define VC_GP_IMAGE_IMPL(Name, Format)                                                                       \
    Name::Name() {                                                                                           \
        FRawFormat = Format;                                                                                 \
    }                                                                                                        \
    void Name::SaveToFile(const std::string& FileName) {                                                     \
        SaveAs(Format, FileName, nullptr);                                                                   \
    }                                                                                                        \
    void Name::SaveToStream(TStream& Stream) {                                                               \
        SaveAs(Format, {}, &Stream);                                                                         \
    }
VC_GP_IMAGE_IMPL(TBMPImage, ImageFormatBMP)
VC_GP_IMAGE_IMPL(TICONImage, ImageFormatIcon)
VC_GP_IMAGE_IMPL(TPNGImage, ImageFormatPNG)
VC_GP_IMAGE_IMPL(TGIFImage, ImageFormatGIF)
VC_GP_IMAGE_IMPL(TTIFImage, ImageFormatTIFF)
#undef VC_GP_IMAGE_IMPL
TJPEGImage::TJPEGImage() {
    FRawFormat = ImageFormatJPEG;
    JPEGQuality = 90;
}
void TJPEGImage::SaveToFile(const std::string& FileName) {
    SaveAs(ImageFormatJPEG, FileName, nullptr);
}
void TJPEGImage::SaveToStream(TStream& Stream) {
    SaveAs(ImageFormatJPEG, {}, &Stream);
}

// ---- Canvas ---------------------------------------------------------------------------------

TGPCanvas::~TGPCanvas() {
    ReleaseGraphicsDC();
}

void TGPCanvas::CreateHandle() {
    if (!FGraphics || FDC) return;
    if (GdipGetDC(FGraphics, &FDC) == Ok) FHandle = FDC;
}

void TGPCanvas::ReleaseGraphicsDC() {
    if (!FDC) return;
    SetHandle(nullptr);
    GdipReleaseDC(FGraphics, FDC);
    FDC = nullptr;
}

// ---- Registration ---------------------------------------------------------------------------

void RegisterPictureFormats() {
    TPicture::RegisterFileFormat("jfif", "JPEG Image File", &CreateGraphicOf<TJPEGImage>);
    TPicture::RegisterFileFormat("jpeg", "JPEG Image File", &CreateGraphicOf<TJPEGImage>);
    TPicture::RegisterFileFormat("jpg", "JPEG Image File", &CreateGraphicOf<TJPEGImage>);
    TPicture::RegisterFileFormat("png", "Portable Network Graphics", &CreateGraphicOf<TPNGImage>);
    TPicture::RegisterFileFormat("gif", "GIF CompuServe GIF", &CreateGraphicOf<TGIFImage>);
    TPicture::RegisterFileFormat("tif", "Tag Image File Format", &CreateGraphicOf<TTIFImage>);
    TPicture::RegisterFileFormat("tiff", "Tag Image File Format", &CreateGraphicOf<TTIFImage>);
}

void UnregisterPictureFormats() {
    for (TGraphicCreator c : {&CreateGraphicOf<TJPEGImage>, &CreateGraphicOf<TPNGImage>,
                              &CreateGraphicOf<TGIFImage>, &CreateGraphicOf<TTIFImage>})
        TPicture::UnregisterGraphicClass(c);
}
