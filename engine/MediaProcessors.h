#pragma once
// Picture and sound processors of the processing library behind the decoder interfaces: each
// holds the decoder it reads for its whole life.
#include "engine/MediaInterfaces.h"
#include "engine/MediaTables.h"
#include "media/dataprocess/DataProcess.h"

#include <array>

namespace engine {

// The processing library's records: output width, height, interpolation and crop mode; a
// crop rectangle.
using media::TVideoSizeRecord;
using TIntRect = media::TCropRect;

class TVideoMediaProcessor : public TMediaInterfacedObject, public IVideoDecoder {
public:
    // frameRate -1.0 keeps the source's rate.
    TVideoMediaProcessor(IVideoDecoder* decoder, const TVideoSizeRecord* size, double frameRate);
    // Wraps an existing processing handle (the player's) without a decoder.
    static TVideoMediaProcessor* CreateFromHandle(uint32_t handle, THandleOwnership ownership);
    ~TVideoMediaProcessor() override;

    uint32_t GetHandle() override { return FHandle; }
    const uint32_t* GetInfo() override;

    void SetCrop(const TIntRect& rect, int32_t mode);
    void SetBrightness(int32_t value);
    void SetContrast(int32_t value);
    void SetSaturation(int32_t value);
    void SetExFilterFlag(uint32_t flags);
    void SetFlipFlag(uint32_t flags);
    void SetRotation(int32_t degrees, int32_t reserved = 0);
    void SetDeinterlace(int32_t mode);
    // The pixel shape of the output written with the 28-word encode record, as a conversion
    // gives it (disc frames are 4:3 or 16:9), so a preview is fitted as the output will be.
    void SetOutputAspectFromRecord(const uint32_t* encodeRecord);
    void SetUserSubPicture(const void* record324, int32_t opacity);
    bool SetSubPicEx(const void* record320, int32_t opacity);
    void SetUserWatermarkImage(const void* bitmapInfo, const void* bits, int32_t opacity, const float* rect4);
    bool SaveSnapshot(const std::string& fileName, int32_t format, int32_t flag);

    uint32_t FlipFlags() const { return FFlipFlags; }
    bool OwnsHandle() const { return FOwnsHandle; }
    IVideoDecoder* Decoder() const { return FDecoder.Get(); }

private:
    TVideoMediaProcessor() = default;
    uint32_t FHandle = 0;
    TIntf<IVideoDecoder> FDecoder;
    bool FOwnsHandle = true;
    uint32_t FFlipFlags = 0;
    std::array<uint32_t, 10> FInfo{};
};

class TAudioMediaProcessor : public TMediaInterfacedObject, public IAudioDecoder {
public:
    TAudioMediaProcessor(IAudioDecoder* decoder, int32_t sampleRate, int32_t channels, int32_t bitsPerSample,
                         TSoundSync sync);
    ~TAudioMediaProcessor() override;
    uint32_t GetHandle() override { return FHandle; }
    const uint32_t* GetInfo() override;
    void SetVolume(int32_t volume);
    IAudioDecoder* Decoder() const { return FDecoder.Get(); }

private:
    uint32_t FHandle = 0;
    TIntf<IAudioDecoder> FDecoder;
    std::array<uint32_t, 8> FInfo{};
};

struct TRelativeRect {
    float Left, Top, Right, Bottom;
};
// x/W, y/H, (x+width)/W, (y+height)/H; four zeros when the output has no size.
TRelativeRect CalcRelativeRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t outputWidth,
                               int32_t outputHeight);

} // namespace engine
