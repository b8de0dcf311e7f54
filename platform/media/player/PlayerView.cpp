#include "PlayerView.h"

#include "Player.h"
#include "win/WinSystem.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace media::player {

namespace {

constexpr const char* ViewClassName = "QZPlayerView";
constexpr uint32_t Black = 0xFF000000u;

void EnsureViewClass(WNDPROC proc) {
    WNDCLASS wc;
    if (GetClassInfo(nullptr, ViewClassName, &wc)) {
        if (wc.lpfnWndProc == proc) return;
        UnregisterClass(ViewClassName, nullptr); // left by an earlier load of this library
    }
    wc = WNDCLASS{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = ViewClassName;
    RegisterClass(&wc);
}

TPlayerView* ViewOf(HWND wnd) {
    return reinterpret_cast<TPlayerView*>(GetWindowLongPtr(wnd, GWLP_USERDATA));
}

} // namespace

TPlayerView::TPlayerView(TPlayer* player, HWND host, const RECT& rect, int32_t mode,
                         const TPlayerViewSize* videoSize)
    : FPlayer(player), FMode(mode) {
    if (videoSize && videoSize->Width > 0 && videoSize->Height > 0) {
        FVideoW = FCreatedW = videoSize->Width;
        FVideoH = FCreatedH = videoSize->Height;
    }
    EnsureViewClass(&TPlayerView::Proc);
    int w = std::max(0, rect.Right - rect.Left), h = std::max(0, rect.Bottom - rect.Top);
    FWnd = CreateWindowEx(0, ViewClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect.Left, rect.Top,
                          w, h, host, nullptr, nullptr, nullptr);
    if (FWnd) {
        SetWindowLongPtr(FWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        Resized();
    }
}

TPlayerView::~TPlayerView() {
    DropOwnProcessor();
    DestroyWindowNow();
    for (SwsContext* c : FSws)
        sws_freeContext(c);
}

void TPlayerView::DestroyWindowNow() {
    HWND w;
    {
        std::lock_guard<std::mutex> g(FLock);
        w = FWnd;
    }
    if (w && IsWindow(w)) DestroyWindow(w); // WM_NCDESTROY forgets it
}

void TPlayerView::Detach() {
    std::lock_guard<std::mutex> g(FLock);
    FPlayer = nullptr;
}

int32_t TPlayerView::Mode() {
    std::lock_guard<std::mutex> g(FLock);
    return FMode;
}

void TPlayerView::SetMode(int32_t mode) {
    {
        std::lock_guard<std::mutex> g(FLock);
        if (FMode == mode) return;
        FMode = mode;
    }
    Resized();
}

TRect TPlayerView::CropRect() {
    std::lock_guard<std::mutex> g(FLock);
    return FCropSet ? FCrop : TRect{0, 0, FVideoW, FVideoH};
}

void TPlayerView::SetCropRect(const TRect& rect) {
    std::lock_guard<std::mutex> g(FLock);
    FCrop = rect;
    FCropSet = true;
}

void TPlayerView::SetVideoSize(int w, int h) {
    std::lock_guard<std::mutex> g(FLock);
    if (w == FVideoW && h == FVideoH) return;
    FVideoW = w;
    FVideoH = h;
    FCropSet = false; // a crop of another picture means nothing here
}

TFrameFeed::TFrameFeed(std::shared_ptr<ff::TVideoStage> source) : FSource(std::move(source)) {
    if (FSource) std::memcpy(FInfo.data(), FSource->Info(), sizeof FInfo);
}

void TFrameFeed::Put(const AVFrame* picture) {
    FPicture.reset(av_frame_clone(picture));
    FRepeats = 0;
}

bool TFrameFeed::NextFrame(ff::TFramePtr& frame) {
    // A filter that never lets a picture through must not keep the caller asking for ever.
    if (!FPicture || FRepeats >= 4) return false;
    ++FRepeats;
    av_frame_unref(frame.get());
    return av_frame_ref(frame.get(), FPicture.get()) >= 0;
}

const uint32_t* TFrameFeed::Info() {
    return FInfo.data();
}

uint32_t TPlayerView::OwnProcessHandle(const std::shared_ptr<ff::TVideoStage>& source) {
    std::lock_guard<std::mutex> g(FProcessLock);
    if (FOwnProcessHandle || !source) return FOwnProcessHandle;
    FFeed = std::make_shared<TFrameFeed>(source);
    TVideoSizeRecord size{FCreatedW, FCreatedH, 0, ff::cmLetterbox};
    FOwnProcessor = std::make_shared<ff::TVideoProcessor>(FFeed, FCreatedW > 0 ? &size : nullptr, -1.0,
                                                          ff::TPictureLayout::Bgra);
    {
        // The view shows no more than its own pixels: the processor works on pictures that small.
        std::lock_guard<std::mutex> l(FLock);
        FSizedProcessor = FOwnProcessor;
        FOwnProcessor->SetViewBox(FClientW, FClientH);
    }
    FOwnProcessHandle = RegisterHandle(FOwnProcessor);
    {
        std::lock_guard<std::mutex> t(FTwinLock);
        FTwinFeed = std::make_shared<TFrameFeed>(source);
        FTwin = std::make_shared<ff::TVideoProcessor>(FTwinFeed, FCreatedW > 0 ? &size : nullptr, -1.0,
                                                      ff::TPictureLayout::Bgra);
    }
    FAhead = std::make_shared<TProcessAhead>(
        2, [this](size_t lane, const AVFrame* f) { return ProcessOwn(lane, f); },
        [this] { return PlayPosition(); }, [own = FOwnProcessor] { return own->FrameByFrame(); });
    return FOwnProcessHandle;
}

bool TPlayerView::HasOwnProcessor() {
    std::lock_guard<std::mutex> g(FProcessLock);
    return FOwnProcessor != nullptr;
}

void TPlayerView::DropOwnProcessor() {
    std::shared_ptr<TProcessAhead> ahead;
    {
        std::lock_guard<std::mutex> g(FProcessLock);
        ahead = std::move(FAhead);
    }
    ahead.reset(); // its lanes take the locks below while they finish a picture
    {
        std::lock_guard<std::mutex> t(FTwinLock);
        FTwin.reset();
        FTwinFeed.reset();
    }
    {
        std::lock_guard<std::mutex> l(FLock);
        FSizedProcessor.reset();
    }
    std::lock_guard<std::mutex> g(FProcessLock);
    if (FOwnProcessHandle) ReleaseHandle(FOwnProcessHandle);
    FOwnProcessHandle = 0;
    FOwnProcessor.reset();
    FFeed.reset();
}

void TPlayerView::Ahead(const AVFrame* f) {
    std::shared_ptr<TProcessAhead> ahead;
    {
        std::lock_guard<std::mutex> g(FProcessLock);
        ahead = FAhead;
    }
    if (ahead) ahead->Put(f);
}

ff::TFramePtr TPlayerView::ProcessOwn(size_t lane, const AVFrame* f) {
    std::unique_lock<std::mutex> p(FProcessLock);
    std::shared_ptr<ff::TVideoProcessor> processor = FOwnProcessor;
    std::shared_ptr<TFrameFeed> feed = FFeed;
    if (!processor) return nullptr;
    std::unique_lock<std::mutex> t(FTwinLock, std::defer_lock);
    if (lane > 0) {
        p.unlock(); // the own processor's lane goes on beside this one
        t.lock();
        if (!FTwin) return nullptr;
        FTwin->FollowSettings(*processor);
        processor = FTwin;
        feed = FTwinFeed;
    }
    feed->Put(f);
    ff::TFramePtr out = ff::NewFrame();
    if (!processor->NextFrame(out)) {
        processor->Seek(0); // takes pictures again from the next one
        return nullptr;
    }
    return out;
}

double TPlayerView::PlayPosition() {
    std::lock_guard<std::mutex> g(FLock);
    return FPlayer ? FPlayer->PlayPosition() : NAN;
}

void TPlayerView::Render(const AVFrame* f, TShow show) {
    if (!f) return;
    std::shared_ptr<TProcessAhead> ahead;
    std::shared_ptr<ff::TVideoProcessor> own;
    {
        std::lock_guard<std::mutex> p(FProcessLock);
        ahead = FAhead;
        own = FOwnProcessor;
    }
    if (!own) {
        RenderScaled(f, show);
        return;
    }
    ff::TFramePtr out;
    if (ahead && show == TShow::InTurn && f->pts != AV_NOPTS_VALUE) {
        // Processed ahead; when none is newer, the picture before stays.
        if (!ahead->Take(f->pts, out)) return;
    } else {
        // Out of turn (a seek, a step, a change of the edits while paused): processed now,
        // with the edits as they stand.
        if (ahead) ahead->Clear();
        out = ProcessOwn(0, f);
        if (!out) return;
    }
    own->SetShownFrame(out.get());
    RenderScaled(out.get(), show);
}

namespace {

// Whether the view scales a picture of this layout itself: BGRA, or planes of 8 bits a sample
// whose parts can be cut at any row and column (the decoder's own, converted while scaled).
bool ScalesDirectly(int format) {
    if (format == AV_PIX_FMT_BGRA) return true;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    if (!d || !(d->flags & AV_PIX_FMT_FLAG_PLANAR) || (d->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)))
        return false;
    for (int c = 0; c < d->nb_components; ++c)
        if (d->comp[c].depth != 8 || d->comp[c].shift != 0) return false;
    return true;
}

// The planes of a picture from column x and row y on (y a multiple of the chroma rows).
void PlanesAt(const AVFrame* f, int x, int y, const uint8_t* planes[4]) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f->format));
    for (int p = 0; p < 4; ++p)
        planes[p] = nullptr;
    for (int c = 0; c < d->nb_components; ++c) {
        const AVComponentDescriptor& k = d->comp[c];
        const bool chroma = (c == 1 || c == 2) && !(d->flags & AV_PIX_FMT_FLAG_RGB);
        const int px = chroma ? x >> d->log2_chroma_w : x, py = chroma ? y >> d->log2_chroma_h : y;
        planes[k.plane] = f->data[k.plane] + static_cast<ptrdiff_t>(py) * f->linesize[k.plane] +
                          static_cast<ptrdiff_t>(px) * k.step;
    }
}

} // namespace

void TPlayerView::RenderScaled(const AVFrame* f, TShow show) {
    const bool now = show == TShow::Now;
    if (!f || f->width <= 0 || f->height <= 0) return;
    // A layout the view cannot cut is made BGRA first (whole); the decoder's usual ones are
    // converted while they are scaled down, which reads the large picture once.
    ff::TFramePtr converted;
    if (!ScalesDirectly(f->format)) {
        converted = ff::NewFrame();
        converted->format = AV_PIX_FMT_BGRA;
        converted->width = f->width;
        converted->height = f->height;
        converted->sample_aspect_ratio = f->sample_aspect_ratio;
        SwsContext* c = sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                                       f->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
        const bool ok = c && av_frame_get_buffer(converted.get(), 0) >= 0 &&
                        sws_scale(c, f->data, f->linesize, 0, f->height, converted->data, converted->linesize) > 0;
        sws_freeContext(c);
        if (!ok) return;
        f = converted.get();
    }
    const auto format = static_cast<AVPixelFormat>(f->format);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    const int rowStep = format == AV_PIX_FMT_BGRA ? 1 : 1 << desc->log2_chroma_h;
    std::unique_lock<std::mutex> g(FLock);
    if (!now)
        FShownCond.wait_for(g, std::chrono::milliseconds(15), [&] { return !FPending.load() || !FWnd; });
    double aspect = static_cast<double>(f->width) / f->height;
    if (f->sample_aspect_ratio.num > 0 && f->sample_aspect_ratio.den > 0)
        aspect *= av_q2d(f->sample_aspect_ratio);
    TViewLayout l = LayoutPicture(FMode, f->width, f->height, aspect, FClientW, FClientH);
    int sw = l.Source.Width(), sh = l.Source.Height(), dw = l.Dest.Width(), dh = l.Dest.Height();
    FHasPicture = false;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    FPicture.resize(static_cast<size_t>(dw) * dh);
    // Bands of whole output rows, each from its share of the source rows, on threads of their own.
    const int bands = static_cast<int64_t>(dw) * dh >= 250000 && dh >= 4 * Bands ? Bands : 1;
    std::atomic<bool> ok{true};
    auto scaleBand = [&](int b) {
        int d0 = dh * b / bands, d1 = dh * (b + 1) / bands;
        int s0 = static_cast<int>(static_cast<int64_t>(sh) * d0 / dh);
        int s1 = static_cast<int>(static_cast<int64_t>(sh) * d1 / dh);
        // Chroma rows are shared by row pairs: a band starts on one's first row.
        if (b > 0) s0 -= (l.Source.Top + s0) % rowStep;
        if (b + 1 < bands) s1 -= (l.Source.Top + s1) % rowStep;
        if (s1 <= s0) s1 = std::min(sh, s0 + rowStep);
        FSws[b] = sws_getCachedContext(FSws[b], sw, s1 - s0, format, dw, d1 - d0, AV_PIX_FMT_BGRA,
                                       SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!FSws[b]) {
            ok = false;
            return;
        }
        const uint8_t* src[4];
        PlanesAt(f, l.Source.Left, l.Source.Top + s0, src);
        int srcStride[4] = {f->linesize[0], f->linesize[1], f->linesize[2], f->linesize[3]};
        uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(FPicture.data() + static_cast<size_t>(d0) * dw),
                           nullptr, nullptr, nullptr};
        int dstStride[4] = {dw * 4, 0, 0, 0};
        sws_scale(FSws[b], src, srcStride, 0, s1 - s0, dst, dstStride);
    };
    std::vector<std::thread> helpers;
    for (int b = 1; b < bands; ++b)
        helpers.emplace_back(scaleBand, b);
    scaleBand(0);
    for (auto& t : helpers)
        t.join();
    if (!ok) return;
    FDest = l.Dest;
    FHasPicture = true;
    FFresh = true;
}

void TPlayerView::PostFrame() {
    HWND w;
    {
        std::lock_guard<std::mutex> g(FLock);
        w = FWnd;
    }
    if (w && !FPending.exchange(true)) PostMessage(w, WM_VIEWFRAME, 0, 0);
}

void TPlayerView::Clear() {
    {
        std::lock_guard<std::mutex> g(FLock);
        if (!FHasPicture) return;
        FHasPicture = false;
        FFresh = false;
    }
    PostFrame();
}

void TPlayerView::PaintNow() {
    std::lock_guard<std::mutex> g(FLock);
    FPending = false;
    FShownCond.notify_all();
    TWinPaintTarget t;
    if (!FWnd || !GetWindowPaintTarget(FWnd, TWinArea::Client, t) || !t.Surface) return;
    const TRect dest = FHasPicture ? FDest : TRect{};
    const int dw = dest.Width();
    for (const TRect& r : t.Clip.Rects()) {
        for (int y = r.Top; y < r.Bottom; ++y) {
            uint32_t* row = t.Surface->Row(y);
            int ly = y - t.Origin.Y;
            int pictureLeft = r.Right, pictureRight = r.Right; // surface columns of the picture
            if (FHasPicture && ly >= dest.Top && ly < dest.Bottom) {
                pictureLeft = std::clamp(dest.Left + t.Origin.X, r.Left, r.Right);
                pictureRight = std::clamp(dest.Right + t.Origin.X, r.Left, r.Right);
            }
            std::fill(row + r.Left, row + pictureLeft, Black);
            if (pictureRight > pictureLeft) {
                const uint32_t* src = FPicture.data() + static_cast<size_t>(ly - dest.Top) * dw +
                                      (pictureLeft - t.Origin.X - dest.Left);
                for (int x = pictureLeft; x < pictureRight; ++x)
                    row[x] = *src++ | Black;
            }
            std::fill(row + pictureRight, row + r.Right, Black);
        }
    }
    if (FHasPicture && FFresh) ++FShown; // a picture painted again is not counted twice
    FFresh = false;
    HWND top = GetAncestor(FWnd, GA_ROOT);
    if (top) WinSurfaceChanged(top, t.Clip.Bounds());
}

void TPlayerView::Resized() {
    RECT rc{};
    TPlayer* player;
    {
        std::lock_guard<std::mutex> g(FLock);
        if (!FWnd) return;
        GetClientRect(FWnd, &rc);
        FClientW = rc.Right - rc.Left;
        FClientH = rc.Bottom - rc.Top;
        player = FPlayer;
        if (FSizedProcessor) FSizedProcessor->SetViewBox(FClientW, FClientH);
    }
    if (player) player->RenderCurrent(this);
    InvalidateRect(FWnd, nullptr, FALSE);
}

LRESULT TPlayerView::Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TPlayerView* v = ViewOf(wnd);
    if (!v) return DefWindowProc(wnd, msg, wParam, lParam);
    switch (msg) {
    case WM_VIEWFRAME:
        v->PaintNow();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(wnd, &ps);
        v->PaintNow();
        EndPaint(wnd, &ps);
        return 0;
    }
    case WM_SIZE:
        v->Resized();
        break;
    case WM_NCDESTROY: {
        SetWindowLongPtr(wnd, GWLP_USERDATA, 0);
        std::lock_guard<std::mutex> g(v->FLock);
        v->FWnd = nullptr;
        break;
    }
    default:
        break;
    }
    return DefWindowProc(wnd, msg, wParam, lParam);
}

} // namespace media::player
