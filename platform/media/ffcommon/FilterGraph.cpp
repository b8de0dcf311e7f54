#include "FilterGraph.h"
#include "ThreadBudget.h"

#include <algorithm>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cstring>

namespace media::ff {

namespace {

// Filters whose picture out depends on pictures before or after its own.
bool KeepsPictures(const char* filter) {
    for (const char* name : {"yadif", "bwdif", "w3fdif", "hqdn3d", "atadenoise", "fps", "framerate", "tmix",
                             "minterpolate", "deflicker", "tblend"})
        if (std::strcmp(filter, name) == 0) return true;
    return false;
}

} // namespace

TFilterChain::TFilterChain(TFilterThreads threads) : FGraph(avfilter_graph_alloc()) {
    if (FGraph) FGraph->nb_threads = threads == TFilterThreads::One ? 1 : CodecThreads();
}

TFilterChain::~TFilterChain() {
    avfilter_graph_free(&FGraph);
}

bool TFilterChain::BeginVideo(const AVFrame* like) {
    if (!FGraph) return false;
    FSource = avfilter_graph_alloc_filter(FGraph, avfilter_get_by_name("buffer"), "in");
    if (!FSource) return false;
    AVBufferSrcParameters* p = av_buffersrc_parameters_alloc();
    p->format = like->format;
    p->width = like->width;
    p->height = like->height;
    p->time_base = AV_TIME_BASE_Q;
    p->sample_aspect_ratio = like->sample_aspect_ratio.num > 0 ? like->sample_aspect_ratio : AVRational{1, 1};
    int r = av_buffersrc_parameters_set(FSource, p);
    av_free(p);
    if (r < 0 || avfilter_init_str(FSource, nullptr) < 0) return false;
    FLast = FSource;
    return true;
}

bool TFilterChain::BeginAudio(const AVFrame* like) {
    if (!FGraph) return false;
    FSource = avfilter_graph_alloc_filter(FGraph, avfilter_get_by_name("abuffer"), "in");
    if (!FSource) return false;
    char layout[128] = {};
    AVChannelLayout ch{}; // copy frees what the target held first
    if (like->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&ch, like->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&ch, &like->ch_layout);
    av_channel_layout_describe(&ch, layout, sizeof layout);
    av_channel_layout_uninit(&ch);
    av_opt_set(FSource, "channel_layout", layout, AV_OPT_SEARCH_CHILDREN);
    av_opt_set(FSource, "sample_fmt", av_get_sample_fmt_name(static_cast<AVSampleFormat>(like->format)),
               AV_OPT_SEARCH_CHILDREN);
    av_opt_set_q(FSource, "time_base", AV_TIME_BASE_Q, AV_OPT_SEARCH_CHILDREN);
    av_opt_set_int(FSource, "sample_rate", like->sample_rate, AV_OPT_SEARCH_CHILDREN);
    if (avfilter_init_str(FSource, nullptr) < 0) return false;
    FLast = FSource;
    return true;
}

bool TFilterChain::Add(const char* filter,
                       std::initializer_list<std::pair<const char*, std::string>> options) {
    return Add(filter, TOptions(options));
}

bool TFilterChain::Add(const char* filter, const TOptions& options) {
    if (!FLast) return false;
    const AVFilter* f = avfilter_get_by_name(filter);
    if (!f) return false;
    std::string name = std::string(filter) + std::to_string(++FCount);
    AVFilterContext* ctx = avfilter_graph_alloc_filter(FGraph, f, name.c_str());
    if (!ctx) return false;
    bool ok = true;
    for (const auto& [key, value] : options)
        if (av_opt_set(ctx, key, value.c_str(), AV_OPT_SEARCH_CHILDREN) < 0) ok = false;
    if (!ok || avfilter_init_str(ctx, nullptr) < 0 || avfilter_link(FLast, 0, ctx, 0) < 0) {
        avfilter_free(ctx); // an unlinked filter would fail the whole chain
        return false;
    }
    FLast = ctx;
    if (KeepsPictures(filter)) FTemporal = true;
    return true;
}

bool TFilterChain::Finish(bool video) {
    if (!FLast) return false;
    FSink = avfilter_graph_alloc_filter(FGraph, avfilter_get_by_name(video ? "buffersink" : "abuffersink"),
                                        "out");
    if (!FSink || avfilter_init_str(FSink, nullptr) < 0) return false;
    if (avfilter_link(FLast, 0, FSink, 0) < 0) return false;
    return avfilter_graph_config(FGraph, nullptr) >= 0;
}

bool TFilterChain::Push(AVFrame* frame) {
    if (!FSource) return false;
    if (!frame) {
        // The input ends where its last frame ends, not where it begins: a rate change
        // then keeps the last picture for its whole time.
        int64_t end =
            FLastPts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : FLastPts + std::max<int64_t>(FLastStep, 0);
        return av_buffersrc_close(FSource, end, 0) >= 0;
    }
    if (frame->pts != AV_NOPTS_VALUE) {
        if (frame->nb_samples > 0 && frame->sample_rate > 0)
            FLastStep = av_rescale(frame->nb_samples, AV_TIME_BASE, frame->sample_rate);
        else if (FLastPts != AV_NOPTS_VALUE && frame->pts > FLastPts)
            FLastStep = frame->pts - FLastPts;
        FLastPts = frame->pts;
    }
    return av_buffersrc_add_frame_flags(FSource, frame, AV_BUFFERSRC_FLAG_KEEP_REF) >= 0;
}

int TFilterChain::Pull(AVFrame* frame) {
    if (!FSink) return -1;
    int r = av_buffersink_get_frame(FSink, frame);
    if (r >= 0) {
        // Every stage speaks microseconds.
        if (frame->pts != AV_NOPTS_VALUE)
            frame->pts = av_rescale_q(frame->pts, av_buffersink_get_time_base(FSink), AV_TIME_BASE_Q);
        frame->time_base = AV_TIME_BASE_Q;
        return 1;
    }
    return r == AVERROR(EAGAIN) ? 0 : -1;
}

} // namespace media::ff
