#pragma once
// The form under every window: it keeps the system's styles (so sizing, moving and the system
// menu keep working) but draws and hit-tests its own frame, caption and caption buttons.
#include <memory>

#include "rtl/Persistent.h"
#include "skin/CaptionButton.h"
#include "skin/NCScrollBar.h"
#include "skin/SkinItem.h"
#include "vcl/Forms.h"

enum class TFrameChange { No, Yes };
enum TAutoDockPos { dpNone, dpTop, dpLeft, dpRight, dpBottom };
VC_DECLARE_ENUM(TAutoDockPos)
enum class TAnimateMode { None, Hide, Show };
enum class TAnimateKind { Fade, Slide };
constexpr UINT_PTR DockTimer = 101;
enum class TRepaint { No, Yes };

// Non-client geometry in pixels: frame widths and the caption band below the top frame.
class TNCMetrics : public TPersistent {
    VC_CLASS(TNCMetrics, TPersistent)
public:
    int CaptionHeight() const { return FCaptionHeight; }
    int Top() const { return FTop; }
    int Left() const { return FLeft; }
    int Right() const { return FRight; }
    int Bottom() const { return FBottom; }
    void SetCaptionHeight(int V) { Set(FCaptionHeight, V); }
    void SetTop(int V) { Set(FTop, V); }
    void SetLeft(int V) { Set(FLeft, V); }
    void SetRight(int V) { Set(FRight, V); }
    void SetBottom(int V) { Set(FBottom, V); }
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate() { --FUpdateCount; }
    void Assign(TPersistent* Source) override;
    void Reset() { SetAll(24, 4, 4, 4, 4); }
    void SetAll(int Caption, int Top, int Left, int Right, int Bottom);

    TNotifyEvent OnChanging, OnChange;

private:
    void Set(int& Field, int V);
    void Notify(const TNotifyEvent& E) {
        if (FUpdateCount == 0 && E) E(this);
    }
    int FCaptionHeight = 24, FTop = 4, FLeft = 4, FRight = 4, FBottom = 4;
    int FUpdateCount = 0;
};

// The application's hidden window shows no task bar entry of its own: the forms with TaskIcon
// carry theirs.
void HideApplicationTaskButton();

class TBaseForm : public TForm {
    VC_CLASS(TBaseForm, TForm)
public:
    explicit TBaseForm(TComponent* AOwner);
    ~TBaseForm() override;

    bool IsSelfDrawn();
    TRect ClientRect() override;
    void RecalcFrame(TFrameChange Changed);
    void RedrawForm();
    void SaveFormSize();
    virtual void RestoreFormSize(int Reason);
    void PaintNonClient(HRGN Region, bool ExcludeClient, bool Buffered);
    void PrintSelfDrawn(TMessage& Message);
    HICON FormIcon();
    void UpdateSystemMetrics();
    // The code of WM_NCHITTEST for a point in window coordinates (after the system's answer).
    LRESULT FrameHitTest(TPoint P, LRESULT SystemCode, LPARAM ScreenPoint);

    TNCMetrics* NCMetrics() const { return const_cast<TNCMetrics*>(&FNCMetrics); }
    const TNCMetrics& SystemMetrics() const { return FSysMetrics; }
    bool SkinEnabled() const { return FSkinEnabled; }
    void SetSkinEnabled(bool Value);
    bool SkinActive() const { return FSkinActive; }
    void SetSkinActive(bool Value);
    bool NCActive() const { return FNCActive; }
    TKeepingSizeType KeepingSize = kstUndefine;
    TNCScrollBar* ScrollBar() { return FScrollBar.get(); }

    TCaptionButton SysMenuIcon{this}, CloseButton{this}, MinButton{this}, MaxButton{this},
        RestoreButton{this}, CustomButton{this};

    // Behaviours: docking at screen edges, animation, owned windows, taskbar button, modal loop.
    bool AutoDock() const { return FAutoDock; }
    void SetAutoDock(bool Value);
    TAutoDockPos DockPos = dpNone;
    TNotifyEvent OnBeforeDock, OnAfterDock;
    bool ShowAnimate = true;
    int AnimateTime = 200;
    int SnapBuffer = 10;
    bool AutoOwner = true;
    bool TaskIcon() const { return FTaskIcon; }
    void SetTaskIcon(bool Value);
    bool DockedHidden() const { return FDockedHidden; }
    void AnimateForm(TAnimateMode Mode, int TimeMs, int Direction, TAnimateKind Kind);
    void AnimateDock(bool Hide);
    void SnapToScreenEdges(int& ALeft, int& ATop);
    static void CenterOwnedWindow(HWND Owner, HWND Wnd);
    // Moves a rectangle of the given size at X, Y inside the screen's work area.
    static void KeepInWorkArea(int& X, int& Y, int Width, int Height);
    HWND FindOwnerWindow();
    // The modal loop's owner window under the application's and the form's popup modes: none
    // when both leave it to the framework (pmAuto).
    HWND ModalOwnerWindow();
    TModalResult ShowModal() override;
    void ShowSystemMenu(POINT Screen);
    // The system menu's items for the window's state (done before the menu opens).
    void UpdateSystemMenu(HMENU Menu);
    // One tick of the dock timer: the cursor slides the form in or out.
    void DockTick();

    void WndProc(TMessage& M) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetClientSize(int W, int H) override;
    void AfterConstruction() override;
    void Loaded() override;

protected:
    void CreateWnd() override;
    void Resizing(TWindowState State) override;
    virtual void PaintFrame(HDC DC, const TRect& Rect, bool ExcludeClient, bool Buffered);
    virtual void BeginFramePaint(HDC DC, bool ExcludeClient);
    virtual void EndFramePaint(HDC /*DC*/, bool /*ExcludeClient*/) {}
    virtual void PaintSkin(HDC /*DC*/) {}
    virtual void LoadSkin();
    virtual HRGN GetFormRegion() { return nullptr; }
    virtual void UpdateFormRegion(TRepaint /*Repaint*/) {}
    virtual void AdjustNCClientRect(TMessage& M);
    virtual void LayoutCaptionButtons();
    virtual void UpdateCaptionButtons() {}
    TCaptionButton* Buttons(int I);
    void CreateParams(TCreateParams& Params) override;
    void DestroyWindowHandle() override;
    bool HandleBehaviour(TMessage& M);
    TRect MonitorRect(TRect* Work = nullptr); // Work: the monitor's work area
    TFormBorderStyle EffectiveBorderStyle();

    TNCMetrics FNCMetrics, FSysMetrics, FPrevSysMetrics;
    TCanvas FFrameCanvas;

private:
    void MetricsChanging(TObject*) { SaveFormSize(); }
    void MetricsChanged(TObject*);
    void MinimizeClick(TObject*);
    void MaximizeClick(TObject*);
    void RestoreClick(TObject*);
    void CloseClick(TObject*) { Close(); }
    bool HandleNcButtonDown(TMessage& M);
    void HandleNcButtonUp(TMessage& M);
    bool HandleSysCommand(TMessage& M);
    void WithoutVisibleStyle(TMessage& M);

    std::unique_ptr<TNCScrollBar> FScrollBar;
    bool FSkinEnabled = true, FSkinActive = false, FNCActive = false, FRedrawLocked = false;
    int FSavedClientWidth = 0, FSavedClientHeight = 0, FSavedWidth = 0, FSavedHeight = 0;
    bool FSavedClientValid = false;
    // The size last given before the window exists was the client's, which the skin's frame keeps.
    bool FClientSizeGiven = false;
    bool FAutoDock = false, FTaskIcon = false, FDockedHidden = false, FMouseInside = false, FBusy = false;
    bool FSizingOrMoving = false, FWasActive = false;
    // False once the form is freed: a slide or animation that ran the form's own handlers
    // (painting, the dock events) looks here before it touches the form again.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    void ReleaseApplicationWindow();
    bool FInShowingChanged = false;
    HWND FLastCentred = nullptr;
    HMENU FSysMenu = nullptr;
    bool FSysMenuClickPending = false;
    DWORD FSysMenuClickTick = 0;
    POINT WindowToScreen(int X, int Y);
    bool HandleSystemMenu(TMessage& M);
};
