#pragma once
// What the driver handed the library for one DVD, and the build that turns it into VIDEO_TS.
#include "DVDBuild.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dvdbuild {

struct TButtonSpec {
    int32_t Action = 0;
    int32_t Rect[4]{}; // left, top, right, bottom in page units
    std::vector<uint8_t> Png;
    int32_t Argument = 0;
};

struct TClipSpec {
    std::string File;
    float Rect[4]{}; // x, y, width, height in page units
    double Duration = 0;
    std::vector<uint8_t> FramePng;
};

struct TPageSpec {
    enum class TKind { Root, Title } Kind = TKind::Title;
    int32_t Width = 720, Height = 576;
    double Duration = 0;          // the longest layer's
    std::vector<uint8_t> Picture; // the page as one PNG (the first image added)
    std::string Music;
    double MusicDuration = 0;
    std::vector<TButtonSpec> Buttons;
    std::vector<std::shared_ptr<TClipSpec>> Clips; // title videos in their frames
};

struct TProjectSettings {
    int32_t TVStandard = tvPAL;
    int32_t Aspect = arAspect4x3;
    int32_t AudioFormat = afAC3;
    int32_t Channels = 2;
    int32_t SampleRate = 48000;
    std::string Language = "EN";
    bool LoopMenus = true;
    std::array<uint32_t, 12> Palette{};
};

// The highlight palette a new builder starts with.
std::array<uint32_t, 12> DefaultPalette();

// Progress of a build and the question whether to go on: (stage, position, total) -> stop?
using TBuildProgress = std::function<bool(int32_t stage, int32_t position, int32_t total)>;

struct TBuildResult {
    HRESULT Code = S_OK;
    std::string Error;       // the reason, with the tool's message when a tool failed
    int32_t NoticeValue = 0; // what IDVDBuildEvent::Notice carries with Code
};

// Writes VIDEO_TS (and an empty AUDIO_TS) into folder. Work happens in a hidden sibling
// folder that is removed at the end; the final names appear only when the build succeeded.
TBuildResult BuildDVD(const TProjectSettings& settings, const std::vector<TPageSpec>& pages,
                      const std::vector<std::string>& titles, const std::string& folder,
                      const TBuildProgress& progress);

} // namespace dvdbuild
