#pragma once
// Playing the frames of multi-frame images: one process-wide worker counts time in 50 ms ticks
// and frame numbers; the interface thread, woken through a hidden window, selects the frames in
// the images and lets the pictures repaint. The worker never touches the images.
#include <atomic>
#include <vector>

#include "gdiplus/GdiPlus.h"
#include "rtl/SyncObjs.h"
#include "rtl/Threads.h"
#include "win/WinApi.h"

class TGPImageAnimator : public TObject {
public:
    explicit TGPImageAnimator(GpImage* Image);
    ~TGPImageAnimator() override;
    // An animator for an animated image added to the thread (created when needed), or null for
    // a still image. The handler runs on the interface thread when the frame changed.
    static TGPImageAnimator* Animate(GpImage* Image, TNotifyEvent Handler);
    // Removes the image's animators with that handler code (all of the image's without one);
    // the thread ends at once when its list is left empty.
    static void StopAnimate(GpImage* Image, TNotifyEvent Handler = {});
    void Advance();
    void SetFrame(int Index);
    void UpdateFrame();

    GpImage* FImage;
    std::atomic<int> FFrameIndex{0}; // advanced by the worker, selected by the interface thread
    int FFrameCount = 1;
    TNotifyEvent FHandler;
    bool FAnimated = false;
    int FElapsed = 0; // hundredths of a second since the last frame change
    std::vector<int> FDelays;
    std::atomic<bool> FChanged{false};
};

class TGPImageList : public TObject {
public:
    explicit TGPImageList(bool OwnsItems) : FOwnsItems(OwnsItems) {}
    ~TGPImageList() override { Clear(); }
    void Add(TGPImageAnimator* Animator);
    void RemoveImage(GpImage* Image, bool LockHeld, const TMethodCode* Code);
    void Clear();
    void FireChanges();
    int Count() const { return static_cast<int>(FItems.size()); }
    std::vector<TGPImageAnimator*> FItems;
    bool FOwnsItems;
    std::atomic<bool> FChanged{false};
    TMultiReadExclusiveWriteSynchronizer FLock;

private:
    void Remove(size_t Index);
};

class TGPAnimatorThread : public TThread {
public:
    TGPAnimatorThread();
    ~TGPAnimatorThread() override;
    void AddAnimator(TGPImageAnimator* Animator);
    TGPImageList* List() { return &FList; }
    // Tick and idle time-out, changeable by tests.
    static uint32_t TickMs;
    static uint32_t IdleMs;
    // The process-wide thread, or null.
    static TGPAnimatorThread* Current();
    // Ends the thread at program exit (the imaging shut-down calls it).
    static void Shutdown();

protected:
    void Execute() override;

private:
    void WndProc(TMessage& Message);
    void Ended(TObject* Sender);
    void ReleaseWindow();
    TGPImageList FList{true};
    HWND FWindow = nullptr;
    bool FInstalledWakeHook = false;
    TSimpleEvent FEvent;
};

constexpr UINT WM_GP_FRAMECHANGED = WM_USER + 1001; // 2025
