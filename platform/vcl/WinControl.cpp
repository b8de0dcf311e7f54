// Windowed controls: the window made through the window core when first needed, children in
// z-order, alignment, painting of windowless children, focus, tab order and key routing.
#include <algorithm>
#include <set>

#include "rtl/ScopeGuard.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/ReadingOrder.h"
#include "vcl/WinControl.h"

void SetHoverControl(TControl* Control);
TControl* HoverControl();

namespace {
const char* const ControlProp = "VclControl";
TWinControl* GCreating = nullptr;
std::set<std::string> GRegisteredClasses;
} // namespace

TWinControl* FindControl(HWND Handle) {
    if (!Handle) return nullptr;
    return static_cast<TWinControl*>(GetProp(Handle, ControlProp));
}

// The window procedure of every control window: the message goes to the control's WindowProc;
// an exception is handed to the application here, so the window core never sees it.
LRESULT ControlWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    TWinControl* c = FindControl(Wnd);
    if (!c && GCreating) {
        c = GCreating;
        GCreating = nullptr;
        c->FHandle = Wnd;
        SetProp(Wnd, ControlProp, c);
    }
    if (!c) return DefWindowProc(Wnd, Msg, WParam, LParam);
    // A subclassed system window keeps its own state until its last message.
    WNDPROC def = c->FDefWndProc ? c->FDefWndProc : DefWindowProc;
    if (Msg == WM_NCDESTROY) {
        RemoveProp(Wnd, ControlProp);
        c->FHandle = nullptr;
        c->FDefWndProc = nullptr; // an adopted or subclassed window's procedure ends with it
        return CallWindowProc(def, Wnd, Msg, WParam, LParam);
    }
    if (c->ComponentState().Contains(csDestroying)) return CallWindowProc(def, Wnd, Msg, WParam, LParam);
    TMessage m{Msg, WParam, LParam, 0};
    try {
        c->WindowProc(m);
    } catch (...) {
        HandleControlException(c);
    }
    return m.Result;
}

VC_PUBLISH(TWinControl) {
    P.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(0);
    P.Prop("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
    P.Prop("BorderWidth", &TWinControl::BorderWidth, &TWinControl::SetBorderWidth).Default(0);
    P.Prop("DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::DoubleBuffered).Default(0);
    P.Prop("Padding", &TWinControl::GetPadding);
    P.Prop("OnEnter", &TWinControl::OnEnter, &TWinControl::OnEnter);
    P.Prop("OnExit", &TWinControl::OnExit, &TWinControl::OnExit);
    P.Prop("OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::OnKeyDown);
    P.Prop("OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::OnKeyUp);
    P.Prop("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::OnKeyPress);
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
    // Without keyboard cues the focus and accelerators stay hidden until the keyboard is used.
    BOOL cues = FALSE;
    if (!SystemParametersInfo(SPI_GETKEYBOARDCUES, 0, &cues, 0) || !cues)
        FUIState = UISF_HIDEFOCUS | UISF_HIDEACCEL;
    FColor = clBtnFace;
    FBrush.SetColor(FColor);
}

TWinControl::~TWinControl() {
    Destroying();
    if (Screen && Screen->ActiveControl() == this) Screen->SetActiveControl(nullptr);
    if (FParent) FParent->RemoveControl(this);
    while (ControlCount() > 0) {
        TControl* c = Controls(ControlCount() - 1);
        RemoveControl(c);
        delete c;
    }
    DestroyHandle();
}

HWND TWinControl::Handle() {
    HandleNeeded();
    return FHandle;
}

void TWinControl::HandleNeeded() {
    if (FHandle) return;
    if (FParent) FParent->HandleNeeded();
    CreateHandle();
}

void TWinControl::CreateHandle() {
    if (FHandle) return;
    CreateWnd();
    for (TWinControl* w : FWinControls)
        if (w->Visible()) w->HandleNeeded();
    Realign();
}

void TWinControl::CreateParams(TCreateParams& Params) {
    Params.Caption = FText;
    Params.Style = WS_CLIPCHILDREN;
    if (FParent) Params.Style |= WS_CHILD | WS_CLIPSIBLINGS;
    if (Visible() && FParent) Params.Style |= WS_VISIBLE;
    if (!Enabled()) Params.Style |= WS_DISABLED;
    if (FTabStop) Params.Style |= WS_TABSTOP;
    Params.X = FLeft;
    Params.Y = FTop;
    Params.Width = FWidth;
    Params.Height = FHeight;
    Params.WndParent = FParent ? FParent->Handle() : FParentWindow;
    Params.WinClassName = ClassName();
}

void TWinControl::CreateSubClass(TCreateParams& Params, const char* ClassName) {
    WNDCLASS wc;
    if (!ClassName || !GetClassInfo(nullptr, ClassName, &wc))
        throw EOutOfResources(std::string("Window class not registered: ") + (ClassName ? ClassName : ""));
    Params.DefWndProc = wc.lpfnWndProc;
    Params.WindowClassStyle = wc.style;
}

void TWinControl::CreateWnd() {
    TCreateParams p;
    CreateParams(p);
    if (!FParent && !FParentWindow && (p.Style & WS_CHILD))
        throw EInvalidOperation("Control has no parent window");
    FDefWndProc = p.DefWndProc;
    if (!GRegisteredClasses.count(p.WinClassName)) {
        WNDCLASS wc;
        wc.style = p.WindowClassStyle;
        wc.lpfnWndProc = ControlWindowProc;
        wc.lpszClassName = p.WinClassName.c_str();
        RegisterClass(&wc);
        GRegisteredClasses.insert(p.WinClassName);
    }
    ControlState.Include(csCreating);
    CreateWindowHandle(p);
    ControlState.Exclude(csCreating);
    if (!FHandle) throw EOutOfResources("Error creating window");
}

void TWinControl::CreateWindowHandle(const TCreateParams& P) {
    GCreating = this;
    HWND h = CreateWindowEx(P.ExStyle, P.WinClassName.c_str(), P.Caption.c_str(), P.Style, P.X, P.Y, P.Width,
                            P.Height, P.WndParent, nullptr, nullptr, nullptr);
    GCreating = nullptr;
    if (h && !FHandle) {
        FHandle = h;
        SetProp(h, ControlProp, this);
    }
}

void TWinControl::AdoptWindowHandle(HWND Wnd) {
    FHandle = Wnd;
    SetProp(Wnd, ControlProp, this);
    FDefWndProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlWindowProc)));
}

HWND TWinControl::ReleaseWindowHandle() {
    HWND w = FHandle;
    if (!w) return nullptr;
    if (GetWindowLongPtr(w, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&ControlWindowProc))
        SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FDefWndProc));
    RemoveProp(w, ControlProp);
    FHandle = nullptr;
    FDefWndProc = nullptr;
    return w;
}

void TWinControl::DestroyWnd() {
    if (!FHandle) return;
    FText = GetText();
    DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle() {
    ControlState.Include(csDestroyingHandle);
    // Children's windows go with this one; their text is kept first.
    std::vector<TWinControl*> stack(FWinControls.begin(), FWinControls.end());
    while (!stack.empty()) {
        TWinControl* w = stack.back();
        stack.pop_back();
        if (w->FHandle) w->FText = w->GetText();
        stack.insert(stack.end(), w->FWinControls.begin(), w->FWinControls.end());
    }
    if (FHandle) DestroyWindow(FHandle);
    FHandle = nullptr;
    ControlState.Exclude(csDestroyingHandle);
}

void TWinControl::DestroyHandle() {
    if (FHandle) DestroyWnd();
}

void TWinControl::RecreateWnd() {
    if (!FHandle) return;
    bool focused = Focused();
    bool shown = IsWindowVisible(FHandle);
    DestroyHandle();
    HandleNeeded();
    if (shown && !FParent) ShowWindow(FHandle, SW_SHOWNA);
    if (focused && CanFocus()) SetFocus();
}

// ---- Messages -------------------------------------------------------------------------------

void TWinControl::WndProc(TMessage& M) {
    switch (M.Msg) {
    case WM_PAINT:
        // A window of a system class paints itself unless the control takes over its painting.
        if (FDefWndProc && !ControlState.Contains(csCustomPaint) && FControls.empty() && !DoubleBuffered) {
            DefaultHandler(M);
            return;
        }
        PaintHandler(M);
        return;
    case WM_PRINT:
        PrintHandler(M);
        return;
    case WM_PRINTCLIENT: {
        int saved = SaveDC(reinterpret_cast<HDC>(M.WParam));
        PaintHandler(M);
        RestoreDC(reinterpret_cast<HDC>(M.WParam), saved);
        return;
    }
    case WM_ERASEBKGND: {
        // With double buffering the window's own erase is skipped: the buffer is erased instead.
        if (DoubleBuffered && static_cast<LPARAM>(M.WParam) != M.LParam) {
            M.Result = 1;
            return;
        }
        if (!ControlStyle.Contains(csOpaque)) {
            TRect r = ClientRect();
            FBrush.SetColor(FColor);
            FillRect(reinterpret_cast<HDC>(M.WParam), &r, FBrush.GetHandle());
        }
        M.Result = 1;
        return;
    }
    case WM_WINDOWPOSCHANGED:
        UpdateBounds();
        DefaultHandler(M);
        return;
    case WM_SETFOCUS:
        if (TCustomForm* f = GetParentForm()) f->SetFocusedControl(this);
        DefaultHandler(M);
        return;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        // The window of a system class handles its mouse first (selection, tracking, clicks),
        // then the control's events follow.
        if (FDefWndProc && FHandle) DefaultHandler(M);
        MouseToChild(M);
        return;
    case WM_MOUSELEAVE: {
        TControl* h = HoverControl();
        if (h && (h == this || h->Parent() == this)) SetHoverControl(nullptr);
        DefaultHandler(M);
        return;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        Word key = static_cast<Word>(M.WParam);
        if (DoKeyDown(key, M.LParam)) return;
        break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        Word key = static_cast<Word>(M.WParam);
        if (DoKeyUp(key, M.LParam)) return;
        break;
    }
    case WM_CHAR: {
        auto ch = static_cast<char32_t>(M.WParam);
        if (DoKeyPress(ch)) return;
        M.WParam = ch;
        break;
    }
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN: {
        M.Result = 1;
        Word key = static_cast<Word>(M.WParam);
        UpdateUIState(key);
        // Menu shortcuts first: the control's own popup menu, then its form's menu.
        TShiftState shift = KeyDataToShiftState(M.LParam);
        for (TControl* c = this; c; c = c->Parent())
            if (auto* pm = dynamic_cast<TPopupMenu*>(c->PopupMenu()); pm && pm->IsShortCut(key, shift))
                return;
        if (TCustomForm* pf = GetParentForm(); pf && pf->IsShortCut(key, shift)) return;
        if (Perform(CM_CHILDKEY, key, reinterpret_cast<LPARAM>(this)) != 0) return;
        LRESULT mask = 0;
        switch (key) {
        case VK_TAB:
            mask = DLGC_WANTTAB;
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            mask = DLGC_WANTARROWS;
            break;
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_CANCEL:
            mask = DLGC_WANTALLKEYS;
            break;
        default:
            break;
        }
        TCustomForm* f = GetParentForm();
        if (mask && Perform(CM_WANTSPECIALKEY, key) == 0 && (Perform(WM_GETDLGCODE) & mask) == 0 && f &&
            f->Perform(CM_DIALOGKEY, key, M.LParam) != 0)
            return;
        M.Result = 0;
        return;
    }
    case CN_CHAR:
    case CN_SYSCHAR: {
        M.Result = 1;
        TCustomForm* f = GetParentForm();
        bool wantsChars = M.Msg == CN_CHAR && (Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) != 0;
        if (!wantsChars && f && f->Perform(CM_DIALOGCHAR, M.WParam, M.LParam) != 0) return;
        M.Result = 0;
        return;
    }
    case WM_NOTIFY:
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
        // Notifications of a child control go back to it as CN_ messages; its answer is ours.
        if (TWinControl* child = NotifyingChild(M)) {
            M.Result = child->Perform(CN_BASE + M.Msg, M.WParam, M.LParam);
            return;
        }
        break;
    case WM_QUERYUISTATE:
        M.Result = static_cast<LRESULT>(FUIState);
        return;
    case WM_CHANGEUISTATE:
        // The request climbs to the top-level window, which updates its whole tree.
        if (FParent && FParent->HandleAllocated())
            SendMessage(FParent->Handle(), WM_CHANGEUISTATE, M.WParam, M.LParam);
        else
            Perform(WM_UPDATEUISTATE, M.WParam, M.LParam);
        return;
    case WM_UPDATEUISTATE: {
        DWORD flags = HIWORD(M.WParam), old = FUIState;
        if (LOWORD(M.WParam) == UIS_SET)
            FUIState |= flags;
        else if (LOWORD(M.WParam) == UIS_CLEAR)
            FUIState &= ~flags;
        if (FUIState != old) Invalidate();
        for (TWinControl* w : FWinControls)
            w->Perform(WM_UPDATEUISTATE, M.WParam, M.LParam);
        return;
    }
    case CM_CHILDKEY:
        if (FParent) M.Result = FParent->Perform(CM_CHILDKEY, M.WParam, M.LParam);
        return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
        Broadcast(M);
        return;
    case CM_ENABLEDCHANGED:
        if (!Enabled())
            if (TCustomForm* f = GetParentForm()) f->PassFocusOn(this);
        if (FHandle) EnableWindow(FHandle, Enabled());
        Invalidate();
        return;
    case CM_FONTCHANGED:
        Invalidate();
        NotifyControls(CM_PARENTFONTCHANGED);
        return;
    case CM_COLORCHANGED:
        FBrush.SetColor(FColor);
        Invalidate();
        NotifyControls(CM_PARENTCOLORCHANGED);
        return;
    case CM_SHOWHINTCHANGED:
        NotifyControls(CM_PARENTSHOWHINTCHANGED);
        return;
    case WM_SYSCOLORCHANGE:
        Perform(CM_SYSCOLORCHANGE);
        break;
    case CM_SYSCOLORCHANGE:
        NotifyControls(CM_SYSCOLORCHANGE);
        Invalidate();
        return;
    case CM_VISIBLECHANGED:
        if (FParent) {
            if (!Visible())
                if (TCustomForm* f = GetParentForm()) f->PassFocusOn(this);
            if (Visible() && !FHandle && FParent->HandleAllocated()) HandleNeeded();
            if (FHandle) ShowWindow(FHandle, Visible() ? SW_SHOWNA : SW_HIDE);
        }
        return;
    case CM_FOCUSCHANGED:
        Broadcast(M);
        return;
    case CM_ENTER:
        DoEnter();
        return;
    case CM_EXIT:
        DoExit();
        return;
    case WM_SETCURSOR:
        if (LOWORD(static_cast<uintptr_t>(M.LParam)) == HTCLIENT && Screen) {
            TPoint p;
            GetCursorPos(&p);
            p = ScreenToClient(p);
            TControl* c = ControlAtPos(p, false);
            TCursor cur = c ? c->Cursor() : Cursor();
            if (cur == crDefault) cur = Cursor();
            if (Screen->Cursor() != crDefault) cur = Screen->Cursor();
            if (cur != crDefault) {
                ::SetCursor(Screen->Cursors(cur));
                M.Result = 1;
                return;
            }
        }
        break;
    case WM_CONTEXTMENU:
        TControl::WndProc(M);
        if (!M.Result && PopupMenu()) {
            if (auto* pm = dynamic_cast<TPopupMenu*>(PopupMenu()); pm && pm->AutoPopup) {
                TPoint p(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
                if (M.LParam == -1) p = ClientToScreen(TPoint(0, 0));
                pm->PopupComponent = this;
                pm->Popup(p.X, p.Y);
                M.Result = 1;
            }
        }
        return;
    default:
        break;
    }
    TControl::WndProc(M);
}

void TWinControl::DefaultHandler(TMessage& M) {
    if (M.Msg == WM_SETTEXT) {
        FText = M.LParam ? reinterpret_cast<const char*>(M.LParam) : "";
        if (FHandle)
            CallWindowProc(FDefWndProc ? FDefWndProc : DefWindowProc, FHandle, M.Msg, M.WParam, M.LParam);
        Perform(CM_TEXTCHANGED);
        M.Result = 1;
        return;
    }
    if (FHandle && (M.Msg < CM_BASE || M.Msg >= 0xC000)) {
        if (!FDefWndProc && (M.Msg == WM_GETTEXT || M.Msg == WM_GETTEXTLENGTH)) {
            TControl::DefaultHandler(M);
            return;
        }
        M.Result =
            CallWindowProc(FDefWndProc ? FDefWndProc : DefWindowProc, FHandle, M.Msg, M.WParam, M.LParam);
        return;
    }
    TControl::DefaultHandler(M);
}

TWinControl* TWinControl::NotifyingChild(const TMessage& M) const {
    HWND from = nullptr;
    switch (M.Msg) {
    case WM_NOTIFY:
        if (M.LParam) from = reinterpret_cast<const NMHDR*>(M.LParam)->hwndFrom;
        break;
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
        from = reinterpret_cast<HWND>(M.LParam); // none for menus and accelerators
        break;
    case WM_DRAWITEM:
        if (auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(M.LParam); d && d->CtlType != ODT_MENU)
            from = d->hwndItem;
        break;
    case WM_MEASUREITEM: {
        // The record names the child by its id only; a child measured while its window is
        // being made may not have its id yet.
        auto* mi = reinterpret_cast<const MEASUREITEMSTRUCT*>(M.LParam);
        if (!mi || mi->CtlType == ODT_MENU) return nullptr;
        for (TWinControl* w : FWinControls)
            if (w->FHandle && mi->CtlID != 0 &&
                static_cast<UINT>(GetWindowLong(w->FHandle, GWL_ID)) == mi->CtlID)
                return w;
        for (TWinControl* w : FWinControls)
            if (w->ControlState.Contains(csCreating)) return w;
        return nullptr;
    }
    default:
        break;
    }
    TWinControl* c = from && from != FHandle ? FindControl(from) : nullptr;
    // A control being freed hears nothing more.
    return c && !c->ComponentState().Contains(csDestroying) ? c : nullptr;
}

void TWinControl::UpdateUIState(Word CharCode) {
    TCustomForm* f = GetParentForm();
    if (!f) return;
    switch (CharCode) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_TAB:
        if (FUIState & UISF_HIDEFOCUS) f->Perform(WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
        break;
    case VK_MENU:
        if (FUIState & UISF_HIDEACCEL) f->Perform(WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
        break;
    default:
        break;
    }
}

void TWinControl::MouseToChild(TMessage& M) {
    TPoint p(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
    TControl* target = nullptr;
    TControl* cap = GetCaptureControl();
    if (cap && cap != this && cap->Parent() == this)
        target = cap;
    else if (cap != this)
        target = ControlAtPos(p, false);
    if (M.Msg == WM_MOUSEMOVE) {
        SetHoverControl(target ? target : this);
        TRACKMOUSEEVENT tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = FHandle;
        TrackMouseEvent(&tme);
    }
    if (target) {
        TMessage m{M.Msg, M.WParam, MAKELPARAM(p.X - target->Left(), p.Y - target->Top()), 0};
        target->WindowProc(m);
        M.Result = m.Result;
        return;
    }
    TControl::WndProc(M);
}

bool TWinControl::DoKeyDown(Word& Key, LPARAM KeyData) {
    TCustomForm* f = GetParentForm();
    if (f && f != this && f->KeyPreview && f->DoKeyDown(Key, KeyData)) return true;
    if (ControlStyle.Contains(csNoStdEvents)) return false;
    KeyDown(Key, KeyDataToShiftState(KeyData));
    return Key == 0;
}

bool TWinControl::DoKeyUp(Word& Key, LPARAM KeyData) {
    TCustomForm* f = GetParentForm();
    if (f && f != this && f->KeyPreview && f->DoKeyUp(Key, KeyData)) return true;
    if (ControlStyle.Contains(csNoStdEvents)) return false;
    KeyUp(Key, KeyDataToShiftState(KeyData));
    return Key == 0;
}

bool TWinControl::DoKeyPress(char32_t& Key) {
    TCustomForm* f = GetParentForm();
    if (f && f != this && f->KeyPreview && f->DoKeyPress(Key)) return true;
    if (ControlStyle.Contains(csNoStdEvents)) return false;
    KeyPress(Key);
    return Key == 0;
}

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}
void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
}
void TWinControl::KeyPress(char32_t& Key) {
    if (!OnKeyPress || Key >= 0x80) return;
    char k = static_cast<char>(Key);
    OnKeyPress(this, k);
    Key = static_cast<unsigned char>(k);
}
void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

// ---- Children -------------------------------------------------------------------------------

TControl* TWinControl::Controls(int Index) const {
    if (Index < 0 || Index >= ControlCount())
        throw EListError(Format("List index out of bounds (%d)", {Index}));
    if (Index < static_cast<int>(FControls.size())) return FControls[static_cast<size_t>(Index)];
    return FWinControls[static_cast<size_t>(Index) - FControls.size()];
}

bool TWinControl::ContainsControl(TControl* Control) const {
    while (Control && Control != this)
        Control = Control->Parent();
    return Control == this;
}

void TWinControl::InsertControl(TControl* AControl) {
    AControl->FParent = this;
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
        FWinControls.push_back(w);
        FTabList.push_back(w);
        if (w->FPendingTabOrder >= 0) {
            int t = w->FPendingTabOrder;
            w->FPendingTabOrder = -1;
            w->UpdateTabOrder(t);
        }
        if (FHandle && w->Visible() && !ComponentState().Contains(csLoading))
            w->HandleNeeded();
        else if (FHandle && w->FHandle)
            ::SetParent(w->FHandle, FHandle);
    } else {
        FControls.push_back(AControl);
        AControl->Invalidate();
    }
    if (AControl->Align() != alNone) Realign();
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
}

void TWinControl::RemoveControl(TControl* AControl) {
    if (AControl->FParent != this) return;
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
        if (TCustomForm* f = GetParentForm()) f->DefocusControl(w, true);
        w->DestroyHandle();
        FWinControls.erase(std::remove(FWinControls.begin(), FWinControls.end(), w), FWinControls.end());
        FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), w), FTabList.end());
    } else {
        AControl->Invalidate();
        FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
    }
    AControl->FParent = nullptr;
    if (AControl->Align() != alNone && !ComponentState().Contains(csDestroying)) Realign();
}

void TWinControl::SetParent(TWinControl* AParent) {
    if (FParent == AParent) return;
    if (AParent && AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    TControl::SetParent(AParent);
}

void TWinControl::SetZOrder(TControl* Child, bool TopMost) {
    auto move = [&](auto& v, auto* c) {
        auto it = std::find(v.begin(), v.end(), c);
        if (it == v.end()) return;
        v.erase(it);
        if (TopMost)
            v.push_back(c);
        else
            v.insert(v.begin(), c);
    };
    if (auto* w = dynamic_cast<TWinControl*>(Child)) {
        move(FWinControls, w);
        if (w->FHandle)
            SetWindowPos(w->FHandle, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else {
        move(FControls, Child);
        Child->Invalidate();
    }
}

TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls) {
    auto hit = [&](TControl* c) {
        if (!c->Visible() || (!c->Enabled() && !AllowDisabled)) return false;
        TRect r = c->BoundsRect();
        if (Pos.X < r.Left || Pos.Y < r.Top || Pos.X >= r.Right || Pos.Y >= r.Bottom) return false;
        return c->Perform(CM_HITTEST, 0, MAKELPARAM(Pos.X - r.Left, Pos.Y - r.Top)) != 0;
    };
    if (AllowWinControls)
        for (auto it = FWinControls.rbegin(); it != FWinControls.rend(); ++it)
            if (hit(*it)) return *it;
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it)
        if (hit(*it)) return *it;
    return nullptr;
}

void TWinControl::Broadcast(TMessage& M) {
    for (int i = 0; i < ControlCount(); ++i) {
        Controls(i)->WindowProc(M);
        if (M.Result != 0) return;
    }
}

void TWinControl::NotifyControls(UINT Msg) {
    TMessage m{Msg, 0, 0, 0};
    Broadcast(m);
}

void TWinControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c->Owner() == Root) Proc(c);
    }
}

void TWinControl::ChangeScale(int M, int D) {
    if (M == D) return;
    DisableAlign();
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->ChangeScale(M, D);
    TControl::ChangeScale(M, D);
    EnableAlign();
}
