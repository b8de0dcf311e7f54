#include "AudioOut.h"

#include <SDL2/SDL.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

namespace media::player {

namespace {
bool AudioSubsystem() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; });
    return ok;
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
    if (SDL_QueueAudio(FDevice, data, bytes) == 0)
        FQueuedEnd = startSeconds + static_cast<double>(bytes) / (2.0 * FChannels * FRate);
}

double TAudioOut::QueuedSeconds() {
    return static_cast<double>(SDL_GetQueuedAudioSize(FDevice)) / (2.0 * FChannels * FRate);
}

void TAudioOut::Clear(double seconds) {
    std::lock_guard<std::mutex> g(FLock);
    SDL_ClearQueuedAudio(FDevice);
    FQueuedEnd = seconds;
}

void TAudioOut::SetPaused(bool paused) {
    SDL_PauseAudioDevice(FDevice, paused ? 1 : 0);
}

double TAudioOut::Time() {
    std::lock_guard<std::mutex> g(FLock);
    return FQueuedEnd - QueuedSeconds();
}

} // namespace media::player
