#pragma once
// Animators of skinned controls: frame strips of animated states and cross-fades between the
// normal and hot looks. One worker ticks every running animator every 50 ms and never touches
// a window; it posts WM_SKIN_ANIMATE to a hidden window of the interface thread, which lets
// the changed animators repaint their controls there.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "rtl/SyncObjs.h"
#include "rtl/Threads.h"
#include "vcl/Controls.h"

class TSkinItemState;

constexpr UINT WM_SKIN_ANIMATE = WM_USER + 1001; // 2025

// Milliseconds of the animators' clock; tests install a manual one.
using TSkinTickSource = DWORD (*)();
void SetSkinTickSource(TSkinTickSource Source);
DWORD SkinTickCount();

enum class TAnimatorActive { No, Yes };

class TSkinAnimator : public TObject {
public:
    TSkinAnimator(TObject* Owner, TAnimatorActive Active, TNotifyEvent OnChange = {});
    ~TSkinAnimator() override;
    void SetActive(bool Value);
    bool Active() const { return FActive; }
    bool Running() const { return FRunning; }
    bool Registered() const { return FRegistered; }
    bool HasPendingChange() const { return FChanged; }
    // Shows a pending change (interface thread).
    virtual void DoChange();
    // One step of the clock. On the worker it only marks a change, which the interface
    // thread's flush shows.
    virtual void Tick() = 0;
    virtual void Reset() { FRunning = false; }

    TObject* FOwner;
    TNotifyEvent OnChange;

protected:
    // Marks a change (under the state lock); Changed, called after the lock is let go, shows it.
    bool MarkChanged();
    void Changed();
    void Register();
    void Unregister();
    bool FActive = false;
    bool FRegistered = false;
    std::atomic<bool> FRunning{false};
    std::atomic<bool> FChanged{false};
    // Held by the worker's tick and by the interface thread while it starts, stops or steps
    // the animation, so that neither acts on the other's half-made state. Never held while the
    // worker's list is locked for writing: the worker ticks under that list's read lock.
    std::mutex FStateLock;
};

class TSkinFrameAnimator : public TSkinAnimator {
public:
    using TSkinAnimator::TSkinAnimator;
    // Leaves the worker while Tick is still this class's: the base's destructor is too late.
    ~TSkinFrameAnimator() override;
    void SetState(TSkinItemState* State);
    void SetFrame(int Index);
    int Frame() const { return FFrameIndex; }
    int FrameCount() const { return FFrameCount; }
    void Tick() override;
    void Reset() override;

private:
    bool StepTo(int Index);
    std::atomic<int> FFrameIndex{0};
    int FFrameDelay = 10;
    DWORD FLastTick = 0;
    int FFrameCount = 1;
};

class TControlSkinFrameAnimator : public TSkinFrameAnimator {
public:
    TControlSkinFrameAnimator(TControl* Control, TAnimatorActive Active)
        : TSkinFrameAnimator(Control, Active) {}
    void DoChange() override;
};

enum class TFadeDirection { TowardHot, TowardNormal };

class TSkinFadeAnimator : public TSkinAnimator {
public:
    TSkinFadeAnimator(TObject* Owner, TAnimatorActive Active, TNotifyEvent OnChange = {});
    ~TSkinFadeAnimator() override;
    void UpdateState(bool Enabled, bool Hot, bool Down, bool Focused);
    void UpdateState(bool Hot, bool Down, bool Focused) { UpdateState(FEnabled, Hot, Down, Focused); }
    void Tick() override;
    // True: the caller paints its current look into PaintDC (the target itself when it comes
    // back null) and then calls EndPaint(true). False: the fade frame is already drawn.
    bool BeginPaint(HDC DC, const TRect& Rect, HDC& PaintDC);
    bool BeginPaint(TCanvas* Canvas, const TRect& Rect);
    bool EndPaint(bool Commit);
    void Stop();
    int Step() const { return FStep; }
    int StepCount() const { return FStepCount; }
    // The master alpha of the current fade frame.
    int MasterAlpha() const;
    bool Hot() const { return FHot; }

    bool FDisabled = false;
    int FFadeInSteps = 4, FFadeInDelay = 15, FFadeOutSteps = 10, FFadeOutDelay = 15;

private:
    void FadeIn();
    void FadeOut();
    void BeginFade(bool Hot, int Steps, int Delay);
    void Start();
    void StopLocked();
    void ReleaseMemDC();
    void DrawFrame(HDC DC, const TRect& Rect);
    std::atomic<int> FStep{0};
    std::atomic<int> FStepCount{0};
    int FStepDelay = 15;
    DWORD FLastTick = 0;
    HDC FPaintDC = nullptr;
    HDC FMemDC = nullptr;
    HGDIOBJ FOldBitmap = nullptr;
    bool FPainting = false;
    TCanvas* FCanvas = nullptr;
    HDC FCanvasDC = nullptr;
    TRect FPaintRect;
    bool FDown = false, FHot = false, FEnabled = false, FFocused = false;
    bool FLastPaintHot = false;
    bool FNeedsFullPaint = true;
    std::unique_ptr<TBitmap> FHotLook, FNormalLook;
    TFadeDirection FDirection = TFadeDirection::TowardHot;
};

class TControlSkinFadeAnimator : public TSkinFadeAnimator {
public:
    TControlSkinFadeAnimator(TControl* Control, TAnimatorActive Active)
        : TSkinFadeAnimator(Control, Active) {}
    void DoChange() override;
};

// The worker: at most one, made by the first running animator, ended after IdleMs without any.
class TSkinAnimatorThread : public TThread {
public:
    TSkinAnimatorThread();
    ~TSkinAnimatorThread() override;
    // False when the worker has ended (by its idle time): a new one must take the animator.
    bool Add(TSkinAnimator* Animator);
    void Remove(TSkinAnimator* Animator);
    int Count();
    // Shows pending changes on the interface thread.
    void Flush();
    static TSkinAnimatorThread* Current();
    static uint32_t TickMs;
    static uint32_t IdleMs;
    std::atomic<bool> FDirty{false};

protected:
    void Execute() override;

private:
    void WndProc(TMessage& Message);
    std::vector<TSkinAnimator*> FList;
    TMultiReadExclusiveWriteSynchronizer FLock;
    TSimpleEvent FEvent;
    HWND FWindow = nullptr;
};

// Program end: stops and frees the worker (before the skin engine goes).
void ShutdownSkinAnimatorThread();
