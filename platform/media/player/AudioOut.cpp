#include "AudioOut.h"

#include <SDL2/SDL.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

namespace media::player {

namespace {
// SDL's audio keeps threads of its own (device hot-plug) running in SDL's code; they stop when
// the program ends, before SDL's libraries go. The library is never unloaded before that
// (linked "nodelete"): quitting here during an unload would wait for a thread that waits for
// the loader.
class TAudioSubsystem {
public:
    TAudioSubsystem() : FStarted(SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {}
    ~TAudioSubsystem() {
        if (FStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool Started() const { return FStarted; }

private:
    bool FStarted;
};

bool AudioSubsystem() {
    static TAudioSubsystem audio;
    return audio.Started();
}
} // namespace

std::unique_ptr<TAudioOut> TAudioOut::Open(int sampleRate, int channels) {
    if (sampleRate <= 0 || sampleRate > 384000 || channels <= 0 || !AudioSubsystem()) return nullptr;
    SDL_AudioSpec want{}, have{};
    want.freq = sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(channels > 2 ? 2 : channels);
    want.samples = 1024;
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!dev) return nullptr;
    std::unique_ptr<TAudioOut> out(new TAudioOut);
    out->FDevice = dev;
    out->FRate = have.freq;
    out->FChannels = have.channels;
    SDL_PauseAudioDevice(dev, 1);
    return out;
}

std::unique_ptr<TAudioOut> TAudioOut::OpenClocked(int sampleRate, int channels, const TClocked& clocked) {
    if (sampleRate <= 0 || sampleRate > 384000 || channels <= 0 || !clocked.Clock) return nullptr;
    std::unique_ptr<TAudioOut> out(new TAudioOut);
    out->FIsClocked = true;
    out->FClocked = clocked;
    out->FRate = sampleRate;
    out->FChannels = channels > 2 ? 2 : channels;
    out->FLastClock = clocked.Clock(clocked.ClockUser);
    return out;
}

void TAudioOut::PlayClocked() {
    const double now = FClocked.Clock(FClocked.ClockUser);
    const double from = FLastClock;
    FLastClock = now;
    if (FPaused || now <= from) return;
    const size_t queued = FPending.size() / FChannels;
    if (queued == 0) {
        FCarry = 0; // the device plays silence meanwhile; the next sound starts when it comes
        return;
    }
    const double due = (now - from) * FRate + FCarry;
    size_t frames = static_cast<size_t>(due);
    FCarry = due - static_cast<double>(frames);
    if (frames >= queued) {
        frames = queued;
        FCarry = 0;
    }
    if (frames == 0) return;
    const size_t n = frames * FChannels;
    FHeard.assign(FPending.begin(), FPending.begin() + static_cast<std::ptrdiff_t>(n));
    FPending.erase(FPending.begin(), FPending.begin() + static_cast<std::ptrdiff_t>(n));
    if (FClocked.Sink)
        FClocked.Sink(FClocked.SinkUser, FHeard.data(), static_cast<uint32_t>(frames), FChannels, FRate,
                      from);
}

TAudioOut::~TAudioOut() {
    if (FDevice) SDL_CloseAudioDevice(FDevice);
    swr_free(&FConvert);
}

void TAudioOut::QueueFrame(const AVFrame* f, double startSeconds) {
    int channels = f->ch_layout.nb_channels;
    if (f->nb_samples <= 0 || channels <= 0) return;
    if (f->format == AV_SAMPLE_FMT_S16 && channels == FChannels && f->sample_rate == FRate) {
        Queue(f->data[0], static_cast<uint32_t>(f->nb_samples) * FChannels * 2, startSeconds);
        return;
    }
    if (!FConvert || FConvertFormat != f->format || FConvertRate != f->sample_rate ||
        FConvertChannels != channels) {
        swr_free(&FConvert);
        AVChannelLayout out{}; // the default leaves the mask unset for unusual channel counts
        av_channel_layout_default(&out, FChannels);
        if (swr_alloc_set_opts2(&FConvert, &out, AV_SAMPLE_FMT_S16, FRate,
                                const_cast<AVChannelLayout*>(&f->ch_layout),
                                static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr) < 0 ||
            swr_init(FConvert) < 0) {
            swr_free(&FConvert);
            return;
        }
        FConvertFormat = f->format;
        FConvertRate = f->sample_rate;
        FConvertChannels = channels;
    }
    int room = swr_get_out_samples(FConvert, f->nb_samples);
    if (room <= 0) return;
    FConverted.resize(static_cast<size_t>(room) * FChannels * 2);
    uint8_t* out[1] = {FConverted.data()};
    int got = swr_convert(FConvert, out, room, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
    if (got > 0) Queue(FConverted.data(), static_cast<uint32_t>(got) * FChannels * 2, startSeconds);
}

void TAudioOut::Queue(const void* data, uint32_t bytes, double startSeconds) {
    std::lock_guard<std::mutex> g(FLock);
    const double end = startSeconds + static_cast<double>(bytes) / (2.0 * FChannels * FRate);
    if (FIsClocked) {
        PlayClocked();
        const auto* s = static_cast<const int16_t*>(data);
        FPending.insert(FPending.end(), s, s + bytes / 2);
        FQueuedEnd = end;
    } else if (SDL_QueueAudio(FDevice, data, bytes) == 0) {
        FQueuedEnd = end;
    }
}

double TAudioOut::QueuedSecondsLocked() {
    if (FIsClocked) {
        PlayClocked();
        return static_cast<double>(FPending.size()) / (static_cast<double>(FChannels) * FRate);
    }
    return static_cast<double>(SDL_GetQueuedAudioSize(FDevice)) / (2.0 * FChannels * FRate);
}

double TAudioOut::QueuedSeconds() {
    std::lock_guard<std::mutex> g(FLock);
    return QueuedSecondsLocked();
}

void TAudioOut::Clear(double seconds) {
    std::lock_guard<std::mutex> g(FLock);
    if (FIsClocked) {
        PlayClocked();
        FPending.clear();
        FCarry = 0;
    } else {
        SDL_ClearQueuedAudio(FDevice);
    }
    FQueuedEnd = seconds;
}

void TAudioOut::SetPaused(bool paused) {
    if (!FIsClocked) {
        SDL_PauseAudioDevice(FDevice, paused ? 1 : 0);
        return;
    }
    std::lock_guard<std::mutex> g(FLock);
    PlayClocked();
    FPaused = paused;
}

double TAudioOut::Time() {
    std::lock_guard<std::mutex> g(FLock);
    return FQueuedEnd - QueuedSecondsLocked();
}

} // namespace media::player
