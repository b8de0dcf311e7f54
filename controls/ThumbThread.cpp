#include "controls/ThumbThread.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "controls/VideoThumb.h"
#include "foundation/WideFileUtils.h"
#include "gdiplus/GdiPlus.h"
#include "shell/FileIcons.h"
#include "win/WinApi.h"

void TThumbThread::BuildPicture(const TThumbJob& Job, TThumbResult& Result) {
    Result.Failed = true;
    if (!WideFileExists(Job.FileName)) return;
    if (WideFileInUse(Job.FileName)) {
        Result.Failed = false;
        Result.InUse = true;
        return;
    }
    DecodePicture(Job, Result);
    if (!Result.Failed) return;
    // Unreadable: the desktop's icon of the file's kind, at the area's larger side.
    std::string icon = shell::FileIconPath(Job.FileName, std::max(Job.Width, Job.Height));
    if (icon.empty()) return;
    TThumbResult drawn;
    drawn.Serial = Result.Serial;
    DecodePicture({Job.Serial, icon, Job.Width, Job.Height, Job.Quality}, drawn);
    if (!drawn.Failed) Result = std::move(drawn);
}

void TThumbThread::DecodePicture(const TThumbJob& Job, TThumbResult& Result) {
    Result.Failed = true;
    if (Job.Width <= 0 || Job.Height <= 0) return;
    // The decoders refuse broken files and headers that promise more pixels than they may hold.
    GpImage* raw = nullptr;
    if (GdipLoadImageFromFile(Job.FileName.c_str(), &raw) != Ok || !raw) {
        // Not a picture: a video's first frame, when it is one.
        DecodeVideoThumb(Job.FileName, Job.Width, Job.Height, Result);
        return;
    }
    std::unique_ptr<GpImage, GpStatus (*)(GpImage*)> image(raw, &GdipDisposeImage);
    FitImage(image.get(), Job.Width, Job.Height, Job.Quality, Result);
}

void TThumbThread::FitImage(GpImage* Image, int Width, int Height, int Quality, TThumbResult& Result) {
    Result.Failed = true;
    uint32_t w = 0, h = 0;
    GdipGetImageWidth(Image, &w);
    GdipGetImageHeight(Image, &h);
    if (w == 0 || h == 0 || Width <= 0 || Height <= 0) return;
    // Fitted into the area, aspect kept.
    double scale = std::min(double(Width) / w, double(Height) / h);
    int tw = std::max(1, static_cast<int>(w * scale)), th = std::max(1, static_cast<int>(h * scale));
    // Reduced with the interpolation asked for.
    GpBitmap* thumbRaw = nullptr;
    if (GdipCreateBitmapFromScan0(tw, th, 0, PixelFormat32bppARGB, nullptr, &thumbRaw) != Ok || !thumbRaw)
        return;
    std::unique_ptr<GpImage, GpStatus (*)(GpImage*)> thumb(thumbRaw, &GdipDisposeImage);
    GpGraphics* g = nullptr;
    if (GdipGetImageGraphicsContext(thumb.get(), &g) != Ok || !g) return;
    GdipSetInterpolationMode(g, static_cast<InterpolationMode>(std::clamp(Quality, 0, 7)));
    GpStatus drawn = GdipDrawImageRectI(g, Image, 0, 0, tw, th);
    GdipDeleteGraphics(g);
    if (drawn != Ok) return;
    GpRect all{0, 0, tw, th};
    BitmapData data;
    auto* bmp = reinterpret_cast<GpBitmap*>(thumb.get());
    if (GdipBitmapLockBits(bmp, &all, ImageLockModeRead, PixelFormat32bppARGB, &data) != Ok) return;
    Result.Pixels.resize(static_cast<size_t>(tw) * th);
    for (int y = 0; y < th; ++y)
        std::memcpy(&Result.Pixels[static_cast<size_t>(y) * tw],
                    static_cast<uint8_t*>(data.Scan0) + y * data.Stride, static_cast<size_t>(tw) * 4);
    GdipBitmapUnlockBits(bmp, &data);
    Result.Width = tw;
    Result.Height = th;
    Result.Failed = false;
}

TThumbThread::TThumbThread(HWND Target, UINT NotifyMsg, TBuilder Builder,
                           std::chrono::milliseconds IdleTimeout)
    : FTarget(Target), FNotifyMsg(NotifyMsg), FBuilder(Builder), FIdleTimeout(IdleTimeout) {}

TThumbThread::~TThumbThread() {
    Stop();
}

void TThumbThread::Request(TThumbJob Job, TThumbOrder Order) {
    std::thread old;
    {
        std::lock_guard lock(FLock);
        if (FBuilding == Job.Serial && !FBuildingForgotten) return;
        for (const TThumbJob& j : FQueue)
            if (j.Serial == Job.Serial) return;
        // A paint between the build and its notice asks again: the waiting result answers it.
        for (const TThumbResult& r : FResults)
            if (r.Serial == Job.Serial) return;
        if (Order == TThumbOrder::Next) {
            FQueue.push_front(std::move(Job));
            FWakeDelay = std::chrono::milliseconds(5);
        } else {
            FQueue.push_back(std::move(Job));
            FWakeDelay = std::chrono::milliseconds(0);
        }
        if (FRunning) {
            FWake.notify_one();
            return;
        }
        // The last thread ended itself: it is joined below, outside the lock it may still want.
        old = std::move(FThread);
    }
    if (old.joinable()) old.join();
    std::lock_guard lock(FLock);
    if (FRunning) return;
    FRunning = true;
    FTerminate = false;
    ++FStarts;
    FThread = std::thread(&TThumbThread::Execute, this);
}

void TThumbThread::Forget(uint64_t Serial) {
    std::lock_guard lock(FLock);
    FQueue.erase(
        std::remove_if(FQueue.begin(), FQueue.end(), [&](const TThumbJob& j) { return j.Serial == Serial; }),
        FQueue.end());
    if (FBuilding == Serial) FBuildingForgotten = true;
    FResults.erase(std::remove_if(FResults.begin(), FResults.end(),
                                  [&](const TThumbResult& r) { return r.Serial == Serial; }),
                   FResults.end());
}

void TThumbThread::Stop() {
    {
        std::lock_guard lock(FLock);
        FTerminate = true;
        FQueue.clear();
        FResults.clear();
        FWake.notify_all();
    }
    // The worker never waits for the interface thread, so joining cannot deadlock.
    if (FThread.joinable()) FThread.join();
    std::lock_guard lock(FLock);
    FRunning = false;
    FResults.clear();
}

std::vector<TThumbResult> TThumbThread::TakeResults() {
    std::lock_guard lock(FLock);
    return std::exchange(FResults, {});
}

std::chrono::milliseconds TThumbThread::WakeDelay() {
    std::lock_guard lock(FLock);
    return FWakeDelay;
}

bool TThumbThread::Running() {
    std::lock_guard lock(FLock);
    return FRunning;
}

void TThumbThread::Execute() {
    std::unique_lock lock(FLock);
    // Paused after each wake-up: the rows a paint asks for one after another queue up first.
    auto pause = [&] {
        auto delay = FWakeDelay;
        if (delay.count() <= 0) return;
        FWake.wait_for(lock, delay, [&] { return FTerminate; });
    };
    pause();
    for (;;) {
        while (!FTerminate && !FQueue.empty()) {
            // The front is the job asked for most recently with TThumbOrder::Next.
            TThumbJob job = std::move(FQueue.front());
            FQueue.pop_front();
            FBuilding = job.Serial;
            FBuildingForgotten = false;
            lock.unlock();
            TThumbResult result;
            result.Serial = job.Serial;
            FBuilder(job, result);
            lock.lock();
            if (!FBuildingForgotten && !FTerminate) {
                FResults.push_back(std::move(result));
                PostMessage(FTarget, FNotifyMsg, 0, 0);
            }
            FBuilding = 0;
        }
        if (FTerminate) break;
        if (!FWake.wait_for(lock, FIdleTimeout, [&] { return FTerminate || !FQueue.empty(); })) break;
        pause();
    }
    FRunning = false;
}
