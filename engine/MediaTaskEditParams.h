#pragma once
// What the video editor sets on a task: picture adjustments, crop, flips, rotation, volume, a
// picture or text watermark, a text and subtitle layer and the output splitting. Overlay
// positions and sizes are kept as fractions of the output picture.
#include "engine/DibImage.h"
#include "rtl/Object.h"
#include "rtl/Types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace engine {

class TMediaTask;
class TVideoMediaProcessor;
class TAudioMediaProcessor;

// The watermark as the processing library takes it. The two picture slots carry the bitmap
// library's handle of the image (the call itself passes the image's addresses).
struct TWatermarkRecord {
    uint32_t BitmapInfo;
    uint32_t Bits;
    float Left, Top, Right, Bottom; // fractions of the output
    int32_t Opacity;
};
static_assert(sizeof(TWatermarkRecord) == 28);
static_assert(offsetof(TWatermarkRecord, Left) == 8);
static_assert(offsetof(TWatermarkRecord, Opacity) == 24);

// The text and subtitle layer.
struct TSubPictureRecord {
    uint32_t SubtitleID;
    uint32_t NoSubtitle;    // all bits set unless the subtitle mode is 1
    char16_t FontName[128]; // terminated
    int32_t FontSize;
    uint32_t FontStyle;
    uint32_t Color; // RGB
    uint8_t Reserved[32];
    int32_t Value;
    int32_t X, Y; // output pixels
    int32_t Opacity;
};
static_assert(sizeof(TSubPictureRecord) == 324);
static_assert(offsetof(TSubPictureRecord, FontName) == 8);
static_assert(offsetof(TSubPictureRecord, FontSize) == 264);
static_assert(offsetof(TSubPictureRecord, FontStyle) == 268);
static_assert(offsetof(TSubPictureRecord, Color) == 272);
static_assert(offsetof(TSubPictureRecord, Value) == 308);
static_assert(offsetof(TSubPictureRecord, X) == 312);
static_assert(offsetof(TSubPictureRecord, Opacity) == 320);

// A subtitle file with the layer: the slot carries the handle of a block holding the file name
// (UTF-16, terminated), then bytes 4 to 319 of the sub-picture record.
struct TSubPictureFileRecord {
    uint32_t FileName;
    uint8_t Rest[316];
};
static_assert(sizeof(TSubPictureFileRecord) == 320);

struct TSinglePoint {
    float X = 0, Y = 0;
};

// A font as the bitmap and text libraries take it: name, size in points, colour as RGB and
// style bits. The interface turns its own font objects into this.
struct TFontDescription {
    std::string Name = "Sans";
    int32_t Size = 36;
    uint32_t Color = 0xFFFFFF; // 0x00BBGGRR
    TFontStyles Style = 0;
    bool operator==(const TFontDescription&) const = default;
};

enum TWatermarkKind : uint8_t { wkPicture = 0, wkText = 1 };
enum TSplitMode : int32_t { smNone = 0, smDuration = 1, smSize = 2 };

class TMediaTaskEditParams : public TObject {
public:
    explicit TMediaTaskEditParams(TMediaTask* owner);
    ~TMediaTaskEditParams() override;
    virtual void Assign(const TMediaTaskEditParams* other);

    TMediaTask* Owner() const { return FOwner; }

    bool CropModeChosen = false;
    int32_t Deinterlace = 0;
    int32_t Contrast = 0, ExFilter = 0, Saturation = 0, Brightness = 0;
    bool Flip1 = false, Flip2 = false;
    TRect CropRect{};
    int32_t Volume = 100;
    bool Mute = false;
    TSinglePoint WatermarkPos, WatermarkSize;
    // The output's display aspect when the place was set (0: unknown): the box keeps the shape
    // it had there on outputs shown in another shape.
    float WatermarkShape = 0;
    TWatermarkKind WatermarkKind = wkPicture;
    int32_t WatermarkTransparency = 0;
    std::string WatermarkText;
    std::string WatermarkFile;
    bool TextLayerEnabled = false;
    TSinglePoint TextPos;
    int32_t TextTransparency = 0;
    uint8_t SubtitleMode = 0;
    int32_t SubtitleValue = 0;
    double Rotation = 0;
    std::string SubtitleFile;
    int32_t CropMode = 1;
    int32_t SplitMode = smNone;
    int32_t SplitValue = 0;

    uint32_t GetFlipFlags() const;
    void SetFlipFlags(uint32_t bits);

    bool WatermarkEnabled() const { return FWatermarkEnabled; }
    void SetWatermarkEnabled(bool on);
    TFontDescription* WatermarkFont() { return &FWatermarkFont; }
    TFontDescription* TextFont() { return &FTextFont; }
    const TFontDescription* WatermarkFont() const { return &FWatermarkFont; }
    const TFontDescription* TextFont() const { return &FTextFont; }
    // A null font changes nothing.
    void SetWatermarkFont(const TFontDescription* font);
    void SetTextFont(const TFontDescription* font);
    // Keeps a copy of the image (none for null).
    void SetWatermarkImage(const TDibImage* image);
    // Null when the watermark is off; otherwise built on first use from the file or the text.
    TDibImage* GetWatermarkImage();
    // Forgets the cached image so the next use builds it again.
    void ClearWatermarkImage() { FWatermarkImage.reset(); }

    // Output pixels in, fractions of the output size kept (both 0 without an output size); the
    // watermark's box comes back in the shape it was shown in when it was set.
    void SetWatermarkPosition(const TPoint& p);
    void SetWatermarkSize(const TPoint& p);
    void SetTextPosition(const TPoint& p);
    TPoint GetWatermarkPosition() const;
    TPoint GetWatermarkSize() const;
    TPoint GetTextPosition() const;

    // The records the libraries receive.
    TWatermarkRecord BuildWatermarkRecord();
    TSubPictureRecord BuildSubPictureRecord() const;
    TTextImageRecord BuildTextImageRecord() const;

    // The deinterlace mode a conversion of a source of that size uses: HD sizes are always
    // deinterlaced (the processor still leaves pictures marked as whole frames alone).
    int32_t DeinterlaceFor(int32_t sourceWidth, int32_t sourceHeight) const;

    // The edits on a live processor (previews) ...
    void ApplyToVideoProcessor(TVideoMediaProcessor* processor);
    // ... and on the processor of a conversion of a source of that size.
    void ApplyToConversion(TVideoMediaProcessor* processor, int32_t sourceWidth, int32_t sourceHeight);
    void ApplyTextLayer(TVideoMediaProcessor* processor);
    void ApplyWatermark(TVideoMediaProcessor* processor);
    void ApplyVolume(TAudioMediaProcessor* processor) const;

private:
    void ApplyPictureEdits(TVideoMediaProcessor* processor, int32_t deinterlace);
    TSize OutputSize() const;
    TSinglePoint ToFraction(const TPoint& p) const;
    TPoint FromFraction(const TSinglePoint& f) const;
    // The watermark's place and size as fractions of the output it goes on now.
    std::pair<TSinglePoint, TSinglePoint> PlacedWatermark() const;

    TMediaTask* FOwner;
    bool FWatermarkEnabled = false;
    std::unique_ptr<TDibImage> FWatermarkImage;
    TFontDescription FWatermarkFont;
    TFontDescription FTextFont;
};

} // namespace engine
