#pragma once
// The searching animation a thumbnail view shows while it looks for its pictures: a folder
// with a magnifying glass sweeping over it, drawn by our own code on a timer.
#include "vcl/Controls.h"

class TTimer;

class TFSFindAnimation : public TGraphicControl {
    VC_CLASS(TFSFindAnimation, TGraphicControl)
public:
    static constexpr int FrameCount = 16;
    static constexpr int FrameInterval = 70; // milliseconds
    static constexpr int DefaultWidth = 80, DefaultHeight = 50;

    explicit TFSFindAnimation(TComponent* AOwner);
    ~TFSFindAnimation() override;
    bool Active() const { return FActive; }
    void SetActive(bool Value);
    // Nothing is filled behind the picture: the parent shows through.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    int Frame() const { return FFrame; }
    // The next picture (the timer's step).
    void Step();

protected:
    void Paint() override;

private:
    void Tick(TObject*) { Step(); }
    TTimer* FTimer = nullptr;
    bool FActive = false, FTransparent = false;
    int FFrame = 0;
};
