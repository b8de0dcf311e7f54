#pragma once
// The 28-word encode record of a task, and the user's last custom output settings that can be
// copied into and out of a task and kept in the configuration.
#include "media/converter/Converter.h"
#include "rtl/Object.h"

#include <array>
#include <cstdint>

namespace engine {

class TMediaTask;

// Word numbers of the encode record (from 0): the encoder library's.
using media::EncodeRecordWords;
using media::TEncodeWord;
using enum media::TEncodeWord;

class TMediaTaskEncodeParams : public TObject {
public:
    explicit TMediaTaskEncodeParams(TMediaTask* owner) : FOwner(owner) {}
    virtual void Assign(const TMediaTaskEncodeParams* other);

    // The record itself; callers read and write it in place.
    uint32_t* GetParams() { return FParams.data(); }
    const uint32_t* GetParams() const { return FParams.data(); }
    bool IsStreamCopy() const;
    // Completes missing codecs from the format catalogue; true when it had the format.
    bool FillMissingCodecs();

    double GetFrameRate() const;
    void SetFrameRate(double fps);

    TMediaTask* Owner() const { return FOwner; }

private:
    TMediaTask* FOwner;
    std::array<uint32_t, EncodeRecordWords> FParams{};
};

class TCustomProfileSettings : public TObject {
public:
    int32_t FormatId = 0;
    int32_t VideoWidth = 0;
    double VideoFrameRate = 0;
    uint32_t AudioFourCC = 0;
    uint32_t VideoFourCC = 0;
    int32_t AudioBitrate = 0;
    int32_t VideoBitrate = 0;
    int32_t VideoHeight = 0;
    int32_t AudioSampleRate = 0;
    int32_t Channels = 0;

    void Assign(const TCustomProfileSettings* other);
    void AssignFromTask(TMediaTask* task);
    void ApplyToTask(TMediaTask* task) const;
    // Section "Output" of MainConfig.
    void LoadFromConfig();
    void SaveToConfig() const;
};

} // namespace engine
