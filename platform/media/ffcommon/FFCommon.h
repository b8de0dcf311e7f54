#pragma once
// Small owners for FFmpeg objects and the helpers every media library shares.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace media::ff {

// Closes an input and what OpenInput linked to it.
void CloseInput(AVFormatContext* c);
struct TFormatInputCloser {
    void operator()(AVFormatContext* c) const { CloseInput(c); }
};
struct TCodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct TFrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct TPacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using TFormatInput = std::unique_ptr<AVFormatContext, TFormatInputCloser>;
using TCodecContext = std::unique_ptr<AVCodecContext, TCodecContextFree>;
using TFramePtr = std::unique_ptr<AVFrame, TFrameFree>;
using TPacketPtr = std::unique_ptr<AVPacket, TPacketFree>;

TFramePtr NewFrame();
TPacketPtr NewPacket();
std::string ErrorText(int err);

// Largest picture edge accepted from a file; bigger ones are treated as corrupt.
constexpr int MaxPictureEdge = 8192;
// Time every open or read of one input may take before it is given up.
constexpr std::chrono::seconds InputTimeLimit{20};

// Opens a media file with bounded probing and an interrupt deadline; null on failure.
// The deadline is renewed by TouchDeadline before each read.
struct TInputDeadline {
    std::chrono::steady_clock::time_point Until;
    void Touch() { Until = std::chrono::steady_clock::now() + InputTimeLimit; }
};
// Which streams the probe reads. A sound decoder's probe leaves out the picture streams a file's
// header lists: probing them decodes pictures, the dearest part of an open, and a sound stream's
// parameters do not depend on them. Pictures are not left out the other way round: a picture
// probe without the sound reads on to its size limit, still waiting for a sound frame.
enum class TProbeStreams { All, SoundOnly };
TFormatInput OpenInput(const std::string& fileName, TInputDeadline* deadline,
                       TProbeStreams probe = TProbeStreams::All);
// Makes an input opened by OpenInput answer to another deadline (renewed now).
void WatchDeadline(AVFormatContext* ctx, TInputDeadline* deadline);

// An input just opened for all its streams and only looked at (nothing read past the probe),
// kept for the next such open of the same file: a conversion or preview started soon after a
// file was added does not probe it again, the dearest part of an open. One is kept, for a
// minute at most, and only while the file is still the one probed (same inode, size and time).
void KeepProbedInput(const std::string& fileName, TFormatInput input);

// Seconds <-> microseconds (AV_TIME_BASE units), the time unit of every frame between stages.
inline int64_t SecondsToUs(double s) {
    return static_cast<int64_t>(s * 1e6);
}
inline double UsToSeconds(int64_t us) {
    return static_cast<double>(us) / 1e6;
}

// A stream's frame rate, 0 when the file gives none.
double StreamFrameRate(const AVStream* st);

uint32_t MakeFourCC(const char* text);
std::string FourCCText(uint32_t code);

// Copies text into a fixed UTF-16 field of units (terminator included), cut to fit.
void PutUtf16(void* field, size_t units, const std::string& utf8);
// Reads a terminated UTF-16 field of at most units.
std::string GetUtf16(const void* field, size_t units);

void QuietLogs();

} // namespace media::ff
