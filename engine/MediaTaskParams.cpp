#include "engine/MediaTaskParams.h"

#include "engine/MediaLibs.h"
#include "engine/MediaTables.h"
#include "engine/MediaTaskPro.h"
#include "foundation/IniConfig.h"

#include <cstring>

namespace engine {

namespace {
constexpr const char* OutputSection = "Output";

double RecordRate(const uint32_t* r) {
    double d;
    std::memcpy(&d, r + ewFrameRate, 8);
    return d;
}
void SetRecordRate(uint32_t* r, double fps) {
    std::memcpy(r + ewFrameRate, &fps, 8);
}
} // namespace

// ---- TMediaTaskEncodeParams ----------------------------------------------------------------------

void TMediaTaskEncodeParams::Assign(const TMediaTaskEncodeParams* other) {
    if (other && other != this) FParams = other->FParams;
}

bool TMediaTaskEncodeParams::IsStreamCopy() const {
    return FParams[ewFormat] == StrToFourCC("COPY");
}

bool TMediaTaskEncodeParams::FillMissingCodecs() {
    return engine::FillMissingCodecs(FParams.data());
}

double TMediaTaskEncodeParams::GetFrameRate() const {
    return RecordRate(FParams.data());
}

void TMediaTaskEncodeParams::SetFrameRate(double fps) {
    SetRecordRate(FParams.data(), fps);
}

// ---- TCustomProfileSettings ----------------------------------------------------------------------

void TCustomProfileSettings::Assign(const TCustomProfileSettings* o) {
    if (!o || o == this) return;
    FormatId = o->FormatId;
    VideoWidth = o->VideoWidth;
    VideoFrameRate = o->VideoFrameRate;
    AudioFourCC = o->AudioFourCC;
    VideoFourCC = o->VideoFourCC;
    AudioBitrate = o->AudioBitrate;
    VideoBitrate = o->VideoBitrate;
    VideoHeight = o->VideoHeight;
    AudioSampleRate = o->AudioSampleRate;
    Channels = o->Channels;
}

void TCustomProfileSettings::AssignFromTask(TMediaTask* task) {
    if (!task) return;
    const uint32_t* r = task->EncodeParams()->GetParams();
    FormatId = task->ProfileID;
    VideoFourCC = r[ewVideoCodec];
    AudioFourCC = r[ewAudioCodec];
    VideoBitrate = static_cast<int32_t>(r[ewVideoBitrate]);
    AudioBitrate = static_cast<int32_t>(r[ewAudioBitrate]);
    VideoWidth = static_cast<int32_t>(r[ewWidth]);
    VideoHeight = static_cast<int32_t>(r[ewHeight]);
    VideoFrameRate = RecordRate(r);
    AudioSampleRate = static_cast<int32_t>(r[ewSampleRate]);
    Channels = static_cast<int32_t>(r[ewChannels]);
}

void TCustomProfileSettings::ApplyToTask(TMediaTask* task) const {
    if (!task || FormatId == 0) return;
    task->ProfileID = FormatId;
    uint32_t* r = task->EncodeParams()->GetParams();
    if (VideoFourCC) r[ewVideoCodec] = VideoFourCC;
    if (VideoBitrate) r[ewVideoBitrate] = static_cast<uint32_t>(VideoBitrate);
    if (AudioFourCC) r[ewAudioCodec] = AudioFourCC;
    if (AudioBitrate) r[ewAudioBitrate] = static_cast<uint32_t>(AudioBitrate);
    if (AudioSampleRate) r[ewSampleRate] = static_cast<uint32_t>(AudioSampleRate);
    if (Channels) r[ewChannels] = static_cast<uint32_t>(Channels);
    SetRecordRate(r, VideoFrameRate);
    r[ewWidth] = static_cast<uint32_t>(VideoWidth);
    r[ewHeight] = static_cast<uint32_t>(VideoHeight);
}

void TCustomProfileSettings::LoadFromConfig() {
    const std::string& file = MainConfig.FileName;
    auto readInt = [&](const char* key, int32_t def) {
        return IniReadInteger(file, OutputSection, key, def);
    };
    FormatId = readInt("FormatId", 0);
    VideoFourCC = static_cast<uint32_t>(readInt("VideoFourCC", static_cast<int32_t>(VideoFourCC)));
    VideoBitrate = readInt("VideoBitrate", VideoBitrate);
    VideoFrameRate = IniReadFloat(file, OutputSection, "VideoFrameRate", VideoFrameRate);
    VideoWidth = readInt("VideoWidth", VideoWidth);
    VideoHeight = readInt("VideoHeight", VideoHeight);
    AudioFourCC = static_cast<uint32_t>(readInt("AudioFourCC", static_cast<int32_t>(AudioFourCC)));
    AudioBitrate = readInt("AudioBitrate", AudioBitrate);
    AudioSampleRate = readInt("AudioSampleRate", AudioSampleRate);
    Channels = readInt("Channels", Channels);
}

void TCustomProfileSettings::SaveToConfig() const {
    const std::string& file = MainConfig.FileName;
    auto writeInt = [&](const char* key, int32_t v) { IniWriteInteger(file, OutputSection, key, v); };
    writeInt("FormatId", FormatId);
    writeInt("VideoFourCC", static_cast<int32_t>(VideoFourCC));
    writeInt("VideoBitrate", VideoBitrate);
    IniWriteFloat(file, OutputSection, "VideoFrameRate", VideoFrameRate);
    writeInt("VideoWidth", VideoWidth);
    writeInt("VideoHeight", VideoHeight);
    writeInt("AudioFourCC", static_cast<int32_t>(AudioFourCC));
    writeInt("AudioBitrate", AudioBitrate);
    writeInt("AudioSampleRate", AudioSampleRate);
    writeInt("Channels", Channels);
}

} // namespace engine
