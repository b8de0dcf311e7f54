#pragma once
// Skinned scroll bars and size grip of a standard window's non-client area. The scroll-bar calls
// of the window library are redirected once per process so that every change, from any module,
// repaints the skinned bars instead of the plain ones.
#include <string>

#include "skin/SkinControl.h"

class TSkinItem;
class TNCScrollBar;

// What the redirected calls find through the "FS_HOOK_WNDPROP" property of a window.
struct TScrollBarHookRecord {
    TNCScrollBar* ScrollBar = nullptr;
    void (*Repaint)(TNCScrollBar*) = nullptr;
    bool Active = false;
    bool SuppressRedraw = true; // the system's own redraw is kept out of the scroll calls
    bool HookTimers = true;     // timer callbacks run with the bars clipped away
    bool ClipOnTimer = true;
    bool ListClearing = false;
};

// Elements of a bar, for the hot and pressed parts.
enum TScrollBarPart { sbpNone, sbpLeft, sbpRight, sbpUp, sbpDown, sbpHorzThumb, sbpVertThumb };
enum class TTrackThumb { No, Yes };

constexpr UINT_PTR ScrollRepeatTimer = 65535;

class TNCScrollBar : public TSkinControl {
    VC_CLASS(TNCScrollBar, TPersistent)
public:
    TNCScrollBar(TWinControl* Owner, TFSSkinEngine* Engine);
    // Takes the settings of another bar (enabled, size grip, skin names).
    void Assign(TPersistent* Source) override;
    ~TNCScrollBar() override;

    void Attach(TWinControl* Control, TTrackThumb TrackThumb);
    void AttachWindow(HWND Wnd, TTrackThumb TrackThumb);
    void SetVertLineStep(int Step) { FLineStep[1] = Step; }
    void SetHorzLineStep(int Step) { FLineStep[0] = Step; }
    int VertLineStep() const { return FLineStep[1]; }
    int HorzLineStep() const { return FLineStep[0]; }
    void SetClipOnTimer(bool Clip) { FRecord.ClipOnTimer = Clip; }

    bool BeforeMessage(TMessage& M) override;
    void AfterMessage(TMessage& M) override;
    void PaintNC(HDC DC, HRGN Region) override;
    void Paint(HDC DC, const TRect& WindowRect) override;
    void RepaintBars();

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool AddSizeGrid() const { return FAddSizeGrid; }
    void SetAddSizeGrid(bool Value) { FAddSizeGrid = Value; }
    const std::string& SkinName() const { return FSkinName; }
    void SetSkinName(const std::string& Name);
    const std::string& SizeGridSkinName() const { return FSizeGridSkinName; }
    void SetSizeGridSkinName(const std::string& Name);
    bool SkinNameStored() const { return FSkinName != "ScrollBar"; }
    bool SizeGridSkinNameStored() const { return FSizeGridSkinName != "SizeGrid"; }

    bool Active() const { return FRecord.Active; }
    bool Tracking() const { return FTracking; }
    bool TrackingLoop() const { return FTrackingLoop; }
    int TrackPos() const { return FTrackPos; }
    TScrollBarPart HotPart() const { return FHot; }
    TScrollBarPart PressedPart() const { return FPressed; }
    int RepaintCount() const { return FRepaints; }
    // Window coordinates of the bars and the corner, as of the last geometry refresh.
    void GetScrollBarRects(TRect& Horz, TRect& Vert, TRect& Corner);
    // The scroll code at a distance along a bar (0 is its start), -1 for none.
    int HitAlong(int Bar, int Along);

    struct TBar {
        SCROLLINFO Info{};
        int ArrowLength = 0, Track = 0, ArrowSize = 0, Thumb = 0, ThumbOffset = 0;
        bool Scrollable = false;
        DWORD StyleBit = 0;
    };
    const TBar& Bar(int Which) const { return FBars[Which]; }
    void UpdateGeometry();

private:
    void ResolveItems();
    void UpdateActive();
    void InstallRedirections();
    void UpdateBarMetrics(int Which);
    void PaintBar(HDC DC, int Which, const TRect& Rect);
    void PaintCorner(HDC DC);
    void DrawPart(HDC DC, int PartId, const TRect& Rect, bool Enabled, bool Hot, bool Down, bool Centered);
    TScrollBarPart PartFor(int Which, int Code) const;
    bool OnNcButtonDown(TMessage& M);
    void OnMouseMove(TMessage& M, bool NonClient);
    bool OnMouseLeave(TMessage& M, bool NonClient);
    void OnScroll(TMessage& M);
    void StartRepeat(UINT Msg, int Code);
    void StopRepeat();
    void TrackThumbLoop(int Which, POINT Screen);
    void TrackTo(int Which, POINT Screen);
    void GripLoop(POINT Screen);
    bool PointInBars(POINT Screen);
    void SetHot(TScrollBarPart Part);

    bool FEnabled = true;
    bool FAddSizeGrid = false;
    std::string FSkinName = "ScrollBar";
    std::string FSizeGridSkinName = "SizeGrid";
    TSkinItem* FItem = nullptr;
    TSkinItem* FGripItem = nullptr;
    DWORD FStyle = 0, FExStyle = 0;
    TRect FHorz, FVert, FCorner;
    bool FCornerShown = false;
    TBar FBars[2];
    TScrollBarPart FHot = sbpNone, FPressed = sbpNone;
    UINT FRepeatMsg = 0;
    int FRepeatCode = 0;
    UINT_PTR FRepeatTimer = 0;
    bool FTracking = false, FTrackingLoop = false;
    POINT FTrackStart{};
    int FTrackStartOffset = 0, FTrackPos = 0;
    TTrackThumb FTrackThumb = TTrackThumb::No;
    bool FOverGrip = false;
    HCURSOR FSavedCursor = nullptr;
    int FLineStep[2] = {1, 1};
    TScrollBarHookRecord FRecord;
    int FRepaints = 0;
};

// The property atom's lifetime: unit start and end.
void InitNCScrollBars();
void FinalizeNCScrollBars();
