#include "engine/MediaTaskEditParams.h"

#include "engine/MediaProcessors.h"
#include "engine/MediaTaskPro.h"
#include "foundation/WideFileUtils.h"
#include "media/core/HandleRegistry.h"
#include "rtl/MathUtils.h"

#include <algorithm>
#include <cstring>

namespace engine {

TMediaTaskEditParams::TMediaTaskEditParams(TMediaTask* owner) : FOwner(owner) {}

TMediaTaskEditParams::~TMediaTaskEditParams() = default;

void TMediaTaskEditParams::Assign(const TMediaTaskEditParams* o) {
    if (!o || o == this) return;
    CropModeChosen = o->CropModeChosen;
    Deinterlace = o->Deinterlace;
    Contrast = o->Contrast;
    ExFilter = o->ExFilter;
    Saturation = o->Saturation;
    Brightness = o->Brightness;
    Flip1 = o->Flip1;
    Flip2 = o->Flip2;
    CropRect = o->CropRect;
    Volume = o->Volume;
    Mute = o->Mute;
    FWatermarkImage = o->FWatermarkImage ? o->FWatermarkImage->Clone() : nullptr;
    FWatermarkEnabled = o->FWatermarkEnabled;
    WatermarkPos = o->WatermarkPos;
    WatermarkSize = o->WatermarkSize;
    WatermarkShape = o->WatermarkShape;
    WatermarkKind = o->WatermarkKind;
    WatermarkTransparency = o->WatermarkTransparency;
    WatermarkText = o->WatermarkText;
    WatermarkFile = o->WatermarkFile;
    FWatermarkFont = o->FWatermarkFont;
    TextLayerEnabled = o->TextLayerEnabled;
    TextPos = o->TextPos;
    TextTransparency = o->TextTransparency;
    SubtitleMode = o->SubtitleMode;
    SubtitleValue = o->SubtitleValue;
    FTextFont = o->FTextFont;
    Rotation = o->Rotation;
    SubtitleFile = o->SubtitleFile;
    CropMode = o->CropMode;
    // The output splitting belongs to the task's own conversion settings and is not carried.
}

uint32_t TMediaTaskEditParams::GetFlipFlags() const {
    return (Flip1 ? 1u : 0u) | (Flip2 ? 2u : 0u);
}

void TMediaTaskEditParams::SetFlipFlags(uint32_t bits) {
    Flip1 = (bits & 1) != 0;
    Flip2 = (bits & 2) != 0;
}

void TMediaTaskEditParams::SetWatermarkEnabled(bool on) {
    FWatermarkEnabled = on;
}

void TMediaTaskEditParams::SetWatermarkFont(const TFontDescription* font) {
    if (font) FWatermarkFont = *font;
}

void TMediaTaskEditParams::SetTextFont(const TFontDescription* font) {
    if (font) FTextFont = *font;
}

void TMediaTaskEditParams::SetWatermarkImage(const TDibImage* image) {
    FWatermarkImage.reset();
    if (image) FWatermarkImage = image->Clone();
}

TDibImage* TMediaTaskEditParams::GetWatermarkImage() {
    if (!FWatermarkEnabled) return nullptr;
    if (FWatermarkImage) return FWatermarkImage.get();
    try {
        if (WatermarkKind == wkPicture) {
            if (!WatermarkFile.empty() && WideFileExists(WatermarkFile)) {
                // With its alpha: what the picture leaves transparent shows the video.
                auto image = TDibImage::CreateFromFile32(WatermarkFile);
                if (image && image->GetWidth() > 0 && image->GetHeight() > 0)
                    FWatermarkImage = std::move(image);
            }
        } else if (!WatermarkText.empty()) {
            TTextImageRecord rec = BuildTextImageRecord();
            if (uint32_t handle = RenderNormalText(rec))
                FWatermarkImage = std::make_unique<TDibImage>(handle, THandleOwnership::Owned);
        }
    } catch (const Exception&) {
        FWatermarkImage.reset(); // no picture: the processor gets an empty watermark
    }
    return FWatermarkImage.get();
}

TSize TMediaTaskEditParams::OutputSize() const {
    TSize s;
    if (FOwner) FOwner->GetOutputSize(s.cx, s.cy);
    return s;
}

TSinglePoint TMediaTaskEditParams::ToFraction(const TPoint& p) const {
    TSize s = OutputSize();
    if (s.cx == 0 || s.cy == 0) return {};
    return {static_cast<float>(p.X) / static_cast<float>(s.cx),
            static_cast<float>(p.Y) / static_cast<float>(s.cy)};
}

TPoint TMediaTaskEditParams::FromFraction(const TSinglePoint& f) const {
    TSize s = OutputSize();
    return {static_cast<int32_t>(Round(static_cast<double>(f.X) * s.cx)),
            static_cast<int32_t>(Round(static_cast<double>(f.Y) * s.cy))};
}

void TMediaTaskEditParams::SetWatermarkPosition(const TPoint& p) {
    WatermarkPos = ToFraction(p);
    WatermarkShape = FOwner ? static_cast<float>(FOwner->GetOutputDisplayAspect()) : 0.0f;
}
void TMediaTaskEditParams::SetWatermarkSize(const TPoint& p) {
    WatermarkSize = ToFraction(p);
    WatermarkShape = FOwner ? static_cast<float>(FOwner->GetOutputDisplayAspect()) : 0.0f;
}
void TMediaTaskEditParams::SetTextPosition(const TPoint& p) {
    TextPos = ToFraction(p);
}
TPoint TMediaTaskEditParams::GetWatermarkPosition() const {
    return FromFraction(PlacedWatermark().first);
}
TPoint TMediaTaskEditParams::GetWatermarkSize() const {
    return FromFraction(PlacedWatermark().second);
}

// On an output shown in another shape than the one the place was set on, the box is as wide
// as it was shown, and keeps its place in the room beside it (an edge stays at its edge, the
// middle in the middle).
std::pair<TSinglePoint, TSinglePoint> TMediaTaskEditParams::PlacedWatermark() const {
    TSinglePoint pos = WatermarkPos, size = WatermarkSize;
    const double shown = FOwner ? FOwner->GetOutputDisplayAspect() : 0;
    if (WatermarkShape > 0 && shown > 0 && size.X > 0) {
        const float wide = std::min(1.0f, static_cast<float>(size.X * WatermarkShape / shown));
        pos.X = size.X < 1 ? std::clamp(pos.X / (1 - size.X), 0.0f, 1.0f) * (1 - wide) : 0.0f;
        size.X = wide;
    }
    return {pos, size};
}
TPoint TMediaTaskEditParams::GetTextPosition() const {
    return FromFraction(TextPos);
}

TWatermarkRecord TMediaTaskEditParams::BuildWatermarkRecord() {
    TWatermarkRecord rec{};
    TDibImage* image = GetWatermarkImage();
    if (!image) return rec;
    rec.BitmapInfo = image->Handle();
    rec.Bits = image->Handle();
    const auto [pos, size] = PlacedWatermark();
    rec.Left = pos.X;
    rec.Top = pos.Y;
    rec.Right = pos.X + size.X;
    rec.Bottom = pos.Y + size.Y;
    rec.Opacity = 100 - WatermarkTransparency;
    return rec;
}

TSubPictureRecord TMediaTaskEditParams::BuildSubPictureRecord() const {
    TSubPictureRecord rec;
    std::memset(&rec, 0, sizeof rec);
    if (!TextLayerEnabled) return rec;
    TMediaTaskMediaSource* source = FOwner ? FOwner->GetSource() : nullptr;
    rec.SubtitleID = source ? static_cast<uint32_t>(source->GetSubtitleID()) : 0;
    rec.NoSubtitle = SubtitleMode != 1 ? 0xFFFFFFFFu : 0;
    if (SubtitleMode != 0) {
        std::u16string name = Utf8ToUtf16(FTextFont.Name);
        size_t n = std::min<size_t>(name.size(), 127);
        std::memcpy(rec.FontName, name.data(), n * 2);
        rec.FontSize = FTextFont.Size;
        rec.FontStyle = FontStylesToTextStyle(FTextFont.Style);
        rec.Color = FTextFont.Color;
        rec.Value = SubtitleValue;
        TPoint p = GetTextPosition();
        rec.X = p.X;
        rec.Y = p.Y;
    }
    rec.Opacity = 100 - TextTransparency;
    return rec;
}

TTextImageRecord TMediaTaskEditParams::BuildTextImageRecord() const {
    TTextImageRecord rec;
    std::memset(&rec, 0, sizeof rec);
    FillTextImageRecord(rec, WatermarkText, FWatermarkFont.Name, FWatermarkFont.Color, FWatermarkFont.Size,
                        FontStylesToTextStyle(FWatermarkFont.Style));
    return rec;
}

int32_t TMediaTaskEditParams::DeinterlaceFor(int32_t w, int32_t h) const {
    return (w == 1280 && h == 720) || (w == 1920 && h == 1080) ? 1 : Deinterlace;
}

void TMediaTaskEditParams::ApplyToVideoProcessor(TVideoMediaProcessor* p) {
    ApplyPictureEdits(p, Deinterlace);
}

void TMediaTaskEditParams::ApplyToConversion(TVideoMediaProcessor* p, int32_t sourceWidth,
                                             int32_t sourceHeight) {
    ApplyPictureEdits(p, DeinterlaceFor(sourceWidth, sourceHeight));
}

void TMediaTaskEditParams::ApplyPictureEdits(TVideoMediaProcessor* p, int32_t deinterlace) {
    if (!p) return;
    p->SetCrop({CropRect.Left, CropRect.Top, CropRect.Right, CropRect.Bottom}, CropMode);
    p->SetBrightness(Brightness);
    p->SetContrast(Contrast);
    p->SetSaturation(Saturation);
    p->SetExFilterFlag(static_cast<uint32_t>(ExFilter));
    p->SetFlipFlag(GetFlipFlags());
    p->SetDeinterlace(deinterlace);
    p->SetRotation(static_cast<int32_t>(Round(Rotation)), 0);
    ApplyTextLayer(p);
    ApplyWatermark(p);
}

void TMediaTaskEditParams::ApplyTextLayer(TVideoMediaProcessor* p) {
    if (!p) return;
    if (!TextLayerEnabled) {
        p->SetUserSubPicture(nullptr, 100); // a previous text disappears
        return;
    }
    TSubPictureRecord rec = BuildSubPictureRecord();
    int32_t opacity = 100 - TextTransparency;
    if (SubtitleFile.empty()) {
        p->SetUserSubPicture(&rec, opacity);
        return;
    }
    std::u16string name = Utf8ToUtf16(SubtitleFile);
    name.push_back(u'\0');
    TSubPictureFileRecord fileRec{};
    fileRec.FileName = media::RegisterBlock(name.data(), name.size() * 2);
    std::memcpy(fileRec.Rest, reinterpret_cast<const uint8_t*>(&rec) + 4, sizeof fileRec.Rest);
    p->SetSubPicEx(&fileRec, opacity);
    media::ReleaseHandle(fileRec.FileName);
}

void TMediaTaskEditParams::ApplyWatermark(TVideoMediaProcessor* p) {
    if (!p) return;
    TWatermarkRecord rec = BuildWatermarkRecord();
    const TDibImage* image = rec.BitmapInfo ? FWatermarkImage.get() : nullptr;
    p->SetUserWatermarkImage(image ? image->GetBitmapInfo() : nullptr, image ? image->GetBits() : nullptr,
                             rec.Opacity, &rec.Left);
}

void TMediaTaskEditParams::ApplyVolume(TAudioMediaProcessor* p) const {
    if (p) p->SetVolume(Mute ? 0 : Volume);
}

} // namespace engine
