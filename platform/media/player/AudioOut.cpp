#include "AudioOut.h"

#include <SDL2/SDL.h>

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
