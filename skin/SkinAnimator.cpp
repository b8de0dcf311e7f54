#include "skin/SkinAnimator.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "skin/ARGBBlend.h"
#include "skin/BitmapUtils.h"
#include "skin/SkinItem.h"

namespace {
TSkinTickSource GTickSource = nullptr;
TSkinAnimatorThread* GThread = nullptr;
// Set on the worker's thread: a change it marks waits for the interface thread's flush, even
// for an animator whose Register has not yet marked it registered.
thread_local bool GOnWorker = false;
} // namespace

void SetSkinTickSource(TSkinTickSource Source) {
    GTickSource = Source;
}
DWORD SkinTickCount() {
    return GTickSource ? GTickSource() : GetTickCount();
}

// ---- Base ------------------------------------------------------------------------------------

TSkinAnimator::TSkinAnimator(TObject* Owner, TAnimatorActive Active, TNotifyEvent Change)
    : FOwner(Owner), OnChange(Change), FActive(Active == TAnimatorActive::Yes) {}

TSkinAnimator::~TSkinAnimator() {
    SetActive(false);
}

void TSkinAnimator::SetActive(bool Value) {
    if (Value == FActive) return;
    FActive = Value;
    if (Value)
        Register();
    else
        Unregister();
}

void TSkinAnimator::Register() {
    if (!FRunning || FRegistered) return;
    // A worker that ended by its idle time, even while this was added, gives way to a new one.
    while (!GThread || !GThread->Add(this)) {
        delete GThread;
        GThread = new TSkinAnimatorThread;
    }
    FRegistered = true;
}

void TSkinAnimator::Unregister() {
    if (!FRegistered) return;
    if (GThread) GThread->Remove(this);
    FRegistered = false;
}

bool TSkinAnimator::MarkChanged() {
    if (!FRunning) return false;
    FChanged = true;
    return true;
}

// Never under the state lock: what a change shows paints, and a fade's paint takes that lock.
void TSkinAnimator::Changed() {
    if (!FChanged || GOnWorker) return;
    if (!FRegistered)
        DoChange();
    else if (GThread)
        GThread->FDirty = true;
}

void TSkinAnimator::DoChange() {
    // Taken in one step: a tick that marks a change meanwhile is shown by the next flush.
    if (FChanged.exchange(false) && OnChange) OnChange(this);
}

// ---- Frames ----------------------------------------------------------------------------------

void TSkinFrameAnimator::SetState(TSkinItemState* State) {
    {
        std::lock_guard lock(FStateLock);
        if (!State) {
            FRunning = false;
            FFrameIndex = 0;
            FFrameCount = 1;
            return;
        }
        FFrameCount = std::max(1, State->FAnimation.FrameCount);
        FFrameDelay = State->FAnimation.FrameDelay;
        FRunning = FFrameCount > 1;
        if (!FRunning) FFrameIndex = 0;
    }
    if (FActive) Register();
}

bool TSkinFrameAnimator::StepTo(int Index) {
    if (Index == FFrameIndex || Index < 0 || Index >= FFrameCount) return false;
    FFrameIndex = Index;
    return MarkChanged();
}

void TSkinFrameAnimator::SetFrame(int Index) {
    bool changed;
    {
        std::lock_guard lock(FStateLock);
        changed = StepTo(Index);
    }
    if (changed) Changed();
}

TSkinFrameAnimator::~TSkinFrameAnimator() {
    SetActive(false);
}

void TSkinFrameAnimator::Tick() {
    bool changed;
    {
        std::lock_guard lock(FStateLock);
        if (!FRunning) return;
        DWORD now = SkinTickCount();
        if (static_cast<int32_t>(now - FLastTick) < FFrameDelay) return;
        FLastTick = now;
        changed = StepTo(FFrameIndex + 1 < FFrameCount ? FFrameIndex + 1 : 0);
    }
    if (changed) Changed();
}

void TSkinFrameAnimator::Reset() {
    std::lock_guard lock(FStateLock);
    FRunning = false;
    FChanged = false;
    FFrameIndex = 0;
}

void TControlSkinFrameAnimator::DoChange() {
    if (!FOwner) return TSkinFrameAnimator::DoChange();
    if (FChanged) static_cast<TControl*>(FOwner)->Invalidate();
    FChanged = false;
}

// ---- Fades -----------------------------------------------------------------------------------

TSkinFadeAnimator::TSkinFadeAnimator(TObject* Owner, TAnimatorActive Active, TNotifyEvent Change)
    : TSkinAnimator(Owner, Active, Change), FHotLook(std::make_unique<TBitmap>()),
      FNormalLook(std::make_unique<TBitmap>()) {
    FHotLook->SetPixelFormat(pf32bit);
    FNormalLook->SetPixelFormat(pf32bit);
}

TSkinFadeAnimator::~TSkinFadeAnimator() {
    SetActive(false);
    ReleaseMemDC();
    if (FMemDC) DeleteDC(FMemDC);
}

void TSkinFadeAnimator::UpdateState(bool Enabled, bool Hot, bool Down, bool Focused) {
    if (Enabled != FEnabled || Down != FDown || Focused != FFocused)
        Stop();
    else if (Hot)
        FadeIn();
    else
        FadeOut();
    FEnabled = Enabled;
    FDown = Down;
    FFocused = Focused;
}

void TSkinFadeAnimator::FadeIn() {
    if (!FHot) BeginFade(true, FFadeInSteps, FFadeInDelay);
}

void TSkinFadeAnimator::FadeOut() {
    if (FHot) BeginFade(false, FFadeOutSteps, FFadeOutDelay);
}

void TSkinFadeAnimator::BeginFade(bool Hot, int Steps, int Delay) {
    {
        // A tick that is ending the last fade must not stop this one as it starts.
        std::lock_guard lock(FStateLock);
        FRunning = false;
        FChanged = false;
        FStepCount = Steps;
        FStepDelay = Delay;
        FHot = Hot;
        FDirection = Hot ? TFadeDirection::TowardHot : TFadeDirection::TowardNormal;
        Start();
    }
    if (FActive && Steps >= 1) Register();
}

void TSkinFadeAnimator::Start() {
    FStep = 0;
    FNeedsFullPaint = true;
    FChanged = false;
    FLastTick = SkinTickCount();
    FRunning = true;
}

void TSkinFadeAnimator::Stop() {
    std::lock_guard lock(FStateLock);
    StopLocked();
}

void TSkinFadeAnimator::StopLocked() {
    if (!FRunning) return;
    FRunning = false;
    FStep = 0;
    FStepCount = 0;
    FChanged = false;
}

void TSkinFadeAnimator::Tick() {
    {
        std::lock_guard lock(FStateLock);
        if (!FRunning) return;
        DWORD now = SkinTickCount();
        if (now - FLastTick < static_cast<DWORD>(FStepDelay)) return;
        FLastTick = now;
        if (FStep >= FStepCount - 1) {
            StopLocked();
            return;
        }
        FStep = FStep + 1;
        if (!MarkChanged()) return;
    }
    Changed();
}

int TSkinFadeAnimator::MasterAlpha() const {
    const int count = FStepCount;
    return count > 0 ? MulDiv(FStep + 1, 255, count) : 255;
}

void TSkinFadeAnimator::ReleaseMemDC() {
    if (FMemDC && FOldBitmap) {
        SelectObject(FMemDC, FOldBitmap);
        FOldBitmap = nullptr;
    }
}

void TSkinFadeAnimator::DrawFrame(HDC DC, const TRect& Rect) {
    int alpha;
    {
        std::lock_guard lock(FStateLock);
        alpha = MasterAlpha();
    }
    TBitmap* base = FDirection == TFadeDirection::TowardHot ? FNormalLook.get() : FHotLook.get();
    TBitmap* over = FDirection == TFadeDirection::TowardHot ? FHotLook.get() : FNormalLook.get();
    TBitmap frame;
    frame.SetPixelFormat(pf32bit);
    frame.SetSize(base->Width(), base->Height());
    CopyBitmapPixels(&frame, base);
    int w = std::min(frame.Width(), over->Width()), h = std::min(frame.Height(), over->Height());
    BlendBitmap32(&frame, over, 0, 0, 0, 0, w, h, alpha);
    DrawGraphicOnDC(&frame, DC, Rect);
}

bool TSkinFadeAnimator::BeginPaint(HDC DC, const TRect& Rect, HDC& PaintDC) {
    PaintDC = nullptr;
    FPaintDC = DC;
    FPaintRect = Rect;
    if (FDisabled) return true;
    if (!DC) return false;
    ReleaseMemDC();
    if (FHot == FLastPaintHot && !FNeedsFullPaint && FRunning) {
        if (!FHotLook->Empty() && !FNormalLook->Empty()) {
            DrawFrame(DC, Rect);
            return false;
        }
        return true;
    }
    TBitmap* look = FHot ? FHotLook.get() : FNormalLook.get();
    look->SetSize(Rect.Width(), Rect.Height());
    SetBitmapAlpha(look, 0);
    if (!FMemDC) FMemDC = CreateCompatibleDC(DC);
    FOldBitmap = SelectObject(FMemDC, look->Handle());
    SetWindowOrgEx(FMemDC, 0, 0, nullptr);
    BitBlt(FMemDC, 0, 0, Rect.Width(), Rect.Height(), DC, Rect.Left, Rect.Top, SRCCOPY);
    OffsetWindowOrgEx(FMemDC, Rect.Left, Rect.Top, nullptr);
    FPainting = true;
    PaintDC = FMemDC;
    return true;
}

bool TSkinFadeAnimator::BeginPaint(TCanvas* Canvas, const TRect& Rect) {
    Canvas->Lock();
    HDC paint = nullptr;
    bool result = BeginPaint(Canvas->GetHandle(), Rect, paint);
    if (paint) {
        FCanvas = Canvas;
        FCanvasDC = Canvas->GetHandle();
        Canvas->SetHandle(paint);
    }
    Canvas->Unlock();
    return result;
}

bool TSkinFadeAnimator::EndPaint(bool Commit) {
    ReleaseMemDC();
    bool had = FPaintDC != nullptr;
    if (had) {
        if (FCanvas) {
            FCanvas->Lock();
            FCanvas->SetHandle(FCanvasDC);
            FCanvas->Unlock();
        }
        if (Commit && FPainting) {
            TBitmap* look = FHot ? FHotLook.get() : FNormalLook.get();
            SetBitmapAlpha(look, 255);
            TBitmap* other = FHot ? FNormalLook.get() : FHotLook.get();
            if (FHot == FLastPaintHot || other->Empty() || !FRunning)
                DrawGraphicOnDC(look, FPaintDC, FPaintRect);
            else
                DrawFrame(FPaintDC, FPaintRect);
        }
    }
    FNeedsFullPaint = false;
    FLastPaintHot = FHot;
    FPainting = false;
    FPaintDC = nullptr;
    FCanvas = nullptr;
    FCanvasDC = nullptr;
    return had;
}

void TControlSkinFadeAnimator::DoChange() {
    if (FChanged.exchange(false) && FOwner) static_cast<TControl*>(FOwner)->Invalidate();
}

// ---- Worker ----------------------------------------------------------------------------------

uint32_t TSkinAnimatorThread::TickMs = 50;
uint32_t TSkinAnimatorThread::IdleMs = 8000;

TSkinAnimatorThread::TSkinAnimatorThread() : TThread(true) {
    FWindow = AllocateHWnd(MakeEvent<&TSkinAnimatorThread::WndProc>(this));
}

TSkinAnimatorThread::~TSkinAnimatorThread() {
    Terminate();
    FEvent.SetEvent();
    if (!Suspended()) TerminateAndWait();
    if (FWindow) DeallocateHWnd(FWindow);
    if (GThread == this) GThread = nullptr;
}

TSkinAnimatorThread* TSkinAnimatorThread::Current() {
    return GThread;
}

bool TSkinAnimatorThread::Add(TSkinAnimator* A) {
    // Decided under the write lock, as the worker decides to end: an animator is never added
    // to a worker that has already seen its list empty for good.
    FLock.BeginWrite();
    const bool ended = Terminated();
    if (!ended) FList.push_back(A);
    FLock.EndWrite();
    if (ended) return false;
    if (Suspended())
        Start();
    else
        FEvent.SetEvent();
    return true;
}

void TSkinAnimatorThread::Remove(TSkinAnimator* A) {
    FLock.BeginWrite();
    FList.erase(std::remove(FList.begin(), FList.end(), A), FList.end());
    FLock.EndWrite();
}

int TSkinAnimatorThread::Count() {
    FLock.BeginRead();
    int n = static_cast<int>(FList.size());
    FLock.EndRead();
    return n;
}

void TSkinAnimatorThread::Flush() {
    if (!FDirty.exchange(false)) return;
    FLock.BeginRead();
    std::vector<TSkinAnimator*> items = FList;
    FLock.EndRead();
    for (TSkinAnimator* a : items) {
        FLock.BeginRead();
        bool alive = std::find(FList.begin(), FList.end(), a) != FList.end();
        FLock.EndRead();
        if (alive) a->DoChange();
    }
}

void TSkinAnimatorThread::WndProc(TMessage& M) {
    if (M.Msg == WM_SKIN_ANIMATE) {
        if (!Terminated()) Flush();
    } else {
        M.Result = DefWindowProc(FWindow, M.Msg, M.WParam, M.LParam);
    }
}

void TSkinAnimatorThread::Execute() {
    GOnWorker = true;
    try {
        while (!Terminated()) {
            while (Count() > 0 && !Terminated()) {
                FLock.BeginRead();
                for (TSkinAnimator* a : FList) {
                    if (Terminated()) break;
                    a->Tick();
                    if (a->HasPendingChange()) FDirty = true;
                }
                FLock.EndRead();
                if (FDirty && FWindow) PostMessage(FWindow, WM_SKIN_ANIMATE, 0, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(TickMs));
            }
            if (Terminated()) break;
            FEvent.WaitFor(IdleMs);
            // Ends after its idle time; the object stays until the next animator or program end.
            FLock.BeginWrite();
            if (FList.empty()) Terminate();
            FLock.EndWrite();
            FEvent.ResetEvent();
        }
    } catch (...) {
        Terminate();
    }
}

void ShutdownSkinAnimatorThread() {
    TSkinAnimatorThread* t = GThread;
    GThread = nullptr;
    delete t;
}
