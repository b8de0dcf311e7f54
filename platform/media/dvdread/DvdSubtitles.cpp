#include "DvdSubtitles.h"

#include <algorithm>
#include <cstdio>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace media::dvd {

using namespace media::ff;

namespace {

// The demuxer stays this far ahead of the picture being drawn: a sub-picture is stored in the
// stream before its time, and the pictures around it may be stored up to about a second
// ahead of theirs.
constexpr int64_t LookaheadUs = 2000000;
// A seek reads from this much earlier, so that a sub-picture still showing at the target is
// found again.
constexpr int64_t SeekBackUs = 5000000;
// Effort bounds per drawn picture, so a stream without usable times cannot stall one picture.
constexpr int MaxPacketsPerDraw = 2000;
constexpr int MaxReadFailures = 32;
// Sub-pictures larger than the canvas format allows are damaged.
constexpr int MaxRectEdge = 4096;

uint8_t Clip8(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// The title palette's 0x00YYCrCb entries in RGB (limited-range BT.601), as the decoder wants.
uint32_t PaletteRgb(uint32_t ycrcb) {
    int c = static_cast<int>((ycrcb >> 16) & 0xFF) - 16;
    int e = static_cast<int>((ycrcb >> 8) & 0xFF) - 128; // Cr
    int d = static_cast<int>(ycrcb & 0xFF) - 128;        // Cb
    uint32_t r = Clip8((298 * c + 409 * e + 128) >> 8);
    uint32_t g = Clip8((298 * c - 100 * d - 208 * e + 128) >> 8);
    uint32_t b = Clip8((298 * c + 516 * d + 128) >> 8);
    return (r << 16) | (g << 8) | b;
}

// A decoded rectangle colour (0xAARRGGBB) in the pictures' terms.
TSubColor ColorOf(uint32_t argb) {
    int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    TSubColor c;
    c.Y = Clip8(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
    c.U = Clip8(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
    c.V = Clip8(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
    c.A = static_cast<uint8_t>(argb >> 24);
    return c;
}

// A decoded rectangle, or false when it is not a sane bitmap.
bool RectOf(const AVSubtitleRect* r, TSubRect& out) {
    if (!r || r->type != SUBTITLE_BITMAP || !r->data[0] || !r->data[1]) return false;
    if (r->w <= 0 || r->h <= 0 || r->w > MaxRectEdge || r->h > MaxRectEdge || r->x < 0 || r->y < 0 ||
        r->x > MaxRectEdge || r->y > MaxRectEdge || r->linesize[0] < r->w || r->nb_colors <= 0 ||
        r->nb_colors > 256)
        return false;
    out.X = r->x;
    out.Y = r->y;
    out.W = r->w;
    out.H = r->h;
    out.Index.resize(static_cast<size_t>(r->w) * r->h);
    for (int y = 0; y < r->h; ++y)
        std::copy_n(r->data[0] + static_cast<size_t>(y) * r->linesize[0], r->w,
                    out.Index.begin() + static_cast<ptrdiff_t>(y) * r->w);
    const auto* pal = reinterpret_cast<const uint32_t*>(r->data[1]);
    out.Colors.resize(r->nb_colors);
    for (int i = 0; i < r->nb_colors; ++i)
        out.Colors[i] = ColorOf(pal[i]);
    return true;
}

// Planar 8-bit YUV with the planes in Y, U, V order: what the DVD's MPEG video decodes to.
bool DrawableLayout(const AVFrame* f, int& chromaShiftW, int& chromaShiftH) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f->format));
    if (!d ||
        (d->flags &
         (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) ||
        !(d->flags & AV_PIX_FMT_FLAG_PLANAR) || d->nb_components < 3)
        return false;
    for (int i = 0; i < 3; ++i)
        if (d->comp[i].depth != 8 || d->comp[i].plane != i || d->comp[i].step != 1 || d->comp[i].shift != 0)
            return false;
    chromaShiftW = d->log2_chroma_w;
    chromaShiftH = d->log2_chroma_h;
    return chromaShiftW <= 2 && chromaShiftH <= 2;
}

// One rectangle, already scaled to the picture: the colour of each covered picture pixel.
struct TScaledRect {
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0; // picture pixels, end exclusive
    std::vector<TSubColor> Px;          // (X1 - X0) * (Y1 - Y0)
    const TSubColor& At(int x, int y) const { return Px[static_cast<size_t>(y - Y0) * (X1 - X0) + (x - X0)]; }
};

// Nearest canvas pixel for every picture pixel the rectangle covers; false when it covers none.
bool ScaleRect(const TSubRect& r, TSubCanvas canvas, int fw, int fh, TScaledRect& out) {
    if (r.Index.size() < static_cast<size_t>(r.W) * r.H) return false;
    // The part on the canvas.
    int cx0 = std::max(r.X, 0), cy0 = std::max(r.Y, 0);
    int cx1 = std::min(r.X + r.W, canvas.W), cy1 = std::min(r.Y + r.H, canvas.H);
    if (cx0 >= cx1 || cy0 >= cy1) return false;
    auto toPic = [](int v, int from, int to) { return static_cast<int>(int64_t(v) * to / from); };
    out.X0 = toPic(cx0, canvas.W, fw);
    out.Y0 = toPic(cy0, canvas.H, fh);
    out.X1 = std::min(fw, toPic(cx1, canvas.W, fw));
    out.Y1 = std::min(fh, toPic(cy1, canvas.H, fh));
    if (out.X0 >= out.X1 || out.Y0 >= out.Y1) return false;
    const TSubColor clear{};
    out.Px.assign(static_cast<size_t>(out.X1 - out.X0) * (out.Y1 - out.Y0), clear);
    size_t k = 0;
    for (int y = out.Y0; y < out.Y1; ++y) {
        int sy = std::clamp(static_cast<int>((int64_t(2 * y + 1) * canvas.H) / (2 * fh)), cy0, cy1 - 1) - r.Y;
        const uint8_t* row = r.Index.data() + static_cast<size_t>(sy) * r.W;
        for (int x = out.X0; x < out.X1; ++x, ++k) {
            int sx =
                std::clamp(static_cast<int>((int64_t(2 * x + 1) * canvas.W) / (2 * fw)), cx0, cx1 - 1) - r.X;
            uint8_t i = row[sx];
            if (i < r.Colors.size()) out.Px[k] = r.Colors[i];
        }
    }
    return true;
}

uint8_t Mix(int under, int over, int alpha) {
    return static_cast<uint8_t>((over * alpha + under * (255 - alpha) + 127) / 255);
}

void BlendScaled(AVFrame* f, const TScaledRect& s, int shiftW, int shiftH) {
    for (int y = s.Y0; y < s.Y1; ++y) {
        uint8_t* line = f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0];
        for (int x = s.X0; x < s.X1; ++x) {
            const TSubColor& c = s.At(x, y);
            if (c.A) line[x] = Mix(line[x], c.Y, c.A);
        }
    }
    // A chroma sample takes the mean of the luma pixels it stands for; those outside the
    // rectangle count as transparent.
    const int bw = 1 << shiftW, bh = 1 << shiftH, n = bw * bh;
    const int cw = (f->width + bw - 1) >> shiftW, ch = (f->height + bh - 1) >> shiftH;
    for (int cy = s.Y0 >> shiftH; cy <= (s.Y1 - 1) >> shiftH && cy < ch; ++cy) {
        uint8_t* u = f->data[1] + static_cast<ptrdiff_t>(cy) * f->linesize[1];
        uint8_t* v = f->data[2] + static_cast<ptrdiff_t>(cy) * f->linesize[2];
        for (int cx = s.X0 >> shiftW; cx <= (s.X1 - 1) >> shiftW && cx < cw; ++cx) {
            int sumA = 0, sumU = 0, sumV = 0;
            for (int y = std::max(cy << shiftH, s.Y0); y < std::min((cy + 1) << shiftH, s.Y1); ++y)
                for (int x = std::max(cx << shiftW, s.X0); x < std::min((cx + 1) << shiftW, s.X1); ++x) {
                    const TSubColor& c = s.At(x, y);
                    sumA += c.A;
                    sumU += c.A * c.U;
                    sumV += c.A * c.V;
                }
            if (!sumA) continue;
            const int whole = 255 * n;
            u[cx] = static_cast<uint8_t>((sumU + u[cx] * (whole - sumA) + whole / 2) / whole);
            v[cx] = static_cast<uint8_t>((sumV + v[cx] * (whole - sumA) + whole / 2) / whole);
        }
    }
}

} // namespace

// ---- queue ---------------------------------------------------------------------------------

void TSubPictureQueue::Add(TSubPicture p) {
    // Kept in start order; one with the same start as another replaces it.
    auto it = std::upper_bound(FItems.begin(), FItems.end(), p.StartUs,
                               [](int64_t t, const TSubPicture& q) { return t < q.StartUs; });
    if (it != FItems.begin() && (it - 1)->StartUs == p.StartUs)
        *(it - 1) = std::move(p);
    else
        FItems.insert(it, std::move(p));
}

const TSubPicture* TSubPictureQueue::At(int64_t us) {
    while (FItems.size() > 1 && FItems[1].StartUs <= us)
        FItems.pop_front();
    if (FItems.empty() || FItems.front().StartUs > us || us >= FItems.front().EndUs) return nullptr;
    return &FItems.front();
}

// ---- drawing ---------------------------------------------------------------------------------

std::string PaletteOption(const std::array<uint32_t, 16>& palette) {
    std::string s;
    char hex[8];
    for (uint32_t c : palette) {
        std::snprintf(hex, sizeof hex, "%06x", PaletteRgb(c));
        if (!s.empty()) s += ',';
        s += hex;
    }
    return s;
}

TSubCanvas CanvasOf(const TTitle& title) {
    const bool pal = title.Video.FrameRate > 24.5 && title.Video.FrameRate < 25.5;
    return pal ? TSubCanvas{720, 576} : TSubCanvas{720, 480};
}

bool BlendSubPicture(AVFrame* frame, const TSubPicture& pic, TSubCanvas canvas) {
    int shiftW = 0, shiftH = 0;
    if (!frame || pic.Rects.empty() || canvas.W <= 0 || canvas.H <= 0 || frame->width <= 0 ||
        frame->height <= 0 || !DrawableLayout(frame, shiftW, shiftH))
        return false;
    std::vector<TScaledRect> scaled;
    for (const TSubRect& r : pic.Rects) {
        TScaledRect s;
        if (ScaleRect(r, canvas, frame->width, frame->height, s)) scaled.push_back(std::move(s));
    }
    if (scaled.empty() || av_frame_make_writable(frame) < 0) return false;
    for (const TScaledRect& s : scaled)
        BlendScaled(frame, s, shiftW, shiftH);
    return true;
}

// ---- decoder ---------------------------------------------------------------------------------

bool TSubPictureDecoder::Open(const std::array<uint32_t, 16>& palette) {
    const AVCodec* dec = avcodec_find_decoder(AV_CODEC_ID_DVD_SUBTITLE);
    if (!dec) return false;
    FCodec.reset(avcodec_alloc_context3(dec));
    if (!FCodec) return false;
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "palette", PaletteOption(palette).c_str(), 0);
    int r = avcodec_open2(FCodec.get(), dec, &opts);
    av_dict_free(&opts);
    if (r < 0) FCodec.reset();
    return FCodec != nullptr;
}

void TSubPictureDecoder::Reset() {
    if (FCodec) avcodec_flush_buffers(FCodec.get());
    FPartial = false;
}

void TSubPictureDecoder::Feed(AVPacket* packet, int64_t ptsUs, TSubPictureQueue& out) {
    if (!FCodec || !packet || packet->size <= 0) return;
    const bool stamped = ptsUs != NoEndUs;
    // Only the first packet of a sub-picture carries its time: the rest of one that began
    // before a seek is dropped, and a time in the middle of one starts afresh.
    if (stamped && FPartial) Reset();
    if (!FPartial && !stamped) return;
    if (!FPartial) FPartStartUs = ptsUs;
    AVSubtitle sub{};
    int got = 0;
    int r = avcodec_decode_subtitle2(FCodec.get(), &sub, &got, packet);
    if (r < 0) {
        Reset(); // damaged: skipped
        return;
    }
    if (!got) {
        FPartial = r == 0; // kept by the decoder until the rest arrives
        return;
    }
    FPartial = false;
    TSubPicture pic;
    pic.StartUs = FPartStartUs + int64_t(sub.start_display_time) * 1000;
    if (sub.end_display_time > sub.start_display_time && sub.end_display_time != UINT32_MAX)
        pic.EndUs = FPartStartUs + int64_t(sub.end_display_time) * 1000;
    for (unsigned i = 0; i < sub.num_rects; ++i) {
        TSubRect rect;
        if (RectOf(sub.rects[i], rect)) pic.Rects.push_back(std::move(rect));
    }
    avsubtitle_free(&sub);
    if (!pic.Rects.empty()) out.Add(std::move(pic));
}

// ---- track -----------------------------------------------------------------------------------

TDvdSubtitleTrack::~TDvdSubtitleTrack() {
    FInput.reset(); // before the reader and its I/O context go
    FreeTitleIO(FIO);
}

bool TDvdSubtitleTrack::Open(const std::string& root, const TTitle& title, uint32_t streamID,
                             int64_t videoStartUs) {
    FStreamID = streamID;
    FVideoStartUs = videoStartUs;
    FCanvas = CanvasOf(title);
    if (!FDecoder.Open(title.Palette)) return false;
    FInput = OpenTitleDemuxer(root, title, FReader, FIO, TProbeDepth::Short);
    if (!FInput) return false;
    for (unsigned i = 0; i < FInput->nb_streams; ++i)
        FInput->streams[i]->discard = Wanted(FInput->streams[i]) ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    FPacket = NewPacket();
    return FPacket != nullptr;
}

// The chosen sub-picture stream, and the video, whose times tell how far the reading got.
bool TDvdSubtitleTrack::Wanted(const AVStream* st) const {
    const AVCodecParameters* p = st->codecpar;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO) return true;
    return p->codec_id == AV_CODEC_ID_DVD_SUBTITLE && static_cast<uint32_t>(st->id) == FStreamID;
}

int64_t TDvdSubtitleTrack::PacketUs(const AVPacket* p, const AVStream* st) const {
    int64_t ts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
    if (ts == AV_NOPTS_VALUE) return NoEndUs;
    return av_rescale_q(ts, st->time_base, AV_TIME_BASE_Q) - FVideoStartUs;
}

void TDvdSubtitleTrack::ReadAhead(int64_t us) {
    int budget = MaxPacketsPerDraw, failures = 0;
    while (!FEnded && FClockUs < us + LookaheadUs && budget-- > 0) {
        int r = av_read_frame(FInput.get(), FPacket.get());
        if (r < 0) {
            if (r == AVERROR_EOF || r == AVERROR_EXIT || ++failures > MaxReadFailures) FEnded = true;
            continue;
        }
        AVStream* st = FInput->streams[FPacket->stream_index];
        if (!Wanted(st)) {
            st->discard = AVDISCARD_ALL; // a stream that showed up after the opening
        } else if (st->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE) {
            int64_t at = FPacket->pts != AV_NOPTS_VALUE ? PacketUs(FPacket.get(), st) : NoEndUs;
            FDecoder.Feed(FPacket.get(), at, FQueue);
        } else {
            int64_t dts = FPacket->dts != AV_NOPTS_VALUE ? FPacket->dts : FPacket->pts;
            if (dts != AV_NOPTS_VALUE)
                FClockUs =
                    std::max(FClockUs, av_rescale_q(dts, st->time_base, AV_TIME_BASE_Q) - FVideoStartUs);
        }
        av_packet_unref(FPacket.get());
    }
}

void TDvdSubtitleTrack::Seek(int64_t us) {
    if (!FInput) return;
    FQueue.Clear();
    FDecoder.Reset();
    FEnded = false;
    FClockUs = INT64_MIN;
    int64_t from = us - SeekBackUs;
    int r = -1;
    if (from > 0) r = av_seek_frame(FInput.get(), -1, from + FVideoStartUs, AVSEEK_FLAG_BACKWARD);
    if (r < 0) av_seek_frame(FInput.get(), -1, 0, AVSEEK_FLAG_BYTE);
}

void TDvdSubtitleTrack::Draw(AVFrame* frame, int64_t us) {
    if (!FInput || !frame) return;
    ReadAhead(us);
    if (const TSubPicture* pic = FQueue.At(us)) BlendSubPicture(frame, *pic, FCanvas);
}

} // namespace media::dvd
