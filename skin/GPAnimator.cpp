#include "GPAnimator.h"

#include <algorithm>
#include <chrono>

#include "rtl/Hooks.h"

uint32_t TGPAnimatorThread::TickMs = 50;
uint32_t TGPAnimatorThread::IdleMs = 8000;

namespace {
// Written on the interface thread; the worker reads gThread and any thread may wake.
std::atomic<TGPAnimatorThread*> gThread{nullptr};
std::atomic<HWND> gWakeWindow{nullptr};
void WakeByWindow() {
    if (HWND w = gWakeWindow.load()) PostMessage(w, WM_NULL, 0, 0);
}
} // namespace

// ---- Animator -------------------------------------------------------------------------------

TGPImageAnimator::TGPImageAnimator(GpImage* image) : FImage(image) {
    uint32_t dims = 0;
    if (!image || GdipImageGetFrameDimensionsCount(image, &dims) != Ok || dims == 0) {
        FDelays.assign(1, 0);
        return;
    }
    std::vector<GUID> list(dims);
    GdipImageGetFrameDimensionsList(image, list.data(), dims);
    uint32_t frames = 0;
    if (std::find(list.begin(), list.end(), FrameDimensionTime) != list.end())
        GdipImageGetFrameCount(image, &FrameDimensionTime, &frames);
    if (frames <= 1) {
        FDelays.assign(1, 0);
        return;
    }
    FAnimated = true;
    FFrameCount = static_cast<int>(frames);
    FDelays.assign(frames, 0);
    uint32_t size = 0;
    if (GdipGetPropertyItemSize(image, PropertyTagFrameDelay, &size) == Ok) {
        std::vector<uint8_t> buf(size);
        auto* item = reinterpret_cast<PropertyItem*>(buf.data());
        if (GdipGetPropertyItem(image, PropertyTagFrameDelay, size, item) == Ok &&
            item->length / 4 >= frames) {
            const auto* v = static_cast<const uint32_t*>(item->value);
            for (uint32_t i = 0; i < frames; ++i)
                FDelays[i] = v[i] == 0 ? 10 : static_cast<int>(v[i]);
        }
    }
}

TGPImageAnimator::~TGPImageAnimator() {
    FAnimated = false;
}

void TGPImageAnimator::Advance() {
    if (!FAnimated || !FImage) return;
    FElapsed += 5;
    if (FDelays[FFrameIndex] <= FElapsed) {
        FElapsed = 0;
        SetFrame(FFrameIndex + 1 >= FFrameCount ? 0 : FFrameIndex + 1);
    }
}

void TGPImageAnimator::SetFrame(int index) {
    if (index < 0 || index >= FFrameCount) index = 0;
    if (index == FFrameIndex) return;
    FFrameIndex = index;
    FChanged = true;
    if (TGPAnimatorThread* t = TGPAnimatorThread::Current()) t->List()->FChanged = true;
}

void TGPImageAnimator::UpdateFrame() {
    // Cleared before the index is read: a frame the worker sets meanwhile stays marked.
    if (!FAnimated || !FImage || !FChanged.exchange(false)) return;
    GdipImageSelectActiveFrame(FImage, &FrameDimensionTime, static_cast<uint32_t>(FFrameIndex.load()));
}

TGPImageAnimator* TGPImageAnimator::Animate(GpImage* image, TNotifyEvent handler) {
    auto* a = new TGPImageAnimator(image);
    StopAnimate(image, handler);
    if (!a->FAnimated) {
        delete a;
        return nullptr;
    }
    a->FHandler = handler;
    if (!gThread.load() || gThread.load()->Terminated()) {
        gThread = new TGPAnimatorThread;
        static bool hooked = false;
        if (!hooked) {
            hooked = true;
            GdiplusAddShutdownHook(&TGPAnimatorThread::Shutdown);
        }
    }
    gThread.load()->AddAnimator(a);
    return a;
}

void TGPImageAnimator::StopAnimate(GpImage* image, TNotifyEvent handler) {
    TGPAnimatorThread* current = gThread;
    if (!current) return;
    current->List()->RemoveImage(image, false, handler.Code());
    if (current->List()->Count() == 0) {
        TGPAnimatorThread* t = gThread;
        gThread = nullptr;
        delete t;
    }
}

// ---- List -----------------------------------------------------------------------------------

void TGPImageList::Remove(size_t i) {
    TGPImageAnimator* a = FItems[i];
    FItems.erase(FItems.begin() + static_cast<ptrdiff_t>(i));
    if (FOwnsItems) delete a;
}

void TGPImageList::Add(TGPImageAnimator* a) {
    FLock.BeginWrite();
    for (size_t i = FItems.size(); i-- > 0;)
        if (FItems[i]->FImage == a->FImage && FItems[i]->FHandler.Code() == a->FHandler.Code()) Remove(i);
    FItems.push_back(a);
    FLock.EndWrite();
}

void TGPImageList::RemoveImage(GpImage* image, bool lockHeld, const TMethodCode* code) {
    if (!lockHeld) FLock.BeginWrite();
    for (size_t i = FItems.size(); i-- > 0;)
        if (FItems[i]->FImage == image && (!code || FItems[i]->FHandler.Code() == code)) Remove(i);
    if (!lockHeld) FLock.EndWrite();
}

void TGPImageList::Clear() {
    FLock.BeginWrite();
    while (!FItems.empty())
        Remove(FItems.size() - 1);
    FLock.EndWrite();
}

void TGPImageList::FireChanges() {
    // Cleared first: a change the worker marks while the handlers run is fired next time.
    if (!FChanged.exchange(false)) return;
    FLock.BeginRead();
    std::vector<TGPImageAnimator*> items = FItems;
    FLock.EndRead();
    // Handlers may stop animations; they run outside the lock on a snapshot that is checked again.
    for (TGPImageAnimator* a : items) {
        FLock.BeginRead();
        bool alive = std::find(FItems.begin(), FItems.end(), a) != FItems.end() && a->FChanged && a->FHandler;
        FLock.EndRead();
        if (!alive) continue;
        a->UpdateFrame();
        a->FHandler(a);
    }
}

// ---- Thread ---------------------------------------------------------------------------------

TGPAnimatorThread::TGPAnimatorThread() : TThread(true) {
    SetFreeOnTerminate(true);
    OnTerminate = MakeEvent<&TGPAnimatorThread::Ended>(this);
    FWindow = AllocateHWnd(MakeEvent<&TGPAnimatorThread::WndProc>(this));
    if (!RtlHooks().WakeMainThread) {
        gWakeWindow = FWindow;
        RtlHooks().WakeMainThread = &WakeByWindow;
        FInstalledWakeHook = true;
    }
}

TGPAnimatorThread::~TGPAnimatorThread() {
    // A thread that ended by itself is freed by its own routine and has nothing to wait for.
    if (!Finished()) {
        SetFreeOnTerminate(false);
        Terminate();
        FEvent.SetEvent();
        TerminateAndWait();
    }
    ReleaseWindow();
    FList.Clear();
}

void TGPAnimatorThread::ReleaseWindow() {
    if (FInstalledWakeHook) {
        RtlHooks().WakeMainThread = nullptr;
        gWakeWindow = nullptr;
        FInstalledWakeHook = false;
    }
    if (FWindow) {
        DeallocateHWnd(FWindow);
        FWindow = nullptr;
    }
}

TGPAnimatorThread* TGPAnimatorThread::Current() {
    return gThread;
}

void TGPAnimatorThread::Shutdown() {
    TGPAnimatorThread* t = gThread;
    gThread = nullptr;
    delete t;
}

void TGPAnimatorThread::Ended(TObject*) {
    // On the interface thread, as the thread ends by itself after its idle time.
    ReleaseWindow();
    if (gThread == this) gThread = nullptr;
}

void TGPAnimatorThread::AddAnimator(TGPImageAnimator* a) {
    if (Terminated()) {
        delete a;
        return;
    }
    FList.Add(a);
    if (Suspended())
        Start();
    else
        FEvent.SetEvent();
}

void TGPAnimatorThread::WndProc(TMessage& m) {
    if (m.Msg == WM_NULL) {
        CheckSynchronize();
    } else if (m.Msg == WM_GP_FRAMECHANGED) {
        if (!Terminated()) FList.FireChanges();
    } else {
        m.Result = DefWindowProc(FWindow, m.Msg, m.WParam, m.LParam);
    }
}

void TGPAnimatorThread::Execute() {
    // The interface thread adds and removes animators meanwhile, under the write lock.
    auto hasItems = [this] {
        FList.FLock.BeginRead();
        bool any = !FList.FItems.empty();
        FList.FLock.EndRead();
        return any;
    };
    while (!Terminated()) {
        while (hasItems()) {
            FList.FLock.BeginRead();
            for (TGPImageAnimator* a : FList.FItems) {
                if (Terminated()) break;
                a->Advance();
            }
            FList.FLock.EndRead();
            if (Terminated()) return;
            if (FList.FChanged && FWindow) PostMessage(FWindow, WM_GP_FRAMECHANGED, 0, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(TickMs));
        }
        if (Terminated()) return;
        FEvent.WaitFor(IdleMs);
        if (!hasItems()) Terminate();
        FEvent.ResetEvent();
    }
}
