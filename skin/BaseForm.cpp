// The self-drawn frame: geometry, client rectangle, painting, hit codes, caption buttons and the
// non-client mouse.
#include "skin/BaseForm.h"

#include "skin/FSHintWindow.h"

#include <algorithm>
#include <vector>

#include "gdi/Gdi.h"
#include "skin/CommonFuncs.h"
#include "vcl/Application.h"
#include "vcl/ControlMessages.h"

VC_PUBLISH(TNCMetrics) {
    P.Prop("CaptionHeight", &TNCMetrics::CaptionHeight, &TNCMetrics::SetCaptionHeight).Default(24);
    P.Prop("Top", &TNCMetrics::Top, &TNCMetrics::SetTop).Default(4);
    P.Prop("Left", &TNCMetrics::Left, &TNCMetrics::SetLeft).Default(4);
    P.Prop("Right", &TNCMetrics::Right, &TNCMetrics::SetRight).Default(4);
    P.Prop("Bottom", &TNCMetrics::Bottom, &TNCMetrics::SetBottom).Default(4);
}

void TNCMetrics::Set(int& Field, int V) {
    if (Field == V) return;
    Notify(OnChanging);
    Field = V;
    Notify(OnChange);
}

void TNCMetrics::SetAll(int Caption, int Top, int Left, int Right, int Bottom) {
    Notify(OnChanging);
    FCaptionHeight = Caption, FTop = Top, FLeft = Left, FRight = Right, FBottom = Bottom;
    Notify(OnChange);
}

void TNCMetrics::Assign(TPersistent* Source) {
    if (auto* m = dynamic_cast<TNCMetrics*>(Source)) {
        SetAll(m->FCaptionHeight, m->FTop, m->FLeft, m->FRight, m->FBottom);
        return;
    }
    TPersistent::Assign(Source);
}

VC_PUBLISH(TBaseForm) {}

TBaseForm::TBaseForm(TComponent* AOwner) : TForm(AOwner) {
    FScrollBar = std::make_unique<TNCScrollBar>(this, nullptr);
    FScrollBar->SetAddSizeGrid(false);
    SysMenuIcon.HitCode = HTSYSMENU;
    SysMenuIcon.Bounds = TRect(12, 10, 28, 26);
    MinButton.Command = SC_MINIMIZE;
    MinButton.HitCode = HTMINBUTTON;
    MinButton.OnClick = MakeEvent<&TBaseForm::MinimizeClick>(this);
    MaxButton.Command = SC_MAXIMIZE;
    MaxButton.HitCode = HTMAXBUTTON;
    MaxButton.OnClick = MakeEvent<&TBaseForm::MaximizeClick>(this);
    RestoreButton.Command = SC_RESTORE;
    RestoreButton.HitCode = HTMAXBUTTON;
    RestoreButton.OnClick = MakeEvent<&TBaseForm::RestoreClick>(this);
    CloseButton.Command = SC_CLOSE;
    CloseButton.HitCode = HTCLOSE;
    CloseButton.OnClick = MakeEvent<&TBaseForm::CloseClick>(this);
    CustomButton.SetVisible(false);
    FNCMetrics.OnChanging = MakeEvent<&TBaseForm::MetricsChanging>(this);
    FNCMetrics.OnChange = MakeEvent<&TBaseForm::MetricsChanged>(this);
    SetShowHint(true);
    UpdateSystemMetrics();
}

TBaseForm::~TBaseForm() {
    *FAlive = false;
    // The base classes destroy the window without this class's DestroyWindowHandle.
    ReleaseApplicationWindow();
    FScrollBar.reset();
}

TCaptionButton* TBaseForm::Buttons(int I) {
    TCaptionButton* all[] = {&SysMenuIcon,   &MinButton,   &MaxButton,
                             &RestoreButton, &CloseButton, &CustomButton};
    return all[I];
}

void TBaseForm::MetricsChanged(TObject*) {
    RecalcFrame(TFrameChange::Yes);
    if (HandleAllocated())
        RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

bool TBaseForm::IsSelfDrawn() {
    return HandleAllocated() && !IsIconic(Handle()) && FSkinEnabled && FSkinActive;
}

void TBaseForm::RecalcFrame(TFrameChange Changed) {
    if (!HandleAllocated()) return;
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, Changed == TFrameChange::Yes ? 0x237 : 0x217);
}

void TBaseForm::RedrawForm() {
    if (HandleAllocated()) RedrawWindow(Handle(), nullptr, nullptr, 0x885);
}

namespace {
// The icon of a window whose form and program have none, as the desktop's generic program
// icon: a small window with its title bar. Made once, kept for the process.
HICON GenericProgramIcon() {
    static HICON icon = [] {
        constexpr int S = 32;
        std::vector<uint32_t> color(S * S, 0);
        std::vector<uint8_t> mask(S * S / 8, 0xFF); // set bits leave the screen as it is
        for (int y = 3; y <= 28; ++y)
            for (int x = 2; x <= 29; ++x) {
                const bool edge = x == 2 || x == 29 || y == 3 || y == 28;
                color[y * S + x] = edge ? 0xFF1F3F7Fu : y <= 9 ? 0xFF2F6FEBu : 0xFFFFFFFFu;
                mask[(y * S + x) / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
            }
        HBITMAP colorBits = CreateBitmap(S, S, 1, 32, color.data());
        HBITMAP maskBits = CreateBitmap(S, S, 1, 1, mask.data());
        ICONINFO info;
        info.hbmColor = colorBits;
        info.hbmMask = maskBits;
        HICON made = CreateIconIndirect(&info);
        DeleteObject(colorBits);
        DeleteObject(maskBits);
        return made;
    }();
    return icon;
}
} // namespace

HICON TBaseForm::FormIcon() {
    if (ComponentState().Contains(csDesigning)) return nullptr;
    if (HICON h = Icon()->Handle()) return h;
    if (Application && Application->Icon()->Handle()) return Application->Icon()->Handle();
    return GenericProgramIcon();
}

TFormBorderStyle TBaseForm::EffectiveBorderStyle() {
    TFormBorderStyle bs = BorderStyle();
    if (!HandleAllocated()) return bs;
    bool tool = GetWindowLong(Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW;
    if (!tool) {
        if (bs == bsToolWindow) return bsDialog;
        if (bs == bsSizeToolWin) return bsSizeable;
    } else {
        if (bs == bsSingle || bs == bsDialog) return bsToolWindow;
        if (bs == bsSizeable) return bsSizeToolWin;
    }
    return bs;
}

void TBaseForm::UpdateSystemMetrics() {
    FPrevSysMetrics.Assign(&FSysMetrics);
    TFormBorderStyle bs = EffectiveBorderStyle();
    bool tool = bs == bsToolWindow || bs == bsSizeToolWin;
    int caption = GetSystemMetrics(tool ? SM_CYSMCAPTION : SM_CYCAPTION);
    int x = 0, y = 0;
    if (bs == bsSingle || bs == bsDialog || bs == bsToolWindow) {
        x = GetSystemMetrics(SM_CXDLGFRAME);
        y = GetSystemMetrics(SM_CYDLGFRAME);
    } else if (bs == bsSizeable || bs == bsSizeToolWin) {
        x = GetSystemMetrics(SM_CXFRAME);
        y = GetSystemMetrics(SM_CYFRAME);
    }
    FSysMetrics.SetAll(bs == bsNone ? 0 : caption, y, x, x, y);
}

void TBaseForm::SetSkinEnabled(bool Value) {
    if (FSkinEnabled == Value) return;
    FSkinEnabled = Value;
    if (!HandleAllocated() || !FSkinActive || ComponentState().Contains(csLoading)) return;
    SaveFormSize();
    RecalcFrame(TFrameChange::Yes);
    RestoreFormSize(Value ? 0 : 2);
    UpdateFormRegion(TRepaint::Yes);
    RedrawForm();
}

void TBaseForm::SetSkinActive(bool Value) {
    if (FSkinActive == Value) return;
    const bool apply = FSkinEnabled && !ComponentState().Contains(csLoading);
    if (apply && !HandleAllocated()) {
        // Without a window, a client size the form was given holds across the change of frame;
        // a window size given last stays the window's.
        const bool keepClient = FClientSizeGiven;
        if (keepClient) SaveFormSize();
        FSkinActive = Value;
        if (keepClient) {
            RestoreFormSize(Value ? 0 : 2);
            FClientSizeGiven = true; // the restore's own resize is no window size given
        }
        return;
    }
    FSkinActive = Value;
    if (!apply) return;
    if (Value) SaveFormSize();
    RecalcFrame(TFrameChange::Yes);
    RestoreFormSize(Value ? 0 : 2);
}

// A form without its window yet has the client its frame will leave: the skin's frame when
// the skin is in force, as WM_NCCALCSIZE will give it.
TRect TBaseForm::ClientRect() {
    TRect r = inherited::ClientRect();
    if (HandleAllocated() || !FSkinEnabled || !FSkinActive || BorderStyle() == bsNone) return r;
    r.Right += FSysMetrics.Left() + FSysMetrics.Right() - FNCMetrics.Left() - FNCMetrics.Right();
    r.Bottom += FSysMetrics.Top() + FSysMetrics.CaptionHeight() + FSysMetrics.Bottom() - FNCMetrics.Top() -
                FNCMetrics.CaptionHeight() - FNCMetrics.Bottom();
    r.Right = std::max(0, r.Right);
    r.Bottom = std::max(0, r.Bottom);
    return r;
}

void TBaseForm::SaveFormSize() {
    if (ComponentState().Contains(csLoading)) return;
    TRect cr = ClientRect();
    FSavedClientWidth = cr.Width();
    FSavedClientHeight = cr.Height();
    FSavedClientValid = true;
    FSavedWidth = Width();
    FSavedHeight = Height();
}

void TBaseForm::RestoreFormSize(int Reason) {
    if (Reason > 3 || WindowState() == wsMaximized) return;
    if (KeepingSize == kstWindow) {
        SetBounds(Left(), Top(), FSavedWidth, FSavedHeight);
    } else if (FSavedClientValid) {
        TRect cr = ClientRect();
        int dw = FSavedClientWidth - cr.Width(), dh = FSavedClientHeight - cr.Height();
        if (dw || dh) SetBounds(Left(), Top(), Width() + dw, Height() + dh);
    }
    SaveFormSize();
}

void TBaseForm::AdjustNCClientRect(TMessage& M) {
    if (!M.WParam) {
        M.Result = 0;
        return;
    }
    auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(M.LParam);
    RECT& r = p->rgrc[0];
    r.Left += FNCMetrics.Left() - FSysMetrics.Left();
    r.Right += FSysMetrics.Right() - FNCMetrics.Right();
    r.Top +=
        (FNCMetrics.Top() - FSysMetrics.Top()) + (FNCMetrics.CaptionHeight() - FSysMetrics.CaptionHeight());
    r.Bottom += FSysMetrics.Bottom() - FNCMetrics.Bottom();
    p->rgrc[1] = r;
    M.Result = 0x400; // WVR_REDRAW
}

void TBaseForm::LayoutCaptionButtons() {
    for (int i = 0; i < 6; ++i)
        Buttons(i)->SetBoundsFromPart();
}

void TBaseForm::BeginFramePaint(HDC DC, bool ExcludeClient) {
    if (!ExcludeClient || !HandleAllocated()) return;
    RECT cr;
    GetClientRect(Handle(), &cr);
    TRect c(cr);
    GetClientRectInWindow(Handle(), c);
    ExcludeClipRect(DC, c.Left, c.Top, c.Right, c.Bottom);
}

void TBaseForm::PaintFrame(HDC DC, const TRect& Rect, bool ExcludeClient, bool Buffered) {
    FFrameCanvas.Lock();
    int saved = SaveDC(DC);
    if (!Buffered) {
        FFrameCanvas.SetHandle(DC);
        BeginFramePaint(DC, ExcludeClient);
        PaintSkin(DC);
        EndFramePaint(DC, ExcludeClient);
    } else {
        // One off-screen image of the frame, copied with the client area clipped away.
        HDC mem = CreateCompatibleDC(DC);
        HBITMAP bmp = CreateCompatibleBitmap(DC, Rect.Width(), Rect.Height());
        HGDIOBJ old = SelectObject(mem, bmp);
        SetWindowOrgEx(mem, Rect.Left, Rect.Top, nullptr);
        FFrameCanvas.SetHandle(mem);
        PaintSkin(mem);
        BeginFramePaint(DC, ExcludeClient);
        SetWindowOrgEx(mem, 0, 0, nullptr);
        BitBlt(DC, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), mem, 0, 0, SRCCOPY);
        EndFramePaint(DC, ExcludeClient);
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
    }
    FFrameCanvas.SetHandle(nullptr);
    RestoreDC(DC, saved);
    FFrameCanvas.Unlock();
}

// The frame as the skin draws it, inside the form's shape, then the client area and the
// children as every window prints them.
void TBaseForm::PrintSelfDrawn(TMessage& M) {
    HDC dc = reinterpret_cast<HDC>(M.WParam);
    if (!dc) return;
    int saved = SaveDC(dc);
    if (HRGN shape = GetFormRegion()) {
        POINT vp{}, wo{};
        GetViewportOrgEx(dc, &vp);
        GetWindowOrgEx(dc, &wo);
        OffsetRgn(shape, vp.X - wo.X, vp.Y - wo.Y);
        ExtSelectClipRgn(dc, shape, RGN_AND);
        DeleteObject(shape);
    }
    if (M.LParam & PRF_NONCLIENT) PaintFrame(dc, TRect(0, 0, Width(), Height()), true, false);
    TMessage rest{WM_PRINT, M.WParam, M.LParam & ~static_cast<LPARAM>(PRF_NONCLIENT), 0};
    inherited::WndProc(rest);
    RestoreDC(dc, saved);
    M.Result = 1;
}

void TBaseForm::PaintNonClient(HRGN Region, bool ExcludeClient, bool Buffered) {
    // A hidden form shows nothing: its frame is painted when it shows (WM_NCPAINT).
    if (!IsSelfDrawn() || !IsWindowVisible(Handle())) return;
    HDC dc = GetNCDC(Handle(), Region);
    if (!dc) return;
    if (HRGN shape = GetFormRegion()) {
        ExtSelectClipRgn(dc, shape, RGN_AND);
        DeleteObject(shape);
    }
    PaintFrame(dc, TRect(0, 0, Width(), Height()), ExcludeClient, Buffered);
    ReleaseDC(Handle(), dc);
}

LRESULT TBaseForm::FrameHitTest(TPoint P, LRESULT SystemCode, LPARAM ScreenPoint) {
    // The caption band lies below the top frame.
    if (P.Y >= FNCMetrics.Top() && P.Y < FNCMetrics.Top() + FNCMetrics.CaptionHeight())
        SystemCode = HTCAPTION;
    TPoint client = P;
    if (HandleAllocated()) {
        POINT sp{GET_X_LPARAM(ScreenPoint), GET_Y_LPARAM(ScreenPoint)};
        ::ScreenToClient(Handle(), &sp);
        client = TPoint(sp.X, sp.Y);
    }
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (dynamic_cast<TWinControl*>(c) || !c->Visible() || !c->Enabled()) continue;
        if (c->BoundsRect().Contains(client)) {
            if (!c->ControlStyle.Contains(csNoStdEvents)) return HTCLIENT;
            break;
        }
    }
    if (SystemCode == HTSYSMENU || SystemCode == HTMINBUTTON || SystemCode == HTMAXBUTTON ||
        SystemCode == HTCLOSE || SystemCode == HTHELP)
        SystemCode = HTCAPTION;
    TFormBorderStyle bs = BorderStyle();
    TMessage m{WM_NCHITTEST, 0, ScreenPoint, SystemCode};
    for (int i = (bs == bsSingle || bs == bsSizeable) ? 0 : 1; i < 6; ++i)
        if (Buttons(i)->HitTest(m)) return m.Result;
    if ((bs == bsSizeable || bs == bsSizeToolWin) && WindowState() != wsMaximized &&
        !(HandleAllocated() && IsZoomed(Handle()))) {
        int l = FNCMetrics.Left(), t = FNCMetrics.Top(), r = FNCMetrics.Right(), b = FNCMetrics.Bottom();
        int w = Width(), h = Height(), x = P.X, y = P.Y;
        if (x < l && y < t) return HTTOPLEFT;
        // The right and bottom frames are r and b pixels wide, as the left and top ones are.
        if (x >= w - r && y < t) return HTTOPRIGHT;
        if (x >= w - r && y >= h - b) return HTBOTTOMRIGHT;
        if (x < l && y >= h - b) return HTBOTTOMLEFT;
        if (x < l) return HTLEFT;
        if (y < t) return HTTOP;
        if (x >= w - r) return HTRIGHT;
        if (y >= h - b) return HTBOTTOM;
    }
    return SystemCode;
}

void TBaseForm::MinimizeClick(TObject*) {
    ShowWindow(Handle(), SW_MINIMIZE);
    if (IsIconic(Handle())) Resizing(wsMinimized); // without a window manager it stays
}

void TBaseForm::MaximizeClick(TObject*) {
    ShowWindow(Handle(), IsZoomed(Handle()) ? SW_RESTORE : SW_MAXIMIZE);
}

void TBaseForm::RestoreClick(TObject*) {
    ShowWindow(Handle(), SW_RESTORE);
}

bool TBaseForm::HandleNcButtonDown(TMessage& M) {
    SysMenuIcon.MouseDown(M);
    for (int i = 1; i < 6; ++i)
        if (Buttons(i)->MouseDown(M)) {
            M.Result = 0;
            return true;
        }
    switch (M.WParam) {
    case HTCAPTION:
        BringWindowToTop(Handle());
        if (!IsZoomed(Handle())) {
            ReleaseCapture();
            SendMessage(Handle(), WM_SYSCOMMAND, SC_MOVE + HTCAPTION, M.LParam);
        }
        M.Result = 0;
        return true;
    case HTSYSMENU:
        // Pending before the menu opens: a second click that closes the menu in time closes the form.
        if (!FSysMenuClickPending) {
            FSysMenuClickPending = true;
            FSysMenuClickTick = GetTickCount();
            ShowSystemMenu(WindowToScreen(12, 26));
        }
        M.Result = 0;
        return true;
    case HTGROWBOX:
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOM:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
        // The system's own frame must not flash before its sizing loop starts.
        SendMessage(Handle(), WM_SETREDRAW, FALSE, 0);
        FRedrawLocked = true;
        return false;
    default:
        return false;
    }
}

void TBaseForm::HandleNcButtonUp(TMessage& M) {
    if (M.WParam == HTMINBUTTON || M.WParam == HTMAXBUTTON || M.WParam == HTCLOSE || M.WParam == HTHELP)
        M.WParam = HTOBJECT;
    if (FRedrawLocked) {
        FRedrawLocked = false;
        SendMessage(Handle(), WM_SETREDRAW, TRUE, 0);
    }
    TFormBorderStyle bs = BorderStyle();
    for (int i = (bs == bsSingle || bs == bsSizeable) ? 0 : 1; i < 6; ++i)
        if (Buttons(i)->MouseUp(M)) return;
    inherited::WndProc(M);
    ReleaseCapture();
}

bool TBaseForm::HandleSysCommand(TMessage& M) {
    switch (M.WParam & 0xFFF0) {
    case SC_KEYMENU:
        // Alt+Space opens the system menu; other menu keys have no menu bar to go to.
        if (M.LParam == 32) ShowSystemMenu(WindowToScreen(12, 26));
        M.Result = 0;
        return true;
    case SC_RESTORE:
        RestoreButton.Click();
        break;
    case SC_MINIMIZE:
        MinButton.Click();
        break;
    case SC_MAXIMIZE:
        MaxButton.Click();
        break;
    case SC_CLOSE:
        CloseButton.Click();
        return true;
    default:
        return false;
    }
    M.Result = 0;
    return true;
}

void TBaseForm::WithoutVisibleStyle(TMessage& M) {
    LONG style = GetWindowLong(Handle(), GWL_STYLE);
    SetWindowLong(Handle(), GWL_STYLE, style & ~WS_VISIBLE);
    inherited::WndProc(M);
    SetWindowLong(Handle(), GWL_STYLE, GetWindowLong(Handle(), GWL_STYLE) | (style & WS_VISIBLE));
}

POINT TBaseForm::WindowToScreen(int X, int Y) {
    RECT wr{};
    if (HandleAllocated()) GetWindowRect(Handle(), &wr);
    return POINT{wr.Left + X, wr.Top + Y};
}

void TBaseForm::ShowSystemMenu(POINT Screen) {
    FSysMenu = GetSystemMenu(Handle(), FALSE);
    if (FSysMenu) TrackPopupMenuEx(FSysMenu, TPM_RIGHTBUTTON, Screen.X, Screen.Y, Handle(), nullptr);
}

void TBaseForm::UpdateSystemMenu(HMENU Menu) {
    bool minimised = IsIconic(Handle()), maximised = IsZoomed(Handle()), normal = !minimised && !maximised;
    TFormBorderStyle bs = BorderStyle();
    bool sizeable = bs == bsSizeable || bs == bsSizeToolWin;
    auto set = [&](UINT item, bool on) {
        EnableMenuItem(Menu, item, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
    };
    set(SC_MINIMIZE, !minimised && MinButton.Visible() && MinButton.Enabled() && CanMinimizeWindow(Handle()));
    set(SC_SIZE, normal && sizeable);
    set(SC_MOVE, normal);
    set(SC_RESTORE, !normal && RestoreButton.Enabled());
    set(SC_MAXIMIZE, !maximised && MaxButton.Visible() && MaxButton.Enabled());
    SetMenuDefaultItem(Menu, normal ? SC_MAXIMIZE : SC_RESTORE, FALSE);
}

bool TBaseForm::HandleSystemMenu(TMessage& M) {
    bool ours = FSkinEnabled && FSkinActive && HandleAllocated();
    switch (M.Msg) {
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
        if (!ours || reinterpret_cast<HMENU>(M.WParam) != GetSystemMenu(Handle(), FALSE)) return false;
        if (M.Msg == WM_INITMENUPOPUP) UpdateSystemMenu(reinterpret_cast<HMENU>(M.WParam));
        // The system paints no frame of its own meanwhile.
        WithoutVisibleStyle(M);
        return true;
    case WM_UNINITMENUPOPUP: {
        inherited::WndProc(M);
        if (!FSysMenuClickPending) return true;
        FSysMenuClickPending = false;
        POINT cur;
        GetCursorPos(&cur);
        RECT wr;
        GetWindowRect(Handle(), &wr);
        // A second click on the icon within the double-click time closes the form.
        if (GetTickCount() - FSysMenuClickTick <= GetDoubleClickTime() &&
            SysMenuIcon.Contains(TPoint(cur.X - wr.Left, cur.Y - wr.Top)))
            SendMessage(Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    case WM_CONTEXTMENU: {
        if (!IsSelfDrawn()) return false;
        LRESULT hit = SendMessage(Handle(), WM_NCHITTEST, 0, M.LParam);
        if (hit != HTCAPTION && hit != HTSYSMENU) return false;
        ShowSystemMenu(POINT{GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)});
        M.Result = 0;
        return true;
    }
    case 0x313: // the taskbar button's context menu
        if (!IsSelfDrawn() || !Enabled()) return false;
        SetForegroundWindow(Handle());
        ShowSystemMenu(POINT{GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)});
        M.Result = 0;
        return true;
    default:
        return false;
    }
}

void TBaseForm::WndProc(TMessage& M) {
    if (HandleBehaviour(M) || HandleSystemMenu(M)) return;
    bool self = IsSelfDrawn();
    switch (M.Msg) {
    case WM_NCCALCSIZE:
        inherited::WndProc(M);
        if (self && BorderStyle() != bsNone) AdjustNCClientRect(M);
        return;
    case WM_NCHITTEST: {
        inherited::WndProc(M);
        if (!self) return;
        RECT wr;
        GetWindowRect(Handle(), &wr);
        M.Result = FrameHitTest(TPoint(GET_X_LPARAM(M.LParam) - wr.Left, GET_Y_LPARAM(M.LParam) - wr.Top),
                                M.Result, M.LParam);
        return;
    }
    case WM_NCPAINT:
        if (self && Showing()) {
            PaintNonClient(reinterpret_cast<HRGN>(M.WParam), true, true);
            if (FScrollBar->Active()) FScrollBar->PaintNC(nullptr, nullptr);
            M.Result = 0;
            return;
        }
        break;
    case WM_PRINT:
        if (self) {
            PrintSelfDrawn(M);
            return;
        }
        break;
    case WM_NCACTIVATE:
        FNCActive = M.WParam != 0;
        if (self) {
            for (TCaptionButton* b : {&CloseButton, &MinButton, &MaxButton, &RestoreButton, &CustomButton})
                b->StopFade();
            if (FInShowingChanged) {
                // Being shown: the frame is painted with the window; the region is set now.
                inherited::WndProc(M);
                if (!ShowAnimate) UpdateFormRegion(TRepaint::No);
                return;
            }
            PaintNonClient(nullptr, true, true);
            M.Result = 1;
            return;
        }
        break;
    case WM_SETCURSOR:
        if (self) {
            uintptr_t cursor = 0;
            switch (LOWORD(M.LParam)) {
            case HTLEFT:
            case HTRIGHT:
                cursor = IDC_SIZEWE;
                break;
            case HTTOP:
            case HTBOTTOM:
                cursor = IDC_SIZENS;
                break;
            case HTTOPLEFT:
            case HTBOTTOMRIGHT:
                cursor = IDC_SIZENWSE;
                break;
            case HTTOPRIGHT:
            case HTBOTTOMLEFT:
                cursor = IDC_SIZENESW;
                break;
            default:
                break;
            }
            if (cursor) {
                ::SetCursor(LoadCursor(nullptr, MAKEINTATOM(static_cast<ATOM>(cursor))));
                M.Result = 1;
                return;
            }
        }
        break;
    case WM_NCMOUSEMOVE:
        inherited::WndProc(M);
        if (self) {
            // The frame's buttons have hints of their own: the form answers for them.
            if (Application)
                Application->HintMouseMessage(this, TPoint(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)),
                                              true);
            bool any = false;
            for (int i = 0; i < 6; ++i)
                any = Buttons(i)->MouseMove(M) || any;
            if (any) {
                TRACKMOUSEEVENT tme{};
                tme.cbSize = sizeof tme;
                tme.dwFlags = TME_LEAVE | TME_NONCLIENT;
                tme.hwndTrack = Handle();
                TrackMouseEvent(&tme);
            }
        }
        return;
    case WM_NCMOUSELEAVE:
        inherited::WndProc(M);
        if (self)
            for (int i = 0; i < 6; ++i)
                Buttons(i)->MouseLeave();
        return;
    case WM_NCLBUTTONDOWN:
        if (self && HandleNcButtonDown(M)) return;
        break;
    case WM_NCLBUTTONUP:
        if (self) {
            HandleNcButtonUp(M);
            return;
        }
        break;
    case WM_NCLBUTTONDBLCLK:
        if (self && M.WParam == HTCAPTION) {
            if (IsZoomed(Handle()) || IsIconic(Handle()))
                ShowWindow(Handle(), SW_RESTORE);
            else if (MaxButton.Visible() && MaxButton.Enabled())
                ShowWindow(Handle(), SW_MAXIMIZE);
            M.Result = 0;
            return;
        }
        break;
    case WM_ENTERSIZEMOVE:
        if (FRedrawLocked) {
            FRedrawLocked = false;
            SendMessage(Handle(), WM_SETREDRAW, TRUE, 0);
        }
        break;
    case WM_SYSCOMMAND:
        if (HandleSysCommand(M)) return;
        break;
    case WM_COMMAND:
        // The system menu's commands (a menu's, with no control): a control's notification
        // (EN_CHANGE in the high word) is no system command.
        if (self && M.LParam == 0 && HIWORD(M.WParam) == 0 && LOWORD(M.WParam) >= 0xF000) {
            PostMessage(Handle(), WM_SYSCOMMAND, M.WParam, 0);
            return;
        }
        break;
    case WM_GETMINMAXINFO:
        inherited::WndProc(M);
        if (self) {
            auto* mm = reinterpret_cast<MINMAXINFO*>(M.LParam);
            MONITORINFO mi{};
            mi.cbSize = sizeof mi;
            GetMonitorInfo(MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST), &mi);
            mm->ptMaxPosition = POINT{-FSysMetrics.Left(), -FSysMetrics.Top()};
            mm->ptMaxSize =
                POINT{mi.rcWork.Right + 2 * FSysMetrics.Right(), mi.rcWork.Bottom + 2 * FSysMetrics.Bottom()};
            M.Result = 0;
        }
        return;
    case WM_SETTEXT:
    case WM_SETICON:
        if (self) {
            WithoutVisibleStyle(M);
            if (M.Msg == WM_SETTEXT) UpdateFormRegion(TRepaint::Yes);
            PaintNonClient(nullptr, true, true);
            UpdateWindow(Handle());
            return;
        }
        break;
    case WM_SIZING:
        SaveFormSize();
        break;
    case CM_HINTSHOW: {
        auto* info = reinterpret_cast<THintInfo*>(M.LParam);
        if (!info || info->HintControl != this) {
            M.Result = 1;
            return;
        }
        info->HintWindowClass = &MakeHintWindow<TFSHintWindow>;
        for (TCaptionButton* b : {&CustomButton, &MinButton, &MaxButton, &RestoreButton, &CloseButton})
            if (b->GetHintInfo(*info)) {
                M.Result = 0;
                return;
            }
        break;
    }
    case WM_SETTINGCHANGE:
        inherited::WndProc(M);
        UpdateSystemMetrics();
        RestoreFormSize(3);
        return;
    case WM_STYLECHANGED: {
        inherited::WndProc(M);
        UpdateSystemMetrics();
        auto* ss = reinterpret_cast<const STYLESTRUCT*>(M.LParam);
        if (static_cast<int>(M.WParam) == GWL_STYLE && ss && (ss->styleOld ^ ss->styleNew) > WS_VISIBLE)
            RestoreFormSize(3);
        return;
    }
    case WM_ENABLE:
        inherited::WndProc(M);
        if (!ComponentState().Contains(csDesigning) && Enabled() != (M.WParam != 0))
            SetEnabled(M.WParam != 0);
        return;
    case CM_SHOWINGCHANGED: {
        FInShowingChanged = true;
        struct TClear {
            bool& Flag;
            ~TClear() { Flag = false; }
        } clear{FInShowingChanged};
        inherited::WndProc(M);
        if (Showing()) LayoutCaptionButtons();
        return;
    }
    default:
        break;
    }
    inherited::WndProc(M);
}

void TBaseForm::SetClientSize(int W, int H) {
    inherited::SetClientSize(W, H);
    if (!HandleAllocated()) FClientSizeGiven = true;
}

void TBaseForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (!HandleAllocated() && (AWidth != Width() || AHeight != Height())) FClientSizeGiven = false;
    if (FormState.Contains(fsModal) && !Parent()) KeepInWorkArea(ALeft, ATop, AWidth, AHeight);
    bool sized = AWidth != Width() || AHeight != Height();
    if (sized && IsSelfDrawn()) SaveFormSize();
    inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (sized && IsSelfDrawn()) {
        LayoutCaptionButtons();
        UpdateFormRegion(TRepaint::Yes);
    }
}

void TBaseForm::Resizing(TWindowState State) {
    inherited::Resizing(State);
    if (!FSkinEnabled) return;
    TFormBorderStyle bs = BorderStyle();
    bool maximisable = (bs == bsSingle || bs == bsSizeable) && BorderIcons().Contains(biMaximize);
    if (State == wsNormal) {
        MaxButton.SetVisible(maximisable && MaxButton.Part());
        RestoreButton.SetVisible(false);
    } else if (State == wsMinimized) {
        RestoreButton.SetVisible(maximisable && RestoreButton.Part());
    } else {
        MaxButton.SetVisible(false);
        RestoreButton.SetVisible(maximisable && RestoreButton.Part());
    }
    if (State != wsMinimized && !ComponentState().Contains(csLoading)) {
        LayoutCaptionButtons();
        UpdateFormRegion(TRepaint::Yes);
    }
}

void TBaseForm::CreateWnd() {
    SaveFormSize();
    inherited::CreateWnd();
    UpdateSystemMetrics();
    if (FTaskIcon && !ComponentState().Contains(csDesigning)) {
        HideApplicationTaskButton();
        HWND app = Application ? Application->Handle() : nullptr;
        if (app && (!Application->MainForm() || Application->MainForm() == this))
            SetWindowLongPtr(app, GWL_HWNDPARENT, reinterpret_cast<LONG_PTR>(Handle()));
    }
    if (FAutoDock) SetTimer(Handle(), DockTimer, 500, nullptr);
    FScrollBar->AttachWindow(Handle(), TTrackThumb::Yes);
    LayoutCaptionButtons();
}

void TBaseForm::Loaded() {
    if (!ComponentState().Contains(csDesigning) && BorderStyle() != bsNone) {
        // A compositing desktop fades bordered windows itself.
        bool composited = false;
        CallDwmIsCompositionEnabled(composited);
        if (composited) ShowAnimate = false;
    }
    UpdateSystemMetrics();
    inherited::Loaded();
}

void TBaseForm::AfterConstruction() {
    // A form made maximised gets its window again, now with the frame it is drawn with.
    if (WindowState() == wsMaximized && HandleAllocated()) RecreateWnd();
    if (FSkinEnabled && !FSkinActive) LoadSkin();
    LayoutCaptionButtons();
    inherited::AfterConstruction();
}

void TBaseForm::LoadSkin() {
    if (!FSkinEnabled || !FSkinActive) return;
    UpdateCaptionButtons();
    CustomButton.RefreshSkin();
}
