#pragma once
// Sound output through SDL2's audio subsystem: interleaved signed 16-bit samples queued to one
// device, and the time of the sample being heard, which drives the picture. For tests and
// measures the device can be one run by an injected clock that hands what it plays to a sink.
#include "QZPlayer.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

struct AVFrame;
struct SwrContext;

namespace media::player {

class TAudioOut {
public:
    // Null when the audio subsystem or no device opens (the player then keeps a silent clock).
    static std::unique_ptr<TAudioOut> Open(int sampleRate, int channels);
    // A device that takes samples as fast as the clock runs and hands them to the sink.
    struct TClocked {
        TClockSource Clock = nullptr;
        void* ClockUser = nullptr;
        TSoundSink Sink = nullptr;
        void* SinkUser = nullptr;
    };
    static std::unique_ptr<TAudioOut> OpenClocked(int sampleRate, int channels, const TClocked& clocked);
    ~TAudioOut();

    int SampleRate() const { return FRate; }
    int Channels() const { return FChannels; }
    // Queues samples whose first one belongs at startSeconds.
    void Queue(const void* data, uint32_t bytes, double startSeconds);
    // Queues a frame of sound in any sample format, rate and layout, converted to the device's.
    void QueueFrame(const AVFrame* frame, double startSeconds);
    double QueuedSeconds();
    // Drops what is queued; the next sound starts at seconds.
    void Clear(double seconds);
    void SetPaused(bool paused);
    // Time of the sample now heard (the end of the queue less what is still queued).
    double Time();

private:
    TAudioOut() = default;
    double QueuedSecondsLocked();
    // The clocked device: plays what the clock's advance since the last call allows.
    void PlayClocked();

    uint32_t FDevice = 0;
    bool FIsClocked = false;
    TClocked FClocked;
    std::deque<int16_t> FPending;
    std::vector<int16_t> FHeard;
    double FLastClock = 0, FCarry = 0;
    bool FPaused = true;
    int FRate = 0, FChannels = 0;
    std::mutex FLock;
    double FQueuedEnd = 0;
    SwrContext* FConvert = nullptr;
    int FConvertFormat = -1, FConvertRate = 0, FConvertChannels = 0;
    std::vector<uint8_t> FConverted;
};

} // namespace media::player
