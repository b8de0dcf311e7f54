#pragma once
// A linear libavfilter chain built filter by filter with options set one by one, never from a
// parsed description, so no text from a task (a file name) can change the chain.
#include "FFCommon.h"

extern "C" {
#include <libavfilter/avfilter.h>
}
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace media::ff {

// Threads a chain's filters may share a picture out among: one, or the run's share of the
// processors this process may use.
enum class TFilterThreads { One, Share };

class TFilterChain {
public:
    explicit TFilterChain(TFilterThreads threads = TFilterThreads::One);
    ~TFilterChain();
    TFilterChain(const TFilterChain&) = delete;
    TFilterChain& operator=(const TFilterChain&) = delete;

    // The source takes frames shaped like the given one.
    bool BeginVideo(const AVFrame* like);
    bool BeginAudio(const AVFrame* like);
    // Appends a filter; false when it does not exist or refuses an option.
    using TOptions = std::vector<std::pair<const char*, std::string>>;
    bool Add(const char* filter, std::initializer_list<std::pair<const char*, std::string>> options);
    bool Add(const char* filter, const TOptions& options);
    bool Finish(bool video);

    // Whether each picture out comes from its own picture in alone: no filter of the chain
    // keeps pictures (deinterlacing, temporal denoising, rate changes), so two chains alike
    // may share a stream out picture by picture.
    bool FrameByFrame() const { return !FTemporal; }

    bool Push(AVFrame* frame); // null ends the input
    // 1 a frame, 0 none yet, -1 the end.
    int Pull(AVFrame* frame);

private:
    AVFilterGraph* FGraph = nullptr;
    AVFilterContext* FSource = nullptr;
    AVFilterContext* FLast = nullptr;
    AVFilterContext* FSink = nullptr;
    int FCount = 0;
    int64_t FLastPts = AV_NOPTS_VALUE; // of the latest input frame, and the time it lasts
    int64_t FLastStep = 0;
    bool FTemporal = false;
};

// The processors' loop: pulls one frame out of the chain, feeding it input frames (and the end
// of the input) as it asks. `read` gives the next input frame; `keepCurrent` rebuilds the chain
// when an input frame no longer fits it. False at the end or on failure.
template <typename Read, typename KeepCurrent>
bool PullThroughChain(std::unique_ptr<TFilterChain>& chain, bool& inputDone, AVFrame* out, Read read,
                      KeepCurrent keepCurrent) {
    TFramePtr in = NewFrame();
    for (;;) {
        if (chain) {
            int r = chain->Pull(out);
            if (r == 1) return true;
            if (r < 0) return false;
        }
        if (inputDone) return false;
        av_frame_unref(in.get());
        if (!read(in)) {
            inputDone = true;
            if (!chain) return false;
            chain->Push(nullptr);
            continue;
        }
        if (!keepCurrent(in.get())) return false;
        if (!chain->Push(in.get())) return false;
    }
}

} // namespace media::ff
