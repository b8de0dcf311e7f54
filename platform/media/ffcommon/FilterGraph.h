#pragma once
// A linear libavfilter chain built filter by filter with options set one by one, never from a
// parsed description, so no text from a task (a file name) can change the chain.
#include "FFCommon.h"

extern "C" {
#include <libavfilter/avfilter.h>
}
#include <initializer_list>
#include <string>
#include <utility>

namespace media::ff {

class TFilterChain {
public:
    TFilterChain();
    ~TFilterChain();
    TFilterChain(const TFilterChain&) = delete;
    TFilterChain& operator=(const TFilterChain&) = delete;

    // The source takes frames shaped like the given one.
    bool BeginVideo(const AVFrame* like);
    bool BeginAudio(const AVFrame* like);
    // Appends a filter; false when it does not exist or refuses an option.
    bool Add(const char* filter, std::initializer_list<std::pair<const char*, std::string>> options);
    bool Finish(bool video);

    bool Push(AVFrame* frame); // null ends the input
    // 1 a frame, 0 none yet, -1 the end.
    int Pull(AVFrame* frame);

private:
    AVFilterGraph* FGraph = nullptr;
    AVFilterContext* FSource = nullptr;
    AVFilterContext* FLast = nullptr;
    AVFilterContext* FSink = nullptr;
    int FCount = 0;
};

} // namespace media::ff
