#pragma once
// Shared pieces of the batch tests: records, a headless window layer, a message pump and a
// probe of finished files.
#include "engine/MediaBatchEncoder.h"
#include "engine/MediaLibs.h"
#include "engine/MediaParallelEncode.h"
#include "media/ffcommon/FFCommon.h"
#include "tests/platform/media/common/MediaFixtures.h"
#include "win/WinApi.h"
#include "win/WinSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace batchtest {

using engine::TBatchTaskItem;

inline void SetText(void* field, size_t units, const std::string& text) {
    media::ff::PutUtf16(field, units, text);
}

struct TEncodeSpec {
    const char* Format = "MMP4";
    const char* Video = "H264";
    const char* Audio = "AAC ";
    uint32_t Width = 0, Height = 0;
    double FrameRate = 0;
    uint32_t VideoBitrate = 0, AudioBitrate = 0, SampleRate = 0, Channels = 0;
};

inline TBatchTaskItem MakeItem(const std::string& source, const std::string& output, const TEncodeSpec& e) {
    TBatchTaskItem r{};
    SetText(r.SourceFile, media::batch::SourceFileUnits, source);
    SetText(r.OutputFile, media::batch::OutputFileUnits, output);
    r.Volume = 100;
    r.EncodeParam[27] = media::ff::MakeFourCC(e.Format);
    r.EncodeParam[0] = e.Video ? media::ff::MakeFourCC(e.Video) : 0;
    r.EncodeParam[18] = e.Audio ? media::ff::MakeFourCC(e.Audio) : 0;
    r.EncodeParam[1] = e.Width;
    r.EncodeParam[2] = e.Height;
    std::memcpy(&r.EncodeParam[4], &e.FrameRate, 8);
    r.EncodeParam[6] = e.VideoBitrate;
    r.EncodeParam[9] = 1;
    r.EncodeParam[19] = e.SampleRate;
    r.EncodeParam[20] = e.Channels;
    r.EncodeParam[21] = e.AudioBitrate;
    r.EncodeParam[24] = 16;
    return r;
}

// A task converting Clip to Output in Mgr's list, as the encoding settings E give.
inline engine::TMediaBaseTask* AddConversion(engine::TMediaTaskMgr& Mgr, const std::string& Clip,
                                             const std::string& Output, const TEncodeSpec& E) {
    auto* t = new engine::TMediaBaseTask(Mgr.Tasks(), new engine::TMediaTaskVideoSource(Clip, 0), Output);
    t->OutputName = Output;
    const TBatchTaskItem item = MakeItem("", "", E);
    std::memcpy(t->GetEncodeParams()->GetParams(), item.EncodeParam, sizeof item.EncodeParam);
    Mgr.Tasks()->Add(t);
    return t;
}

// What a finished file holds, read back with libavformat.
struct TProbe {
    bool Opened = false;
    std::string VideoCodec, AudioCodec;
    int Width = 0, Height = 0, SampleRate = 0, Channels = 0;
    double Duration = 0, FrameRate = 0;
};

inline TProbe Probe(const std::string& file) {
    TProbe p;
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, file.c_str(), nullptr, nullptr) < 0) return p;
    if (avformat_find_stream_info(ctx, nullptr) >= 0) {
        p.Opened = true;
        p.Duration = ctx->duration > 0 ? ctx->duration / 1e6 : 0;
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            const AVCodecParameters* c = ctx->streams[i]->codecpar;
            if (c->codec_type == AVMEDIA_TYPE_VIDEO && p.VideoCodec.empty()) {
                p.VideoCodec = avcodec_get_name(c->codec_id);
                p.Width = c->width;
                p.Height = c->height;
                p.FrameRate = av_q2d(ctx->streams[i]->avg_frame_rate);
            } else if (c->codec_type == AVMEDIA_TYPE_AUDIO && p.AudioCodec.empty()) {
                p.AudioCodec = avcodec_get_name(c->codec_id);
                p.SampleRate = c->sample_rate;
                p.Channels = c->ch_layout.nb_channels;
            }
        }
    }
    avformat_close_input(&ctx);
    return p;
}

// Dispatches messages of the interface thread until done() holds. The library always ends a
// run with a message, so this returns.
inline void PumpUntil(const std::function<bool()>& done) {
    MSG msg;
    while (!done() && GetMessage(&msg, nullptr, 0, 0) > 0)
        DispatchMessage(&msg);
}

// Dispatches what is queued now without waiting.
inline void PumpPending() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
}

// Records how each task of a parallel list ended, in order, and starts the next ones as the
// window does.
struct TTaskEnds {
    engine::TMediaParallelEncodeTaskList* List = nullptr;
    std::map<engine::TMediaTask*, int32_t> State;
    std::vector<engine::TMediaTask*> Order;
    int32_t OnTaskEvent(engine::TMediaEncodeTask* task, int32_t state, int32_t, int32_t, int32_t) {
        if (state != engine::bsProgress) {
            State[task->Task] = state;
            Order.push_back(task->Task);
            List->StartNextTasks();
        }
        return 0;
    }
};

// Converts every task of Mgr, Limit at a time, as the window does; true when each one converted.
inline bool ConvertAll(engine::TMediaTaskMgr& Mgr, int32_t Limit) {
    engine::TMediaParallelEncodeTaskList list(&Mgr);
    list.Limit = Limit;
    TTaskEnds ends;
    ends.List = &list;
    list.OnTaskEvent = MakeEvent<&TTaskEnds::OnTaskEvent>(&ends);
    list.StartNextTasks();
    PumpUntil([&] { return list.Finished(); });
    return std::all_of(ends.State.begin(), ends.State.end(),
                       [](const auto& e) { return e.second == engine::bsDone; });
}

class BatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        WinStartup(TWinBackendKind::Headless);
        engine::SetMediaLibraryFolder(VC_PROGRAM_DIR);
        Dir = media::test::MakeTempFolder("batch");
    }
    void TearDown() override {
        PumpPending();
        WinShutdown();
        engine::SetMediaLibraryFolder("");
        media::test::RemoveFolder(Dir);
    }
    std::string Dir;
};

} // namespace batchtest

extern "C" {
#include <libswscale/swscale.h>
}

namespace batchtest {

// A file opened with a decoder of its best stream of one kind; Codec is null when it cannot be.
struct TStreamDecoder {
    AVFormatContext* Ctx = nullptr;
    AVCodecContext* Codec = nullptr;
    int Index = -1;
    TStreamDecoder(const std::string& file, AVMediaType type) {
        if (avformat_open_input(&Ctx, file.c_str(), nullptr, nullptr) < 0) return;
        if (avformat_find_stream_info(Ctx, nullptr) < 0) return;
        Index = av_find_best_stream(Ctx, type, -1, -1, nullptr, 0);
        const AVCodec* dec =
            Index >= 0 ? avcodec_find_decoder(Ctx->streams[Index]->codecpar->codec_id) : nullptr;
        Codec = dec ? avcodec_alloc_context3(dec) : nullptr;
        if (Codec && (avcodec_parameters_to_context(Codec, Ctx->streams[Index]->codecpar) < 0 ||
                      avcodec_open2(Codec, dec, nullptr) < 0))
            avcodec_free_context(&Codec);
    }
    ~TStreamDecoder() {
        avcodec_free_context(&Codec);
        avformat_close_input(&Ctx);
    }
    TStreamDecoder(const TStreamDecoder&) = delete;
    TStreamDecoder& operator=(const TStreamDecoder&) = delete;
};

// The first picture of a file as top-down RGB rows; empty when it cannot be read.
struct TPicture {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgb;
    int32_t Pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= Width || y >= Height) return -1;
        const uint8_t* p = &Rgb[(static_cast<size_t>(y) * Width + x) * 3];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    }
};

inline TPicture FirstPicture(const std::string& file) {
    TPicture pic;
    TStreamDecoder d(file, AVMEDIA_TYPE_VIDEO);
    AVFormatContext* ctx = d.Ctx;
    AVCodecContext* c = d.Codec;
    const int index = d.Index;
    if (c) {
        AVPacket* pkt = av_packet_alloc();
        AVFrame* f = av_frame_alloc();
        bool got = false;
        while (!got && av_read_frame(ctx, pkt) >= 0) {
            if (pkt->stream_index == index && avcodec_send_packet(c, pkt) >= 0)
                got = avcodec_receive_frame(c, f) >= 0;
            av_packet_unref(pkt);
        }
        if (!got) {
            avcodec_send_packet(c, nullptr);
            got = avcodec_receive_frame(c, f) >= 0;
        }
        if (got) {
            // Accurate rounding also keeps swscale off its fast converter, which leaves the
            // last columns of a width that is no multiple of 8 unwritten.
            SwsContext* sws = sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                             f->width, f->height, AV_PIX_FMT_RGB24,
                                             SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
            pic.Width = f->width;
            pic.Height = f->height;
            // swscale may write a little past the last row: keep a spare row and some bytes.
            pic.Rgb.resize(static_cast<size_t>(f->width) * (f->height + 1) * 3 + 64);
            uint8_t* dst[4] = {pic.Rgb.data()};
            int pitch[4] = {f->width * 3};
            sws_scale(sws, f->data, f->linesize, 0, f->height, dst, pitch);
            sws_freeContext(sws);
        }
        av_frame_free(&f);
        av_packet_free(&pkt);
    }
    return pic;
}

// The RGB colour at (x, y) of the first picture of a file; -1 when it cannot be read.
inline int32_t FirstPicturePixel(const std::string& file, int x, int y) {
    return FirstPicture(file).Pixel(x, y);
}

// The sound of a file decoded whole: the loudest channel's level of each sample (0 to 1).
struct TSound {
    int Rate = 0;
    std::vector<float> Levels;
    double Seconds() const { return Rate > 0 ? static_cast<double>(Levels.size()) / Rate : 0; }
    // The loudest level between two times, in seconds.
    float Peak(double from, double to) const {
        float peak = 0;
        for (size_t i = static_cast<size_t>(std::max(0.0, from * Rate)); i < Levels.size() && i < to * Rate;
             ++i)
            peak = std::max(peak, Levels[i]);
        return peak;
    }
};

inline TSound DecodeSound(const std::string& file) {
    TSound sound;
    TStreamDecoder d(file, AVMEDIA_TYPE_AUDIO);
    AVFormatContext* ctx = d.Ctx;
    AVCodecContext* c = d.Codec;
    const int index = d.Index;
    if (c) {
        sound.Rate = c->sample_rate;
        AVPacket* pkt = av_packet_alloc();
        AVFrame* f = av_frame_alloc();
        auto drain = [&] {
            while (avcodec_receive_frame(c, f) >= 0) {
                // Planar float is what the test's codecs decode to; others count as silence.
                for (int i = 0; i < f->nb_samples; ++i) {
                    float level = 0;
                    if (f->format == AV_SAMPLE_FMT_FLTP)
                        for (int ch = 0; ch < f->ch_layout.nb_channels; ++ch)
                            level = std::max(
                                level, std::abs(reinterpret_cast<const float*>(f->extended_data[ch])[i]));
                    sound.Levels.push_back(level);
                }
            }
        };
        while (av_read_frame(ctx, pkt) >= 0) {
            if (pkt->stream_index == index && avcodec_send_packet(c, pkt) >= 0) drain();
            av_packet_unref(pkt);
        }
        avcodec_send_packet(c, nullptr);
        drain();
        av_frame_free(&f);
        av_packet_free(&pkt);
    }
    return sound;
}

} // namespace batchtest
