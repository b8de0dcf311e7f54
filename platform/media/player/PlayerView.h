#pragma once
// A view window of the player inside a host window. The playing threads scale each picture into
// the view's own buffer and post a message; the interface thread copies the buffer into the
// window's pixels, with black around the picture.
#include "ProcessAhead.h"
#include "QZPlayer.h"
#include "ViewLayout.h"
#include "media/core/HandleRegistry.h"
#include "media/ffcommon/VideoProcessor.h"
#include "win/WinApi.h"

extern "C" {
#include <libavutil/frame.h>
}
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct SwsContext;

namespace media::player {

class TPlayer;

// The pictures of a player handed one at a time to a view's own processor. Asked again before
// the next picture (a filter that wants one more), it gives the same picture once more.
class TFrameFeed : public ff::TVideoStage {
public:
    explicit TFrameFeed(std::shared_ptr<ff::TVideoStage> source);
    void Put(const AVFrame* picture);
    bool NextFrame(ff::TFramePtr& frame) override;
    const uint32_t* Info() override;
    bool Seek(double) override { return true; }
    double Duration() override { return FSource ? FSource->Duration() : 0; }
    std::string SourceFileName() override { return FSource ? FSource->SourceFileName() : std::string(); }
    int SubtitleOrdinal(uint32_t id) override { return FSource ? FSource->SubtitleOrdinal(id) : -1; }
    bool MarkedProgressive() override { return FSource && FSource->MarkedProgressive(); }

private:
    std::shared_ptr<ff::TVideoStage> FSource;
    ff::TFramePtr FPicture;
    int FRepeats = 0;
    ff::TVideoInfo FInfo{};
};

// Posted to a view when a new picture waits in its buffer.
constexpr UINT WM_VIEWFRAME = WM_USER + 0x150;

// When a picture is shown: at once (seeks, steps), or in turn while playing.
enum class TShow : uint8_t { InTurn, Now };

class TPlayerView : public THandleObject {
public:
    // rect: left, top, right, bottom in the host's client area. videoSize: width, height (may be
    // null), used for crop and shape until a picture arrives.
    TPlayerView(TPlayer* player, HWND host, const RECT& rect, int32_t mode, const TPlayerViewSize* videoSize);
    ~TPlayerView() override;

    HWND Wnd() const { return FWnd; }
    // Any thread: scales a picture (BGRA or the decoder's planes) into the buffer as BGRA. A picture in turn first waits a little
    // for the interface thread to show the one before (so none is skipped while it keeps up).
    void Render(const AVFrame* picture, TShow show = TShow::Now);
    // Any thread: a picture just decoded, which the view's own processor (when it has one)
    // starts on at once, ahead of its turn.
    void Ahead(const AVFrame* picture);
    // Any thread: asks the interface thread to show the buffer (once while one is pending).
    void PostFrame();
    // Any thread: forgets the picture (a source without one, or none yet) and shows black.
    void Clear();
    // Interface thread: copies the buffer into the window's pixels now.
    void PaintNow();
    // Interface thread: destroys the window (when it is still there).
    void DestroyWindowNow();
    void Detach(); // the player goes away

    int32_t Mode();
    void SetMode(int32_t mode);
    TRect CropRect();
    void SetCropRect(const TRect& rect);
    void SetVideoSize(int w, int h);
    // A processor of the view's own between the player's pictures and the view, at the size
    // the view was created for (the source's size without one); made on first ask. Its
    // registry handle, 0 without a source.
    uint32_t OwnProcessHandle(const std::shared_ptr<ff::TVideoStage>& source);
    bool HasOwnProcessor();
    void DropOwnProcessor();
    // Pictures shown into the window's pixels, each once (for measures).
    uint64_t FramesShown() const { return FShown.load(); }

private:
    static LRESULT Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void Resized();
    void RenderScaled(const AVFrame* picture, TShow show);
    // Runs a picture through the own processor (lane 0) or its twin (lane 1).
    ff::TFramePtr ProcessOwn(size_t lane, const AVFrame* picture);
    double PlayPosition(); // NaN when not playing

    std::mutex FLock; // buffer, layout, sizes, mode, crop
    TPlayer* FPlayer;
    HWND FWnd = nullptr;
    int FClientW = 0, FClientH = 0;
    int32_t FMode = 0;
    int FVideoW = 0, FVideoH = 0;
    int FCreatedW = 0, FCreatedH = 0; // the size record given at creation
    std::mutex FProcessLock;          // the view's own processor
    std::shared_ptr<TFrameFeed> FFeed;
    std::shared_ptr<ff::TVideoProcessor> FOwnProcessor;
    // The own processor again, under FLock: a resize tells it the view's size without waiting
    // for the picture it may be processing under FProcessLock.
    std::shared_ptr<ff::TVideoProcessor> FSizedProcessor;
    uint32_t FOwnProcessHandle = 0;
    std::shared_ptr<TProcessAhead> FAhead; // runs the own processor on pictures played in turn
    std::mutex FTwinLock;                  // the twin that takes every other picture beside it
    std::shared_ptr<TFrameFeed> FTwinFeed;
    std::shared_ptr<ff::TVideoProcessor> FTwin;
    TRect FCrop{};
    bool FCropSet = false;
    std::vector<uint32_t> FPicture; // Dest-sized
    TRect FDest{};
    bool FHasPicture = false;
    bool FFresh = false;            // rendered since the last paint
    static constexpr int Bands = 4; // large pictures are scaled in bands side by side
    SwsContext* FSws[Bands] = {};
    std::atomic<bool> FPending{false};
    std::condition_variable FShownCond;
    std::atomic<uint64_t> FShown{0};
};

} // namespace media::player
