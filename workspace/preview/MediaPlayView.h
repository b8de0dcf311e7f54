#pragma once
// The control every preview shows on. Once a player is attached, its native window is the
// player's own view window, which the control adopts; around it the control keeps the crop
// frame, its keyboard moves and a full-screen mode.
#include "engine/MediaPlayer.h"
#include "vcl/Controls.h"

#include <array>
#include <memory>

namespace workspace {

class TMPVCropControl;

enum TDisplayResizeMode : int32_t {
    rmStretch = 0,
    rmKeepAspect = 1,
    rmWide = 2,     // 16:9
    rmStandard = 3, // 4:3
    rmLetterBox = 4,
    rmPanAndScan = 5
};

// The ten-word video information of the player's processor.
using TVideoInfo = std::array<uint32_t, 10>;

class TMediaPlayerView : public TWinControl {
    VC_CLASS(TMediaPlayerView, TWinControl)
public:
    explicit TMediaPlayerView(TComponent* AOwner);
    ~TMediaPlayerView() override;

    // Not owned.
    engine::TMediaPlayer* Player() const { return FPlayer; }
    void SetPlayer(engine::TMediaPlayer* Player);
    uint32_t View() const { return FView; }
    int32_t InitialResizeMode() const { return FInitialResizeMode; }
    void SetInitialResizeMode(int32_t Mode);
    int VideoWidth() const { return FVideoWidth; }
    int VideoHeight() const { return FVideoHeight; }
    void SetVideoSize(int Width, int Height);

    void SetDisplayResizeMode(int32_t Mode);
    int32_t GetDisplayResizeMode();
    // The part of the client area the picture is shown in.
    TRect GetDisplayRect();
    // The picture size the crop frame maps to view pixels (the stored size with the initial
    // mode 1, else the video information), and the one it maps back from (always the latter).
    void GetPictureSize(int& Width, int& Height, bool PreferStoredSize);
    void GetVideoInfo(TVideoInfo& Info);
    // The caller owns the processor.
    engine::TVideoMediaProcessor* CreateVideoProcessor();

    TMPVCropControl* GetCropControl();
    void SetCropVisible(bool Show);
    bool IsCropVisible() const;
    // Picture pixels; fires no change.
    void SetCropRect(const TRect& Rect);
    TRect GetCropRect();
    void SetCropAspect(double Aspect);

    bool FullScreen() const { return FFullScreen; }
    void SetFullScreen(bool On);
    HWND FullScreenWindow() const { return FFullScreenWnd; }
    bool WindowDestroyed() const { return FWindowDestroyed; }

    void DoCropAreaChange();
    TNotifyEvent OnCropAreaChange;

    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    void DestroyWindowHandle() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void Resize() override;

private:
    // A new window through the current player, keeping the children of the old one.
    void RecreateView();
    bool SetCropCursor();
    void DestroyFullScreenWindow();
    void LeaveFullScreenWindow();

    engine::TMediaPlayer* FPlayer = nullptr;
    engine::TMediaPlayer* FPrevPlayer = nullptr;
    uint32_t FView = 0;
    uint32_t FPrevView = 0;
    int32_t FInitialResizeMode = 0;
    int FVideoWidth = 0, FVideoHeight = 0;
    bool FFullScreen = false;
    LONG_PTR FSavedStyle = 0;
    TRect FSavedBounds;
    std::unique_ptr<TMPVCropControl> FCropControl;
    HWND FFullScreenWnd = nullptr;
    bool FWindowDestroyed = false;
    bool FRecreating = false;
};

} // namespace workspace
