#pragma once
// How the processors this process may use are shared among the conversions running in it.
// Codec threads are fixed when a codec opens, so each codec takes its share at open time from
// the runs counted then; a run counts from the moment it is started (before its first codec
// opens), so runs started together share alike.
#include <cstdint>

namespace media::ff {

// Threads one codec of a run gets when `runs` conversions share `usable` processors: the
// processors, over-subscribed by half as an encoder's frame threads want, split evenly; at
// least 1, and at most the 16 libavcodec gives itself (more frame threads only add delay).
int ThreadShare(int usable, int runs);

// Conversions counted in the budget now.
int CountedRuns();

// Threads for a codec opened now: the share of the processors this process may use (its
// affinity mask and control group quota) among the counted runs (at least this one).
int CodecThreads();

// Threads for a frame-threaded encoder or decoder opened now: the share, but two at least, so
// one picture is coded while the next comes in: beside a busy machine, codecs held to one
// thread each got too little of the processors to keep up with the ffmpeg program.
int FrameCodecThreads();

// Threads for a frame-threaded decoder when `runs` conversions share `usable` processors: one
// more than the processors, split evenly, as the ffmpeg program's decoders take (each frame
// thread keeps pictures and tables of its own, so more of them only fault in more memory);
// two at least, at most 16.
int DecoderShare(int usable, int runs);
// The same for a decoder opened now.
int FrameDecoderThreads();

// The part of a decoder's share it takes when its pictures feed an encoder of pictures of
// `encodedPixels` (0: the source's size): in proportion to its part of the picture work, where an
// encoder spends about twice what a decoder does on a picture of the same size (it searches where
// the decoder only follows). Frame threads past that part wait on the encoder, holding pictures
// and switching; two at least, the share at most; the whole share when the source's size is
// unknown.
int FeedingDecoderThreads(int share, int64_t sourcePixels, int64_t encodedPixels);

// Whether a run is counted by a slot that already covers the calling thread's work.
enum class TRunCounting { Always, UnlessCovered };

// One run counted in the budget while the slot lives. A batch counts its run when it starts,
// on the starting thread, and hands the slot to its worker (Cover), so the encoder the worker
// runs is not counted twice.
class TRunSlot {
public:
    explicit TRunSlot(TRunCounting counting = TRunCounting::Always);
    ~TRunSlot();
    TRunSlot(const TRunSlot&) = delete;
    TRunSlot& operator=(const TRunSlot&) = delete;
    // Marks the calling thread as covered by this slot until the slot ends, which it then
    // does on that thread.
    void Cover();

private:
    bool FCounted = false;
    bool FCovering = false;
};

} // namespace media::ff
