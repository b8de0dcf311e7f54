// The decoder library: media information of files, video and audio decoders, and the DVD
// decoder entries (answered with 0 until the DVD reader backs them).
#include "DecMgr.h"
#include "DvdDecoder.h"
#include "media/ffcommon/Dib.h"
#include "media/ffcommon/FileDecoder.h"
#include "media/ffcommon/MediaInfo.h"
#include "rtl/Ordinals.h"

extern "C" {
#include <libswscale/swscale.h>
}
#include <cstring>
extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}
#include <map>
#include <mutex>

using namespace media;
using namespace media::ff;

namespace {

std::mutex InfoLock;
std::map<const uint32_t*, std::unique_ptr<TMediaInfoRecord>>& InfoRecords() {
    static std::map<const uint32_t*, std::unique_ptr<TMediaInfoRecord>> m; // freed with the library
    return m;
}

// The last picture or sound handed out per handle, kept until the next read.
struct TReadBuffer {
    std::vector<uint8_t> Bytes;
};
std::mutex ReadLock;
std::map<QZHandle, TReadBuffer>& ReadBuffers() {
    static std::map<QZHandle, TReadBuffer> m;
    return m;
}

template <typename TDecoder, typename TInfo>
QZHandle CreateDecoder(const char* fileName, uint32_t* info, const uint32_t* params) {
    if (!fileName) return 0;
    auto dec = std::make_shared<TDecoder>();
    if (!dec->Open(fileName, params)) return 0;
    if (info) std::memcpy(info, dec->Info(), sizeof(TInfo));
    return RegisterHandle(dec);
}

} // namespace

namespace media::decmgr {
extern "C" {

int32_t QZDecMgrInit() {
    QuietLogs();
    return 1;
}

void QZDecMgrUninit() {}

const uint32_t* QZGetMediaInfo(const char* fileName, int32_t streamIndex) {
    if (!fileName) return nullptr;
    auto rec = ReadMediaInfo(fileName, streamIndex);
    if (!rec) return nullptr;
    const uint32_t* p = rec->Words.data();
    std::lock_guard<std::mutex> g(InfoLock);
    InfoRecords()[p] = std::move(rec);
    return p;
}

void QZFreeMediaInfo(const uint32_t* record) {
    std::unique_ptr<TMediaInfoRecord> victim;
    std::lock_guard<std::mutex> g(InfoLock);
    auto it = InfoRecords().find(record);
    if (it == InfoRecords().end()) return;
    victim = std::move(it->second);
    InfoRecords().erase(it);
}

uint32_t QVDCreate(const char* fileName, int32_t /*streamIndex*/, uint32_t* info, const uint32_t* params) {
    return CreateDecoder<TFileVideoDecoder, TVideoInfo>(fileName, info, params);
}

uint32_t QADCreate(const char* fileName, int32_t /*streamIndex*/, uint32_t* info, const uint32_t* params) {
    return CreateDecoder<TFileAudioDecoder, TAudioInfo>(fileName, info, params);
}

static void ReleaseStage(uint32_t h) {
    {
        std::lock_guard<std::mutex> g(ReadLock);
        ReadBuffers().erase(h);
    }
    ReleaseHandle(h);
}

void QVDDestroy(uint32_t h) {
    if (LookupAs<TVideoStage>(h)) ReleaseStage(h);
}

void QADDestroy(uint32_t h) {
    if (LookupAs<TAudioStage>(h)) ReleaseStage(h);
}

// Information words of any video or audio stage: a decoder, a processor, a segment decoder.
const uint32_t* QVDGetVideoInfo(uint32_t h) {
    auto s = LookupAs<TVideoStage>(h);
    return s ? s->Info() : nullptr;
}

const uint32_t* QADGetAudioInfo(uint32_t h) {
    auto s = LookupAs<TAudioStage>(h);
    return s ? s->Info() : nullptr;
}

int32_t QVDSeek(uint32_t h, double seconds) {
    auto s = LookupAs<TVideoStage>(h);
    return s && s->Seek(seconds) ? 1 : 0;
}

int32_t QADSeek(uint32_t h, double seconds) {
    auto s = LookupAs<TAudioStage>(h);
    return s && s->Seek(seconds) ? 1 : 0;
}

// The next picture of a video stage as a DIB of bitCount 24 or 32 (bottom-up rows padded to
// 4 bytes): header filled, *bits valid until the next read or the destroy. 1, or 0 at the end.
int32_t QVDGetNextFrame(uint32_t h, int32_t bitCount, TBitmapInfoHeader* header, const uint8_t** bits,
                        double* seconds) {
    auto s = LookupAs<TVideoStage>(h);
    if (!s || !header || !bits || (bitCount != 24 && bitCount != 32) || s->CopyMode()) return 0;
    TFramePtr f;
    if (!s->NextFrame(f)) return 0;
    TDib dib(f->width, f->height, bitCount);
    AVPixelFormat dst = bitCount == 32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24;
    SwsContext* sws = sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                                     f->height, dst, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!sws) return 0;
    uint8_t* d[4] = {dib.Row(0), nullptr, nullptr, nullptr};
    int ds[4] = {-dib.Pitch(), 0, 0, 0};
    sws_scale(sws, f->data, f->linesize, 0, f->height, d, ds);
    sws_freeContext(sws);
    std::lock_guard<std::mutex> g(ReadLock);
    auto& buf = ReadBuffers()[h];
    buf.Bytes.assign(dib.Bits(), dib.Bits() + dib.DataSize());
    *header = *dib.Header();
    *bits = buf.Bytes.data();
    if (seconds) *seconds = UsToSeconds(f->pts);
    return 1;
}

// The next sound of an audio stage as interleaved signed 16-bit PCM of the stage's rate and
// channels: *data valid until the next read. The byte count, or 0 at the end.
uint32_t QADGetNextSamples(uint32_t h, const uint8_t** data, double* seconds) {
    auto s = LookupAs<TAudioStage>(h);
    if (!s || !data || s->CopyMode()) return 0;
    TFramePtr f;
    if (!s->NextFrame(f)) return 0;
    int ch = f->ch_layout.nb_channels;
    std::vector<uint8_t> out(static_cast<size_t>(f->nb_samples) * ch * 2);
    SwrContext* swr = nullptr;
    AVChannelLayout layout{}; // the default leaves the mask unset for unusual channel counts
    av_channel_layout_default(&layout, ch);
    if (swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_S16, f->sample_rate, &layout,
                            static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr) < 0 ||
        swr_init(swr) < 0) {
        swr_free(&swr);
        return 0;
    }
    uint8_t* o[1] = {out.data()};
    int got =
        swr_convert(swr, o, f->nb_samples, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
    swr_free(&swr);
    if (got <= 0) return 0;
    out.resize(static_cast<size_t>(got) * ch * 2);
    std::lock_guard<std::mutex> g(ReadLock);
    auto& buf = ReadBuffers()[h];
    buf.Bytes = std::move(out);
    *data = buf.Bytes.data();
    if (seconds) *seconds = UsToSeconds(f->pts);
    return static_cast<uint32_t>(buf.Bytes.size());
}

// DVD titles: the video and audio stages of the DVD decoder.
uint32_t QZCreateDVDDecoder(const char* path, const uint32_t* videoParams, const uint32_t* audioParams,
                            uint32_t* info) {
    return media::dvd::CreateDvdDecoder(path, videoParams, audioParams, info);
}
void QZDVDDecoderDestroy(uint32_t h) {
    media::dvd::DestroyDvdDecoder(h);
}
int32_t QZDVDSetDecoderParam(uint32_t h, int32_t param, int32_t value, int32_t) {
    return media::dvd::SetDvdDecoderParam(h, param, value);
}
uint32_t QZGetVideoDecoder(uint32_t h) {
    return media::dvd::DvdVideoDecoder(h);
}
uint32_t QZGetAudioDecoder(uint32_t h) {
    return media::dvd::DvdAudioDecoder(h);
}

} // extern "C"
} // namespace media::decmgr

VC_EXPORT_ORDINALS({30, "QZDecMgrInit"}, {31, "QZDecMgrUninit"}, {1, "QZGetMediaInfo"},
                   {2, "QZFreeMediaInfo"});
