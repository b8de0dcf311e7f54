// Skinned non-client scroll bars: geometry, painting from the "ScrollBar" and "SizeGrid" items,
// mouse handling, and the process-wide redirection of the scroll-bar calls.
#include "skin/NCScrollBar.h"

#include <algorithm>

#include "rtl/MathUtils.h"
#include "skin/ApiHook.h"
#include "skin/CommonFuncs.h"
#include "skin/ControlSkin.h"
#include "skin/SkinEngine.h"
#include "skin/SkinItem.h"
#include "vcl/CommCtrl.h"

namespace {

constexpr const char* PropName = "FS_HOOK_WNDPROP";
ATOM GPropAtom = 0;

TScrollBarHookRecord* RecordOf(HWND Wnd) {
    return Wnd ? static_cast<TScrollBarHookRecord*>(GetProp(Wnd, PropName)) : nullptr;
}

// The original calls, reached through the trampolines once the detours are in.
using TSetScrollInfo = int (*)(HWND, int, const SCROLLINFO*, BOOL);
using TSetScrollPos = int (*)(HWND, int, int, BOOL);
using TSetScrollRange = BOOL (*)(HWND, int, int, int, BOOL);
using TGetScrollInfo = BOOL (*)(HWND, int, SCROLLINFO*);
using TDispatchMessage = LRESULT (*)(const MSG*);

struct TRedirections {
    bool Installed = false;
    void* SetInfo = nullptr;
    void* SetPos = nullptr;
    void* SetRange = nullptr;
    void* Dispatch = nullptr;
    void* GetInfo = nullptr;
};
TRedirections GHooks;

bool WantsRepaint(HWND Wnd, BOOL Redraw, TScrollBarHookRecord*& Rec) {
    Rec = RecordOf(Wnd);
    return Redraw && Rec && Rec->Active;
}

void RepaintAfter(HWND Wnd, TScrollBarHookRecord* Rec, bool CheckClearing) {
    if (IsWindowVisible(Wnd) && !(CheckClearing && Rec->ListClearing)) Rec->Repaint(Rec->ScrollBar);
}

int HookedSetScrollInfo(HWND Wnd, int Bar, const SCROLLINFO* Si, BOOL Redraw) {
    TScrollBarHookRecord* rec;
    bool ours = WantsRepaint(Wnd, Redraw, rec);
    int r = reinterpret_cast<TSetScrollInfo>(GHooks.SetInfo)(Wnd, Bar, Si,
                                                             ours && rec->SuppressRedraw ? FALSE : Redraw);
    if (ours) RepaintAfter(Wnd, rec, true);
    return r;
}

int HookedSetScrollPos(HWND Wnd, int Bar, int Pos, BOOL Redraw) {
    TScrollBarHookRecord* rec;
    bool ours = WantsRepaint(Wnd, Redraw, rec);
    int r = reinterpret_cast<TSetScrollPos>(GHooks.SetPos)(Wnd, Bar, Pos,
                                                           ours && rec->SuppressRedraw ? FALSE : Redraw);
    if (ours) RepaintAfter(Wnd, rec, false);
    return r;
}

BOOL HookedSetScrollRange(HWND Wnd, int Bar, int Min, int Max, BOOL Redraw) {
    TScrollBarHookRecord* rec;
    bool ours = WantsRepaint(Wnd, Redraw, rec);
    BOOL r = reinterpret_cast<TSetScrollRange>(GHooks.SetRange)(Wnd, Bar, Min, Max,
                                                                ours && rec->SuppressRedraw ? FALSE : Redraw);
    if (ours) RepaintAfter(Wnd, rec, false);
    return r;
}

BOOL HookedGetScrollInfo(HWND Wnd, int Bar, SCROLLINFO* Si) {
    BOOL r = reinterpret_cast<TGetScrollInfo>(GHooks.GetInfo)(Wnd, Bar, Si);
    TScrollBarHookRecord* rec = RecordOf(Wnd);
    if (r && Si && (Si->fMask & SIF_TRACKPOS) && rec && rec->Active && rec->ScrollBar->TrackingLoop())
        Si->nTrackPos = rec->ScrollBar->TrackPos();
    return r;
}

LRESULT HookedDispatchMessage(const MSG* Msg) {
    auto original = reinterpret_cast<TDispatchMessage>(GHooks.Dispatch);
    TScrollBarHookRecord* rec =
        Msg && Msg->message == WM_TIMER && Msg->lParam ? RecordOf(Msg->hwnd) : nullptr;
    if (!rec || !rec->Active || !rec->HookTimers || !rec->ClipOnTimer) return original(Msg);
    // A timer callback paints the client freely: keep it off the bars for the call.
    HWND wnd = Msg->hwnd;
    TRect h, v, c;
    rec->ScrollBar->GetScrollBarRects(h, v, c);
    RECT wr;
    GetWindowRect(wnd, &wr);
    HRGN previous = CreateRectRgn(0, 0, 0, 0);
    bool hadRegion = GetWindowRgn(wnd, previous) != ERROR;
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    if (hadRegion)
        CombineRgn(clip, previous, nullptr, RGN_COPY);
    else {
        DeleteObject(clip);
        clip = CreateRectRgn(0, 0, wr.Right - wr.Left, wr.Bottom - wr.Top);
    }
    for (const TRect& r : {h, v, c}) {
        if (r.IsEmpty()) continue;
        HRGN part = CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom);
        CombineRgn(clip, clip, part, RGN_DIFF);
        DeleteObject(part);
    }
    SetWindowRgn(wnd, clip, FALSE);
    LRESULT result = original(Msg);
    if (IsWindow(wnd)) {
        SetWindowRgn(wnd, hadRegion ? previous : nullptr, FALSE);
        if (!hadRegion) DeleteObject(previous);
        if (TScrollBarHookRecord* again = RecordOf(wnd)) again->Repaint(again->ScrollBar);
    } else {
        DeleteObject(previous);
    }
    return result;
}

void RepaintThunk(TNCScrollBar* Bar) {
    Bar->RepaintBars();
}

HCURSOR SystemCursor(uintptr_t Id) {
    return LoadCursor(nullptr, MAKEINTATOM(static_cast<ATOM>(Id)));
}

} // namespace

void InitNCScrollBars() {
    if (!GPropAtom) GPropAtom = GlobalAddAtom(PropName);
}

void FinalizeNCScrollBars() {
    for (void** t : {&GHooks.SetInfo, &GHooks.SetPos, &GHooks.SetRange, &GHooks.Dispatch, &GHooks.GetInfo}) {
        skin::UnhookCode(*t);
        *t = nullptr;
    }
    GHooks.Installed = false;
    if (GPropAtom) GlobalDeleteAtom(GPropAtom);
    GPropAtom = 0;
}

TNCScrollBar::TNCScrollBar(TWinControl* Owner, TFSSkinEngine* Engine) : TSkinControl(Owner, Engine) {
    FRecord.ScrollBar = this;
    FRecord.Repaint = &RepaintThunk;
    FBars[0].StyleBit = WS_HSCROLL;
    FBars[1].StyleBit = WS_VSCROLL;
}

TNCScrollBar::~TNCScrollBar() {
    StopRepeat();
    if (FHandle && IsWindow(FHandle) && GetProp(FHandle, PropName) == &FRecord) RemoveProp(FHandle, PropName);
    RemoveSubclass();
}

void TNCScrollBar::ResolveItems() {
    TFSSkinEngine* engine = FSkinEngine ? FSkinEngine : SkinEngine;
    FItem = engine ? engine->FindItem(FSkinName) : nullptr;
    FGripItem = engine ? engine->FindItem(FSizeGridSkinName) : nullptr;
    UpdateActive();
}

void TNCScrollBar::UpdateActive() {
    FRecord.Active = FEnabled && FItem;
}

void TNCScrollBar::SetEnabled(bool Value) {
    FEnabled = Value;
    UpdateActive();
    if (FHandle && IsWindow(FHandle))
        SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

VC_PUBLISH(TNCScrollBar) {
    using T = TNCScrollBar;
    P.Prop("Enabled", &T::Enabled, &T::SetEnabled).Default(1);
    P.Prop("AddSizeGrid", &T::AddSizeGrid, &T::SetAddSizeGrid).Default(0);
    P.Prop("SkinName", &T::SkinName, &T::SetSkinName).Stored(&T::SkinNameStored);
    P.Prop("SizeGridSkinName", &T::SizeGridSkinName, &T::SetSizeGridSkinName).Stored(&T::SizeGridSkinNameStored);
}

void TNCScrollBar::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TNCScrollBar*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    SetAddSizeGrid(s->AddSizeGrid());
    SetSkinName(s->SkinName());
    SetSizeGridSkinName(s->SizeGridSkinName());
    SetEnabled(s->Enabled());
}

void TNCScrollBar::SetSkinName(const std::string& Name) {
    if (Name == FSkinName) return;
    FSkinName = Name;
    ResolveItems();
}

void TNCScrollBar::SetSizeGridSkinName(const std::string& Name) {
    if (Name == FSizeGridSkinName) return;
    FSizeGridSkinName = Name;
    ResolveItems();
}

void TNCScrollBar::Attach(TWinControl* Control, TTrackThumb TrackThumb) {
    FHot = sbpNone;
    if (FHandle && IsWindow(FHandle) && GetProp(FHandle, PropName) == &FRecord) RemoveProp(FHandle, PropName);
    SubclassControl(Control);
    FHandle = Control->Handle();
    ResolveItems();
    SetProp(FHandle, PropName, &FRecord);
    InstallRedirections();
    FTracking = false;
    FTrackThumb = TrackThumb;
}

void TNCScrollBar::AttachWindow(HWND Wnd, TTrackThumb TrackThumb) {
    FHot = sbpNone;
    if (FHandle && IsWindow(FHandle) && GetProp(FHandle, PropName) == &FRecord) RemoveProp(FHandle, PropName);
    SubclassWindow(Wnd);
    ResolveItems();
    if (FHandle) SetProp(FHandle, PropName, &FRecord);
    InstallRedirections();
    FTracking = false;
    FTrackThumb = TrackThumb;
}

void TNCScrollBar::InstallRedirections() {
    if (GHooks.Installed) return;
    GHooks.Installed = true;
    InitNCScrollBars();
    // Visual themes are off here, so the detours are the technique: they catch every caller,
    // including the window library's own controls.
    if (!skin::HookProc("user32.dll", "SetScrollInfo", reinterpret_cast<void*>(&HookedSetScrollInfo),
                        &GHooks.SetInfo))
        return;
    skin::HookProc("user32.dll", "SetScrollPos", reinterpret_cast<void*>(&HookedSetScrollPos),
                   &GHooks.SetPos);
    skin::HookProc("user32.dll", "SetScrollRange", reinterpret_cast<void*>(&HookedSetScrollRange),
                   &GHooks.SetRange);
    skin::HookProc("user32.dll", "DispatchMessage", reinterpret_cast<void*>(&HookedDispatchMessage),
                   &GHooks.Dispatch);
    skin::HookProc("user32.dll", "GetScrollInfo", reinterpret_cast<void*>(&HookedGetScrollInfo),
                   &GHooks.GetInfo);
}

void TNCScrollBar::GetScrollBarRects(TRect& Horz, TRect& Vert, TRect& Corner) {
    Horz = FHorz;
    Vert = FVert;
    Corner = FCorner;
}

void TNCScrollBar::UpdateGeometry() {
    FStyle = static_cast<DWORD>(GetWindowLong(FHandle, GWL_STYLE));
    FExStyle = static_cast<DWORD>(GetWindowLong(FHandle, GWL_EXSTYLE));
    FHorz = FVert = FCorner = TRect();
    FCornerShown = false;
    bool hb = FStyle & WS_HSCROLL, vb = FStyle & WS_VSCROLL;
    if (!hb && !vb) return;
    RECT cr;
    GetClientRect(FHandle, &cr);
    TRect c(cr);
    GetClientRectInWindow(FHandle, c);
    int sx = GetSystemMetrics(SM_CXVSCROLL), sy = GetSystemMetrics(SM_CYHSCROLL);
    if (hb) FHorz = TRect(c.Left, c.Bottom, c.Right, c.Bottom + sy);
    if (vb)
        FVert = (FExStyle & WS_EX_LEFTSCROLLBAR) ? TRect(c.Left - sx, c.Top, c.Left, c.Bottom)
                                                 : TRect(c.Right, c.Top, c.Right + sx, c.Bottom);
    if (hb && vb) {
        FCorner = TRect(FVert.Left, FHorz.Top, FVert.Right, FHorz.Bottom);
        FCornerShown = true;
    } else if (vb && FAddSizeGrid) {
        FCorner = TRect(FVert.Left, FVert.Bottom - FVert.Width(), FVert.Right, FVert.Bottom);
        FVert.Bottom = FCorner.Top;
        FCornerShown = true;
    }
    for (int which : {0, 1}) {
        const TRect& r = which ? FVert : FHorz;
        int length = which ? r.Height() : r.Width();
        FBars[which].ArrowLength = std::min(GetSystemMetrics(SM_CXHSCROLL), length / 2);
    }
}

void TNCScrollBar::UpdateBarMetrics(int Which) {
    if (FTrackingLoop) return;
    TBar& b = FBars[Which];
    b.Info = {};
    b.Info.cbSize = sizeof b.Info;
    b.Info.fMask = SIF_ALL;
    GetScrollInfo(FHandle, Which ? SB_VERT : SB_HORZ, &b.Info);
    const TRect& r = Which ? FVert : FHorz;
    int length = Which ? r.Height() : r.Width();
    b.ArrowSize = GetSystemMetrics(Which ? SM_CYVSCROLL : SM_CXHSCROLL);
    b.Track = std::max(0, length - 2 * b.ArrowSize);
    int range = b.Info.nMax - b.Info.nMin + 1;
    int page = static_cast<int>(b.Info.nPage);
    b.Thumb = GetSystemMetrics(Which ? SM_CYVTHUMB : SM_CXHTHUMB);
    if (page && range > 0) {
        b.Thumb = std::max(MulDiv(page, b.Track, range), 16);
        if (b.Thumb >= b.Track) b.Thumb = b.Track;
    }
    // A range that fits in one page has nothing to scroll.
    b.Scrollable = range > 0 && range > page;
    int pos = FTracking ? b.Info.nTrackPos : b.Info.nPos;
    if (range == page) {
        b.ThumbOffset = 0;
        b.Thumb = std::max(0, b.Thumb - 1);
    } else {
        b.ThumbOffset =
            std::min(MulDiv(pos - b.Info.nMin, b.Track - b.Thumb, range - page), b.Track - b.Thumb);
    }
}

int TNCScrollBar::HitAlong(int Which, int Along) {
    const TBar& b = FBars[Which];
    if (Along < b.ArrowLength) return SB_LINEUP;
    if (Along < b.ArrowLength + b.ThumbOffset) return SB_PAGEUP;
    if (Along < b.ArrowLength + b.ThumbOffset + b.Thumb) return SB_THUMBTRACK;
    if (Along < b.ArrowLength + b.Track) return SB_PAGEDOWN;
    if (Along < 2 * b.ArrowLength + b.Track) return SB_LINEDOWN;
    return -1;
}

TScrollBarPart TNCScrollBar::PartFor(int Which, int Code) const {
    switch (Code) {
    case SB_LINEUP:
        return Which ? sbpUp : sbpLeft;
    case SB_LINEDOWN:
        return Which ? sbpDown : sbpRight;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        return Which ? sbpVertThumb : sbpHorzThumb;
    default:
        return sbpNone;
    }
}

void TNCScrollBar::DrawPart(HDC DC, int PartId, const TRect& Rect, bool Enabled, bool Hot, bool Down,
                            bool Centered) {
    TSkinItemPart* part = FItem ? FItem->FindPartById(PartId) : nullptr;
    TSkinItemState* state = part ? part->GetStateFor(Enabled, Hot, Down) : nullptr;
    if (!state || Rect.IsEmpty()) return;
    if (!Centered) {
        state->DrawDC(DC, Rect);
        return;
    }
    int w = state->GetWidth(), h = state->GetHeight();
    TRect r(Rect.Left + (Rect.Width() - w) / 2, Rect.Top + (Rect.Height() - h) / 2, 0, 0);
    r.Right = r.Left + w;
    r.Bottom = r.Top + h;
    state->DrawDC(DC, r);
}

void TNCScrollBar::PaintBar(HDC DC, int Which, const TRect& Rect) {
    UpdateBarMetrics(Which);
    const TBar& b = FBars[Which];
    int w = Rect.Width(), h = Rect.Height();
    HDC mem = CreateCompatibleDC(DC);
    HBITMAP bmp = CreateCompatibleBitmap(DC, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    SetStretchBltMode(mem, COLORONCOLOR);
    BitBlt(mem, 0, 0, w, h, DC, Rect.Left, Rect.Top, SRCCOPY);
    bool vertical = Which == 1;
    int length = vertical ? h : w;
    auto along = [&](int from, int len) {
        return vertical ? TRect(0, from, w, from + len) : TRect(from, 0, from + len, h);
    };
    const int track = vertical ? 10 : 3, first = vertical ? 7 : 0, second = vertical ? 9 : 2;
    const int glyph1 = vertical ? 11 : 4, glyph2 = vertical ? 12 : 5, thumb = vertical ? 8 : 1,
              grip = vertical ? 13 : 6;
    TScrollBarPart firstPart = vertical ? sbpUp : sbpLeft, secondPart = vertical ? sbpDown : sbpRight;
    TScrollBarPart thumbPart = vertical ? sbpVertThumb : sbpHorzThumb;
    DrawPart(mem, track, TRect(0, 0, w, h), true, false, false, false);
    int arrow = std::min(b.ArrowLength, length / 2);
    TRect a1 = along(0, arrow), a2 = along(length - arrow, arrow);
    DrawPart(mem, first, a1, b.Scrollable, FHot == firstPart, FPressed == firstPart, false);
    DrawPart(mem, second, a2, b.Scrollable, FHot == secondPart, FPressed == secondPart, false);
    DrawPart(mem, glyph1, a1, b.Scrollable, FHot == firstPart, FPressed == firstPart, true);
    DrawPart(mem, glyph2, a2, b.Scrollable, FHot == secondPart, FPressed == secondPart, true);
    if (b.Scrollable && b.Track > 0 && b.Thumb < b.Track) {
        TRect t = along(b.ArrowLength + b.ThumbOffset, b.Thumb);
        DrawPart(mem, thumb, t, true, FHot == thumbPart, FPressed == thumbPart, false);
        TSkinItemPart* gp = FItem ? FItem->FindPartById(grip) : nullptr;
        TSkinItemState* gs =
            gp ? gp->GetStateFor(FEnabled, FHot == thumbPart, FPressed == thumbPart) : nullptr;
        if (gs && gs->GetWidth() <= t.Width() && gs->GetHeight() <= t.Height())
            DrawPart(mem, grip, t, FEnabled, FHot == thumbPart, FPressed == thumbPart, true);
    }
    BitBlt(DC, Rect.Left, Rect.Top, w, h, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}

void TNCScrollBar::PaintCorner(HDC DC) {
    TSkinItemPart* back = FGripItem ? FGripItem->FindPartById(0) : nullptr;
    TSkinItemState* bs = back ? back->GetStateFor(true, FOverGrip, false) : nullptr;
    if (bs)
        bs->DrawDC(DC, FCorner);
    else
        PaintBackground(DC, FCorner);
    bool grip = FAddSizeGrid;
    if (!grip) {
        // The corner at the bottom right of a sizable ancestor's client area works as its grip.
        for (HWND w = FHandle; w; w = GetParent(w)) {
            if (!(GetWindowLong(w, GWL_STYLE) & WS_THICKFRAME)) continue;
            RECT cr;
            GetClientRect(w, &cr);
            POINT br{cr.Right, cr.Bottom};
            ClientToScreen(w, &br);
            RECT wr;
            GetWindowRect(FHandle, &wr);
            grip = br.X == wr.Left + FCorner.Right && br.Y == wr.Top + FCorner.Bottom;
            break;
        }
    }
    if (!grip) return;
    TSkinItemPart* glyph = FGripItem ? FGripItem->FindPartById(1) : nullptr;
    TSkinItemState* gs = glyph ? glyph->GetStateFor(true, FOverGrip, false) : nullptr;
    if (gs) {
        gs->DrawAt(nullptr, 0, 0); // keeps the rectangle validated
        TRect r(FCorner.Right - gs->GetWidth(), FCorner.Bottom - gs->GetHeight(), FCorner.Right,
                FCorner.Bottom);
        gs->DrawDC(DC, r);
    } else {
        RECT r = FCorner;
        DrawFrameControl(DC, &r, DFC_SCROLL,
                         (FExStyle & WS_EX_LEFTSCROLLBAR) ? DFCS_SCROLLSIZEGRIPRIGHT : DFCS_SCROLLSIZEGRIP);
    }
}

void TNCScrollBar::Paint(HDC DC, const TRect& WindowRect) {
    if (WindowRect.Width() > 10000 || WindowRect.Height() > 10000) return;
    UpdateGeometry();
    if (FHorz.IsEmpty() && FVert.IsEmpty()) return;
    ++FRepaints;
    auto fits = [&](const TRect& r) {
        return r.Width() > 0 && r.Height() > 0 && r.Right <= WindowRect.Width() &&
               r.Bottom <= WindowRect.Height();
    };
    bool hb = FStyle & WS_HSCROLL, vb = FStyle & WS_VSCROLL;
    if (hb && fits(FHorz)) PaintBar(DC, 0, FHorz);
    if (vb && fits(FVert)) PaintBar(DC, 1, FVert);
    if (FCornerShown && fits(FCorner)) PaintCorner(DC);
}

void TNCScrollBar::PaintNC(HDC DC, HRGN Region) {
    RECT wr;
    if (!FHandle || !GetWindowRect(FHandle, &wr)) return;
    FWindowRect = TRect(wr);
    HDC dc = DC ? DC : GetNCDC(FHandle, Region);
    if (!dc) return;
    Paint(dc, TRect(0, 0, wr.Right - wr.Left, wr.Bottom - wr.Top));
    if (!DC) ReleaseDC(FHandle, dc);
}

void TNCScrollBar::RepaintBars() {
    if (FHandle && IsWindowVisible(FHandle)) PaintNC(nullptr, nullptr);
}

void TNCScrollBar::StartRepeat(UINT Msg, int Code) {
    FRepeatMsg = Msg;
    FRepeatCode = Code;
    FRepeatTimer = SetTimer(FHandle, ScrollRepeatTimer, GetCaretBlinkTime(), nullptr);
}

void TNCScrollBar::StopRepeat() {
    if (FRepeatTimer && FHandle && IsWindow(FHandle)) KillTimer(FHandle, ScrollRepeatTimer);
    FRepeatTimer = 0;
}

void TNCScrollBar::SetHot(TScrollBarPart Part) {
    if (Part == FHot) return;
    FHot = Part;
    RepaintBars();
    if (FHot != sbpNone) {
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof tme;
        tme.dwFlags = TME_LEAVE | TME_NONCLIENT;
        tme.hwndTrack = FHandle;
        TrackMouseEvent(&tme);
    }
}

bool TNCScrollBar::PointInBars(POINT Screen) {
    RECT wr;
    GetWindowRect(FHandle, &wr);
    TPoint p(Screen.X - wr.Left, Screen.Y - wr.Top);
    return FHorz.Contains(p) || FVert.Contains(p);
}

bool TNCScrollBar::OnNcButtonDown(TMessage& M) {
    POINT screen{GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)};
    int hit = static_cast<int>(M.WParam);
    RECT wr;
    GetWindowRect(FHandle, &wr);
    UpdateGeometry();
    if (hit == HTHSCROLL || hit == HTVSCROLL) {
        int which = hit == HTVSCROLL ? 1 : 0;
        UpdateBarMetrics(which);
        const TRect& r = which ? FVert : FHorz;
        int along = which ? screen.Y - wr.Top - r.Top : screen.X - wr.Left - r.Left;
        if (!FBars[which].Scrollable) return true; // swallowed
        int code = HitAlong(which, along);
        TScrollBarPart part = PartFor(which, code);
        if (part != FPressed) {
            FPressed = part;
            RepaintBars();
        }
        UINT msg = which ? WM_VSCROLL : WM_HSCROLL;
        if (code == SB_THUMBTRACK) {
            FTracking = true;
            FTrackStart = screen;
            FTrackStartOffset = FBars[which].ThumbOffset;
            FTrackPos = FBars[which].Info.nPos;
            if (FTrackThumb == TTrackThumb::Yes) TrackThumbLoop(which, screen);
        } else if (code >= 0) {
            SendMessage(FHandle, msg, MAKEWPARAM(code, 0), 0);
            StartRepeat(msg, code);
        }
        return true;
    }
    if (FAddSizeGrid && (hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT ||
                         FCorner.Contains(TPoint(screen.X - wr.Left, screen.Y - wr.Top)))) {
        GripLoop(screen);
        return true;
    }
    return false;
}

void TNCScrollBar::TrackTo(int Which, POINT Screen) {
    TBar& b = FBars[Which];
    int moved = Which ? Screen.Y - FTrackStart.Y : Screen.X - FTrackStart.X;
    int free = b.Track - b.Thumb;
    int offset = std::max(0, FTrackStartOffset + moved);
    int rangeEnd = b.Info.nMax - (b.Info.nPage ? static_cast<int>(b.Info.nPage) - 1 : 0);
    int pos;
    if (offset < free) {
        pos = b.Info.nMin + MulDiv(offset, rangeEnd - b.Info.nMin, free);
    } else {
        offset = free;
        pos = rangeEnd;
    }
    pos = std::max(pos, b.Info.nMin);
    b.ThumbOffset = offset;
    if (pos != FTrackPos) {
        FTrackPos = pos;
        b.Info.nTrackPos = pos;
        SendMessage(FHandle, Which ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, pos), 0);
    } else {
        RepaintBars();
    }
}

void TNCScrollBar::TrackThumbLoop(int Which, POINT) {
    HWND wnd = FHandle;
    SetCapture(wnd);
    FTrackingLoop = true;
    MSG msg;
    while (FTracking && IsWindow(wnd)) {
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_MOUSEMOVE && msg.hwnd == wnd) {
            if (!(msg.wParam & MK_LBUTTON)) break;
            POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            ClientToScreen(wnd, &p);
            TrackTo(Which, p);
        } else if (msg.message == WM_NCMOUSEMOVE && msg.hwnd == wnd) {
            TrackTo(Which, POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)});
        } else if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) {
            DispatchMessage(&msg);
            break;
        } else {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    FTrackingLoop = false;
    FTracking = false;
    if (!IsWindow(wnd)) return;
    UINT scroll = Which ? WM_VSCROLL : WM_HSCROLL;
    SendMessage(wnd, scroll, MAKEWPARAM(SB_THUMBPOSITION, FTrackPos), 0);
    SendMessage(wnd, scroll, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    if (GetCapture() == wnd) ReleaseCapture();
}

void TNCScrollBar::GripLoop(POINT Start) {
    HWND wnd = FHandle;
    RECT wr;
    GetWindowRect(wnd, &wr);
    int width = wr.Right - wr.Left, height = wr.Bottom - wr.Top;
    HCURSOR previous =
        SetCursor(SystemCursor((FExStyle & WS_EX_LEFTSCROLLBAR) ? IDC_SIZENESW : IDC_SIZENWSE));
    SetCapture(wnd);
    MSG msg;
    while (IsWindow(wnd)) {
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_KEYDOWN) {
            if (msg.wParam == VK_ESCAPE) break;
            continue;
        }
        if (msg.message == WM_CHAR || msg.message == WM_KEYUP) continue;
        if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) break;
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
            POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            if (msg.message == WM_MOUSEMOVE) {
                if (!(msg.wParam & MK_LBUTTON)) break;
                ClientToScreen(msg.hwnd, &p);
            }
            int dx = p.X - Start.X, dy = p.Y - Start.Y;
            if (FExStyle & WS_EX_LEFTSCROLLBAR) dx = -dx;
            SetWindowPos(wnd, nullptr, 0, 0, std::max(0, width + dx), std::max(0, height + dy),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOCOPYBITS);
            UpdateWindow(wnd);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    SetCursor(previous);
    if (!IsWindow(wnd)) return;
    RepaintBars();
    if (GetCapture() == wnd) ReleaseCapture();
}

void TNCScrollBar::OnMouseMove(TMessage& M, bool NonClient) {
    RECT wr;
    GetWindowRect(FHandle, &wr);
    POINT screen{GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)};
    if (!NonClient) ClientToScreen(FHandle, &screen);
    TPoint p(screen.X - wr.Left, screen.Y - wr.Top);
    int which = -1;
    if (NonClient) {
        if (M.WParam == HTVSCROLL) which = 1;
        if (M.WParam == HTHSCROLL) which = 0;
    } else {
        if (FVert.Contains(p))
            which = 1;
        else if (FHorz.Contains(p))
            which = 0;
    }
    bool overGrip = FAddSizeGrid && FCornerShown && FCorner.Contains(p) && which < 0;
    if (which >= 0) {
        UpdateBarMetrics(which);
        const TRect& r = which ? FVert : FHorz;
        SetHot(PartFor(which, HitAlong(which, which ? p.Y - r.Top : p.X - r.Left)));
        FHandled = true;
    } else if (overGrip) {
        if (!FOverGrip) {
            FOverGrip = true;
            if (GetCapture() == FHandle) FSavedCursor = SetCursor(SystemCursor(IDC_SIZENWSE));
            FHot = sbpNone;
            RepaintBars();
        }
        FHandled = true;
    } else {
        if (FOverGrip) {
            FOverGrip = false;
            if (FSavedCursor) SetCursor(FSavedCursor);
            FSavedCursor = nullptr;
        }
        SetHot(sbpNone);
    }
}

bool TNCScrollBar::OnMouseLeave(TMessage& M, bool NonClient) {
    if (FHot == sbpNone) {
        if (NonClient) RepaintBars();
        return true;
    }
    POINT cur;
    GetCursorPos(&cur);
    if (PointInBars(cur)) return true;
    StopRepeat();
    CallDefault(M);
    bool changed = FHot != sbpNone || FPressed != sbpNone;
    FHot = FPressed = sbpNone;
    if (changed) RepaintBars();
    return false;
}

void TNCScrollBar::OnScroll(TMessage& M) {
    int code = LOWORD(M.WParam);
    int which = M.Msg == WM_VSCROLL ? 1 : 0;
    if (code == SB_LINEUP || code == SB_LINEDOWN || code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
        FPressed = PartFor(which, code);
    else if (code == SB_PAGEUP || code == SB_PAGEDOWN)
        FPressed = sbpNone;
    CallDefault(M);
    if (code == SB_THUMBTRACK) RepaintBars();
    if (code == SB_ENDSCROLL) {
        FPressed = sbpNone;
        FTracking = false;
        RepaintBars();
    }
}

bool TNCScrollBar::BeforeMessage(TMessage& M) {
    if (!FRecord.Active) return true;
    switch (M.Msg) {
    case WM_NCPAINT: {
        UpdateGeometry();
        RECT wr;
        GetWindowRect(FHandle, &wr);
        HRGN given = reinterpret_cast<HRGN>(M.WParam);
        HRGN copy = CreateRectRgn(0, 0, 0, 0);
        if (reinterpret_cast<uintptr_t>(given) > 1) {
            CombineRgn(copy, given, nullptr, RGN_COPY);
        } else {
            DeleteObject(copy);
            copy = CreateRectRgn(wr.Left, wr.Top, wr.Right, wr.Bottom);
        }
        for (const TRect& r : {FHorz, FVert, FCorner}) {
            if (r.IsEmpty()) continue;
            HRGN part = CreateRectRgn(wr.Left + r.Left, wr.Top + r.Top, wr.Left + r.Right, wr.Top + r.Bottom);
            CombineRgn(copy, copy, part, RGN_DIFF);
            DeleteObject(part);
        }
        TMessage def{M.Msg, reinterpret_cast<WPARAM>(copy), M.LParam, 0};
        CallDefault(def);
        PaintNC(nullptr, nullptr);
        DeleteObject(copy);
        M.Result = 0;
        return false;
    }
    case WM_PRINT: {
        HDC dc = reinterpret_cast<HDC>(M.WParam);
        UpdateGeometry();
        int saved = SaveDC(dc);
        for (const TRect& r : {FHorz, FVert, FCorner})
            if (!r.IsEmpty()) ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
        CallDefault(M);
        RestoreDC(dc, saved);
        if (M.LParam & PRF_NONCLIENT) PaintNC(dc, nullptr);
        return false;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        return !OnNcButtonDown(M);
    case WM_TIMER:
        if (M.WParam != ScrollRepeatTimer) return true;
        SendMessage(FHandle, FRepeatMsg, MAKEWPARAM(FRepeatCode, 0), 0);
        FRepeatTimer = SetTimer(FHandle, ScrollRepeatTimer, 50, nullptr);
        return false;
    case WM_NCLBUTTONUP:
        StopRepeat();
        FTracking = false;
        FPressed = sbpNone;
        if (M.WParam == HTHSCROLL || M.WParam == HTVSCROLL) {
            CallDefault(M);
            RepaintBars();
            return false;
        }
        return true;
    case WM_LBUTTONUP:
        StopRepeat();
        if (FPressed != sbpNone) {
            FPressed = sbpNone;
            CallDefault(M);
            RepaintBars();
            return false;
        }
        return true;
    case WM_NCMOUSEMOVE:
    case WM_MOUSEMOVE:
        FHandled = false;
        OnMouseMove(M, M.Msg == WM_NCMOUSEMOVE);
        return !FHandled;
    case WM_NCMOUSELEAVE:
    case WM_MOUSELEAVE:
        return OnMouseLeave(M, M.Msg == WM_NCMOUSELEAVE);
    case WM_HSCROLL:
    case WM_VSCROLL:
        OnScroll(M);
        return false;
    case LVM_DELETEALLITEMS: {
        if (!FControl) return true;
        FRecord.ListClearing = true;
        CallDefault(M);
        FRecord.ListClearing = false;
        return false;
    }
    case WM_NCDESTROY:
        CallDefault(M);
        Detach();
        return false;
    default:
        return true;
    }
}

void TNCScrollBar::AfterMessage(TMessage& M) {
    TSkinControl::AfterMessage(M);
    switch (M.Msg) {
    case WM_WINDOWPOSCHANGED:
        if (!FControl) RepaintBars();
        break;
    case WM_NCDESTROY:
        StopRepeat();
        FRepeatTimer = 0;
        break;
    case CM_SKINCHANGED:
        ResolveItems();
        break;
    default:
        break;
    }
}
