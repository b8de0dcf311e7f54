#pragma once
// Picture processing between a video stage and its consumer: crop, rotation, flips,
// deinterlacing, picture adjustments, size and frame rate on libavfilter, then the picture
// watermark blended in. Setters may come from another thread than the one pulling frames.
#include "FilterGraph.h"
#include "Stages.h"
#include "media/dataprocess/DataProcess.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace media::ff {

using media::TVideoSizeRecord;

// Crop modes: how a picture meets an output size of another shape.
enum TCropMode : int32_t { cmStretch = 0, cmLetterbox = 1, cmFill = 2 };

// The picture effects, as the effect list stores them; one at a time.
enum TEffectFlag : uint32_t { efGray = 1, efEmboss = 2, efNegative = 4, efOldFilm = 32 };

struct TVideoSettings {
    TVideoSizeRecord Size{0, 0, 0, cmLetterbox};
    // The sample aspect of the output pictures when Size gives their size; fitting, cropping
    // and padding count in display shape.
    AVRational OutputAspect{1, 1};
    double FrameRate = -1.0; // 0 or below keeps the source's
    int32_t Crop[4] = {0, 0, 0, 0};
    int32_t Brightness = 0, Contrast = 0, Saturation = 0; // -100..100, 0 = unchanged
    uint32_t ExFilter = 0;                                // TEffectFlag
    uint32_t Flip = 0;                                    // 1 mirror left-right, 2 upside down
    int32_t Rotation = 0;                                 // degrees clockwise
    int32_t Deinterlace = 0;
    std::string SubtitleFile;
    // The file's character set when it is not UTF-8 (nor UTF-16 with a mark): a Western single-byte
    // text; empty otherwise.
    std::string SubtitleCharset;
    // The text layer: a subtitle stream of the source drawn with a font of the sub-picture
    // record (stream ID 0: none).
    uint32_t SubtitleStreamID = 0;
    std::string SubtitleStyle; // style overrides: font, size, colour, opacity
    // Own style only: the text's top-left corner in output pixels.
    bool TextPlaced = false;
    int32_t TextPos[2] = {0, 0};
    // A preview drawn into a box of this size (0: none): its pictures are made no larger than
    // the box shows them, the source scaled down before the edits, which then work on a small
    // picture. The output's geometry (Info, crop, text places) stays in full-size pixels.
    int32_t ViewBox[2] = {0, 0};
};

// Word +4 of the sub-picture record: this value draws the text with the record's font, size,
// colour and position; any other (all bits set) keeps the subtitle's own style.
constexpr int32_t SubPictureRecordStyle = 0;

// The style overrides of a 324-byte sub-picture record with its opacity: none when the
// subtitle keeps its own style.
std::string SubPictureStyle(const uint8_t* record, int32_t opacity);
// Overrides that put the text's top-left corner at (x, y) of a picture of width by height.
std::string TextPlacementStyle(int32_t x, int32_t y, int width, int height);

struct TWatermark {
    std::vector<uint8_t> Bgra; // top-down
    int Width = 0, Height = 0;
    int32_t Opacity = 100;
    float Rect[4] = {0, 0, 0, 0}; // fractions of the output: left, top, right, bottom
};

// The layout of the pictures a processor hands out: always BGRA (for drawing), or the source's
// own unless an edit needs RGB (the watermark), which spares an encoder two conversions per
// picture.
enum class TPictureLayout { Source, Bgra };

class TVideoProcessor : public TVideoStage {
public:
    TVideoProcessor(std::shared_ptr<TVideoStage> input, const TVideoSizeRecord* size, double frameRate,
                    TPictureLayout layout = TPictureLayout::Source);

    bool NextFrame(TFramePtr& frame) override;
    const uint32_t* Info() override;
    bool Seek(double seconds) override;
    double Duration() override { return FInput ? FInput->Duration() : 0; }
    double DeclaredLength() override { return FInput ? FInput->DeclaredLength() : 0; }
    std::string EndFault() override { return FInput ? FInput->EndFault() : std::string(); }
    std::string SourceFileName() override { return FInput ? FInput->SourceFileName() : std::string(); }
    int SubtitleOrdinal(uint32_t id) override { return FInput ? FInput->SubtitleOrdinal(id) : -1; }
    bool MarkedProgressive() override { return FInput && FInput->MarkedProgressive(); }

    // The crop rectangle alone, or with the crop mode.
    void SetCrop(const int32_t* rect);
    void SetCrop(const int32_t* rect, int32_t mode);
    void SetBrightness(int32_t v);
    void SetContrast(int32_t v);
    void SetSaturation(int32_t v);
    void SetExFilter(uint32_t flags);
    void SetFlip(uint32_t flags);
    void SetRotation(int32_t degrees);
    void SetOutputAspect(AVRational sar);
    void SetDeinterlace(int32_t mode);
    void SetViewBox(int32_t width, int32_t height);
    void SetWatermark(const void* bitmapInfo, const void* bits, int32_t opacity, const float* rect);
    void SetSubPicture(const void* record, int32_t opacity);
    void SetSubtitleFile(const std::string& file, int32_t opacity);
    // The text layer as a preview and a conversion both set it: a subtitle file (or none) drawn
    // with the 324-byte sub-picture record's style and place (null: the file's own style). With
    // a file, the record's stream ID is not read.
    void SetTextLayer(const std::string& file, const void* record, int32_t opacity);
    TVideoSettings Settings();
    // Writes the picture on show (see SetShownFrame), else the last one handed out: format 1
    // JPEG, 0 BMP.
    bool SaveSnapshot(const std::string& fileName, int32_t format);
    // A player shows its pictures some time after taking them: a snapshot takes the one on show.
    void SetShownFrame(const AVFrame* frame);
    // Takes the other's edits (settings, watermark, text layer) when they changed since the
    // last call: a twin that runs every other picture of a preview beside it.
    void FollowSettings(TVideoProcessor& other);
    // Whether the chain built last makes each picture from its own input picture alone.
    bool FrameByFrame();

private:
    void Changed() { ++FGeneration; }
    void PutCrop(const int32_t* rect, const int32_t* mode);
    bool Rebuild(const AVFrame* like, const TVideoSettings& s, bool mark);
    AVRational SourceAspect();
    void BlendWatermark(AVFrame* frame);

    std::shared_ptr<TVideoStage> FInput;
    const TPictureLayout FLayout;
    std::mutex FLock; // settings, watermark, info, last picture
    TVideoSettings FSettings;
    TWatermark FWatermark;
    std::vector<uint8_t> FSubPicture;
    int32_t FSubPictureOpacity = 100;
    uint64_t FGeneration = 1;
    uint64_t FWatermarkVersion = 0;
    uint64_t FFollowedGeneration = 0, FFollowedWatermark = 0; // of the processor followed
    std::atomic<bool> FFrameByFrame{false};

    std::unique_ptr<TFilterChain> FChain;
    uint64_t FChainGeneration = 0;
    int FChainW = 0, FChainH = 0, FChainFormat = -1;
    bool FInputDone = false;
    TVideoInfo FInfo{};
    TFramePtr FLast;
    TFramePtr FShown;
    // Watermark scaled to its place in the last output size.
    std::vector<uint8_t> FScaledMark;
    int FMarkX = 0, FMarkY = 0, FMarkW = 0, FMarkH = 0;
    uint64_t FMarkGeneration = 0;
    int FMarkOutW = 0, FMarkOutH = 0;
};

// Picture chains this library's processors have built since it was loaded (for measures).
uint64_t VideoChainBuilds();

// "CP1252" for a text file that is neither UTF-8 nor UTF-16 with a byte-order mark, else empty.
std::string SubtitleFileCharset(const std::string& fileName);

// Writes a picture to a JPEG (format 1) or BMP (format 0) file.
bool WritePicture(const AVFrame* frame, const std::string& fileName, int32_t format);

} // namespace media::ff
