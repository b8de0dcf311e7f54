#pragma once
// File decoders, the DVD decoder and the segment decoders over the decoder and segment
// libraries, each behind the counted decoder interfaces.
#include "engine/MediaInterfaces.h"
#include "engine/MediaTables.h"
#include "media/slidedecoder/SlideDecoder.h"
#include "rtl/Events.h"

#include <array>
#include <string>

namespace engine {

using TDecoderParams = std::array<uint32_t, 9>;

class TVideoDecoder : public TMediaInterfacedObject, public IVideoDecoder {
public:
    // ".swf" files (any case) go to the Flash decoder table, all others to the decoder table.
    // A file that does not open leaves Handle 0; a library that does not load raises.
    TVideoDecoder(const std::string& fileName, int32_t streamIndex, const uint32_t* params);
    ~TVideoDecoder() override;
    uint32_t GetHandle() override { return FHandle; }
    const uint32_t* GetInfo() override;
    TDecMgrTable& Library() const { return *FLibrary; }
    int32_t Mode = 0;

protected:
    TVideoDecoder() = default; // segment decoders
    TDecMgrTable* FLibrary = &DecMgrTable;
    uint32_t FHandle = 0;
    std::array<uint32_t, 10> FInfo{};
};

class TAudioDecoder : public TMediaInterfacedObject, public IAudioDecoder {
public:
    TAudioDecoder(const std::string& fileName, int32_t streamIndex, const uint32_t* params);
    ~TAudioDecoder() override;
    uint32_t GetHandle() override { return FHandle; }
    const uint32_t* GetInfo() override;
    int32_t Mode = 0;

protected:
    TAudioDecoder() = default;
    TDecMgrTable* FLibrary = &DecMgrTable;
    uint32_t FHandle = 0;
    std::array<uint32_t, 8> FInfo{};
};

// True when the file name ends in ".swf" (any case).
bool IsFlashFile(const std::string& fileName);

class TDVDDecoder;
using TDVDDecoderNotify = TEvent<void(TDVDDecoder*)>;

// One object answering both decoder interfaces with different streams: each face renames
// the shared methods.
class TVideoFace : public IVideoDecoder {
public:
    uint32_t GetHandle() final { return GetVideoHandle(); }
    const uint32_t* GetInfo() final { return GetVideoInfo(); }

protected:
    virtual uint32_t GetVideoHandle() = 0;
    virtual const uint32_t* GetVideoInfo() = 0;
};

class TAudioFace : public IAudioDecoder {
public:
    uint32_t GetHandle() final { return GetAudioHandle(); }
    const uint32_t* GetInfo() final { return GetAudioInfo(); }

protected:
    virtual uint32_t GetAudioHandle() = 0;
    virtual const uint32_t* GetAudioInfo() = 0;
};

// Both streams of one DVD decoder handle.
class TDVDDecoder : public TMediaInterfacedObject, public TVideoFace, public TAudioFace {
public:
    TDVDDecoder(const std::string& path, const uint32_t* videoParams, const uint32_t* audioParams);
    ~TDVDDecoder() override;
    uint32_t Handle() const { return FHandle; }
    void SetAudioTrack(int32_t id);
    void SetSubtitle(int32_t id);
    TDVDDecoderNotify OnRelease; // called before the handle goes
    int32_t Mode = 0;
    IVideoDecoder* Video() { return this; }
    IAudioDecoder* Audio() { return this; }

protected:
    uint32_t GetVideoHandle() override;
    const uint32_t* GetVideoInfo() override;
    uint32_t GetAudioHandle() override;
    const uint32_t* GetAudioInfo() override;

private:
    uint32_t FHandle = 0;
    std::array<uint32_t, 128> FInfo{};
};

// The task callback a segment decoder calls for a segment: the task, the decoder, the mode.
class TVideoSlideDecoderEx;
class TAudioSlideDecoderEx;
using TVideoSegmentTaskCallback = uint32_t (*)(void* task, TVideoSlideDecoderEx* decoder, int32_t mode);
using TAudioSegmentTaskCallback = uint32_t (*)(void* task, TAudioSlideDecoderEx* decoder, int32_t mode);

// The range record of a segment: the segment library's.
using media::TSegmentRange;

class TVideoSlideDecoderEx : public TVideoDecoder {
public:
    // params: output width, output height, frame rate (double at word 2), picture FourCC,
    // bits per pixel; the rest of the 1088 bytes zero.
    TVideoSlideDecoderEx(const uint8_t* params1088, TVideoSegmentTaskCallback callback);
    ~TVideoSlideDecoderEx() override;
    bool AddVideoSegment(const uint32_t* videoInfo, const TSegmentRange& range, void* task);
    const uint8_t* Params() const { return FParams.data(); }
    int32_t OutputWidth() const;
    int32_t OutputHeight() const;

private:
    static uint32_t SegmentCallback(void* decoder, void* userData, int32_t mode);
    std::array<uint8_t, media::SegmentVideoParamBytes> FParams{};
    TVideoSegmentTaskCallback FCallback = nullptr;
};

class TAudioSlideDecoderEx : public TAudioDecoder {
public:
    // params: sample rate, channels, bits per sample, 0.
    TAudioSlideDecoderEx(const uint32_t* params4, TAudioSegmentTaskCallback callback);
    ~TAudioSlideDecoderEx() override;
    bool AddAudioSegment(const uint32_t* audioInfo, const TSegmentRange& range, void* task);
    const uint32_t* Params() const { return FParams.data(); }

private:
    static uint32_t SegmentCallback(void* decoder, void* userData, int32_t mode);
    std::array<uint32_t, media::SegmentAudioParamWords> FParams{};
    TAudioSegmentTaskCallback FCallback = nullptr;
};

} // namespace engine
