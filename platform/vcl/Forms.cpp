// Forms: window styles from the border settings, showing and placing, the focused control,
// dialog keys, closing, the modal loop, scaling and reading the form's streams.
#include "vcl/Forms.h"

#include <algorithm>

#include "rtl/Reader.h"
#include "vcl/Menus.h"
#include "vcl/TabStops.h"

VC_DEFINE_ENUM(TBorderIcon, "biSystemMenu", "biMinimize", "biMaximize", "biHelp")
VC_DEFINE_ENUM(TWindowState, "wsNormal", "wsMinimized", "wsMaximized")
VC_DEFINE_ENUM(TFormStyle, "fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop")
VC_DEFINE_ENUM(TPosition, "poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
               "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter")
VC_DEFINE_ENUM(TPopupMode, "pmNone", "pmAuto", "pmExplicit")

namespace {
std::vector<TFormStreamLoader>& Loaders() {
    static std::vector<TFormStreamLoader> l;
    return l;
}

void FrameStyles(TFormBorderStyle Border, TBorderIcons Icons, TFormStyle Style, DWORD& S, DWORD& Ex) {
    S = WS_CLIPCHILDREN;
    Ex = 0;
    switch (Border) {
    case bsNone:
        S |= WS_POPUP;
        break;
    case bsSingle:
        S |= WS_CAPTION | WS_BORDER;
        break;
    case bsSizeable:
        S |= WS_CAPTION | WS_THICKFRAME;
        break;
    case bsDialog:
        S |= WS_POPUP | WS_CAPTION;
        Ex |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        break;
    case bsToolWindow:
        S |= WS_CAPTION;
        Ex |= WS_EX_TOOLWINDOW;
        break;
    case bsSizeToolWin:
        S |= WS_CAPTION | WS_THICKFRAME;
        Ex |= WS_EX_TOOLWINDOW;
        break;
    }
    if (Border != bsNone && Icons.Contains(biSystemMenu)) {
        S |= WS_SYSMENU;
        if (Border == bsSingle || Border == bsSizeable) {
            if (Icons.Contains(biMinimize)) S |= WS_MINIMIZEBOX;
            if (Icons.Contains(biMaximize)) S |= WS_MAXIMIZEBOX;
        }
    }
    if (Style == fsStayOnTop) Ex |= WS_EX_TOPMOST;
}
} // namespace

static TFormFileLoader GFileLoader = nullptr;

void SetFormFileLoader(TFormFileLoader Loader) {
    GFileLoader = Loader;
}

void RegisterFormLoader(TFormStreamLoader Loader) {
    auto& l = Loaders();
    if (std::find(l.begin(), l.end(), Loader) == l.end()) l.push_back(Loader);
}

void UnregisterFormLoader(TFormStreamLoader Loader) {
    auto& l = Loaders();
    l.erase(std::remove(l.begin(), l.end(), Loader), l.end());
}

void ReadFormStream(TStream& Stream, TComponent* Instance) {
    GlobalNameSpace().BeginWrite();
    try {
        TReader reader(&Stream);
        reader.ReadRootComponent(Instance);
    } catch (...) {
        GlobalNameSpace().EndWrite();
        throw;
    }
    GlobalNameSpace().EndWrite();
}

VC_PUBLISH(TCustomForm) {
    P.Prop("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeable);
    P.Prop("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
        .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize}.Bits());
    P.Prop("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState).Default(wsNormal);
    P.Prop("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(fsNormal);
    P.Prop("Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDesigned);
    P.Prop("Icon", &TCustomForm::GetIcon);
    P.Prop("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::KeyPreview).Default(0);
    P.Prop("AlphaBlend", &TCustomForm::AlphaBlend, &TCustomForm::SetAlphaBlend).Default(0);
    P.Prop("AlphaBlendValue", &TCustomForm::AlphaBlendValue, &TCustomForm::SetAlphaBlendValue).Default(255);
    P.Prop("TransparentColor", &TCustomForm::TransparentColor, &TCustomForm::SetTransparentColor).Default(0);
    P.Prop("TransparentColorValue", &TCustomForm::TransparentColorValue,
           &TCustomForm::SetTransparentColorValue)
        .Type(ColorTypeInfo())
        .Default(clBlack);
    P.Prop("PopupMode", &TCustomForm::PopupMode, &TCustomForm::SetPopupMode).Default(pmNone);
    P.Prop("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch).NoDefault();
    P.Prop("Scaled", &TCustomForm::Scaled, &TCustomForm::Scaled).Default(1);
    P.Prop("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
    P.Prop("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu);
    P.Prop("ClientWidth", &TCustomForm::ClientWidthProp, &TCustomForm::SetClientWidth).Stored(false);
    P.Prop("ClientHeight", &TCustomForm::ClientHeightProp, &TCustomForm::SetClientHeight).Stored(false);
    P.Prop("OnCreate", &TCustomForm::OnCreate, &TCustomForm::OnCreate);
    P.Prop("OnDestroy", &TCustomForm::OnDestroy, &TCustomForm::OnDestroy);
    P.Prop("OnShow", &TCustomForm::OnShow, &TCustomForm::OnShow);
    P.Prop("OnHide", &TCustomForm::OnHide, &TCustomForm::OnHide);
    P.Prop("OnActivate", &TCustomForm::OnActivate, &TCustomForm::OnActivate);
    P.Prop("OnDeactivate", &TCustomForm::OnDeactivate, &TCustomForm::OnDeactivate);
    P.Prop("OnClose", &TCustomForm::OnClose, &TCustomForm::OnClose);
    P.Prop("OnCloseQuery", &TCustomForm::OnCloseQuery, &TCustomForm::OnCloseQuery);
}

VC_PUBLISH(TForm) {}

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    ControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetVisible(false);
    FLeft = 0;
    FTop = 0;
    FWidth = 320;
    FHeight = 240;
    if (Screen) {
        Screen->AddForm(this);
        FPixelsPerInch = Screen->PixelsPerInch();
    }
}

void TCustomForm::BeforeDestruction() {
    inherited::BeforeDestruction();
    if (!OnDestroy || !FCreated) return;
    // Once only, however the form is freed.
    FCreated = false;
    try {
        OnDestroy(this);
    } catch (...) {
        HandleControlException(this);
    }
}

TCustomForm::~TCustomForm() {
    // Owned components go first, last created first, while the window is still there.
    DestroyComponents();
    if (Screen) Screen->RemoveForm(this);
    if (Application && Application->MainForm() == this) Application->SetMainForm(nullptr);
}

void TCustomForm::InitInheritedComponent() {
    std::vector<const TClassInfo*> chain;
    for (const TClassInfo* c = ClassInfo();
         c && c != TForm::StaticClassInfo() && c != TCustomForm::StaticClassInfo(); c = c->Parent)
        chain.push_back(c);
    if (!chain.empty() && GFileLoader && GFileLoader(this, chain.back()->Parent)) return;
    ReadInheritedStreams();
}

void TCustomForm::ReadInheritedStreams() {
    std::vector<const TClassInfo*> chain;
    for (const TClassInfo* c = ClassInfo();
         c && c != TForm::StaticClassInfo() && c != TCustomForm::StaticClassInfo(); c = c->Parent)
        chain.push_back(c);
    bool any = false;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (TFormStreamLoader l : Loaders())
            if (l(this, *it)) {
                any = true;
                break;
            }
    if (!chain.empty() && !any) throw EResNotFound(Format("Resource %s not found", {chain.front()->Name}));
}

void TCustomForm::AfterConstruction() {
    if (FCreated) return;
    FCreated = true;
    if (OnCreate) OnCreate(this);
}

void TCustomForm::Resizing(TWindowState State) {
    if (!FormState.Contains(fsShowing)) FWindowState = State;
}

TTaskWindowList DisableTaskWindows(HWND ActiveWindow) {
    TTaskWindowList list;
    if (!Screen) return list;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* f = Screen->Forms(i);
        if (!f->HandleAllocated()) continue;
        HWND h = f->Handle();
        if (h != ActiveWindow && IsWindowVisible(h) && IsWindowEnabled(h)) {
            EnableWindow(h, FALSE);
            list.push_back(h);
        }
    }
    return list;
}

void EnableTaskWindows(const TTaskWindowList& List) {
    for (HWND h : List)
        if (IsWindow(h)) EnableWindow(h, TRUE);
}

void TCustomForm::CreateParams(TCreateParams& P) {
    P.Caption = FText;
    FrameStyles(FBorderStyle, FBorderIcons, FFormStyle, P.Style, P.ExStyle);
    if (!Enabled()) P.Style |= WS_DISABLED;
    if (FAlphaBlend || FTransparentColor) P.ExStyle |= WS_EX_LAYERED;
    P.X = FLeft;
    P.Y = FTop;
    P.Width = FWidth;
    P.Height = FHeight;
    P.WndParent = ParentWindow();
    if (FPopupMode == pmExplicit && FPopupParent)
        P.WndParent = FPopupParent->Handle();
    else if (FPopupMode == pmAuto && Screen && Screen->ActiveForm() && Screen->ActiveForm() != this)
        P.WndParent = Screen->ActiveForm()->Handle();
    P.WinClassName = ClassName();
    // A form placed inside a control (docked) is a child window without a frame of its own.
    if (Parent()) {
        P.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (Enabled() ? 0 : WS_DISABLED);
        P.ExStyle = 0;
        P.WndParent = Parent()->Handle();
    }
}

void TCustomForm::CreateWnd() {
    TWinControl::CreateWnd();
    ApplyLayered();
    // Without an icon of its own a form shows the program's, as the desktop's task bar needs one.
    HICON icon = !FIcon.Empty() ? FIcon.Handle() : Application ? Application->Icon()->Handle() : nullptr;
    if (HWND h = FHandle; h && icon) SendMessage(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
}

void TCustomForm::ApplyLayered() {
    if (!FHandle || !(FAlphaBlend || FTransparentColor)) return;
    DWORD flags = (FAlphaBlend ? LWA_ALPHA : 0) | (FTransparentColor ? LWA_COLORKEY : 0);
    SetLayeredWindowAttributes(FHandle, ColorToRGB(FTransparentColorValue),
                               static_cast<Byte>(FAlphaBlend ? FAlphaBlendValue : 255), flags);
}

TRect TCustomForm::ClientRect() {
    if (FHandle) return TWinControl::ClientRect();
    DWORD s, ex;
    FrameStyles(FBorderStyle, FBorderIcons, FFormStyle, s, ex);
    TRect frame(0, 0, 0, 0);
    AdjustWindowRectEx(&frame, s, FALSE, ex);
    return TRect(0, 0, std::max(0, FWidth - (frame.Right - frame.Left)),
                 std::max(0, FHeight - (frame.Bottom - frame.Top)));
}

TPoint TCustomForm::ClientOrigin() {
    if (FHandle) return TWinControl::ClientOrigin();
    DWORD s, ex;
    FrameStyles(FBorderStyle, FBorderIcons, FFormStyle, s, ex);
    TRect frame(0, 0, 0, 0);
    AdjustWindowRectEx(&frame, s, FALSE, ex);
    return TPoint(FLeft - frame.Left, FTop - frame.Top);
}

void TCustomForm::SetMenu(TMainMenu* v) {
    if (FMenu) FMenu->RemoveFreeNotification(this);
    FMenu = v;
    if (v) v->FreeNotification(this);
}

bool TCustomForm::IsShortCut(Word Key, TShiftState Shift) {
    return FMenu && FMenu->IsShortCut(Key, Shift);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle v) {
    if (FBorderStyle == v) return;
    FBorderStyle = v;
    RecreateWnd();
}
void TCustomForm::SetBorderIcons(TBorderIcons v) {
    if (FBorderIcons == v) return;
    FBorderIcons = v;
    RecreateWnd();
}
void TCustomForm::SetFormStyle(TFormStyle v) {
    if (FFormStyle == v) return;
    FFormStyle = v;
    if (FHandle)
        SetWindowPos(FHandle, v == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}
void TCustomForm::SetWindowState(TWindowState v) {
    if (FWindowState == v) return;
    // Where nothing could give it back, the window is not minimised (ShowWindow keeps it).
    if (v == wsMinimized && FHandle && !CanMinimizeWindow(FHandle)) return;
    FWindowState = v;
    if (FHandle && Visible())
        ShowWindow(FHandle, v == wsMaximized   ? SW_SHOWMAXIMIZED
                            : v == wsMinimized ? SW_MINIMIZE
                                               : SW_RESTORE);
}
void TCustomForm::SetAlphaBlend(bool v) {
    if (FAlphaBlend == v) return;
    FAlphaBlend = v;
    RecreateWnd();
}
void TCustomForm::SetAlphaBlendValue(int v) {
    FAlphaBlendValue = std::clamp(v, 0, 255);
    ApplyLayered();
}
void TCustomForm::SetTransparentColor(bool v) {
    if (FTransparentColor == v) return;
    FTransparentColor = v;
    RecreateWnd();
}
void TCustomForm::SetTransparentColorValue(TColor v) {
    FTransparentColorValue = v;
    ApplyLayered();
}
void TCustomForm::SetPopupMode(TPopupMode v) {
    if (FPopupMode == v) return;
    FPopupMode = v;
    RecreateWnd();
}
void TCustomForm::SetPopupParent(TCustomForm* v) {
    if (FPopupParent) FPopupParent->RemoveFreeNotification(this);
    FPopupParent = v;
    if (v) {
        v->FreeNotification(this);
        FPopupMode = pmExplicit;
    }
    RecreateWnd();
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FPopupParent) FPopupParent = nullptr;
    if (AComponent == FMenu) FMenu = nullptr;
    if (AComponent == FActiveControl) FActiveControl = nullptr;
    if (AComponent == FFocusedControl) FFocusedControl = nullptr;
    if (AComponent == FFocusedGraphic) FFocusedGraphic = nullptr;
}

void TCustomForm::Loaded() {
    TWinControl::Loaded();
    if (Scaled && Screen && FPixelsPerInch > 0 && FPixelsPerInch != Screen->PixelsPerInch()) {
        ScaleBy(Screen->PixelsPerInch(), FPixelsPerInch);
        FPixelsPerInch = Screen->PixelsPerInch();
    }
}

void TCustomForm::ScaleBy(int M, int D) {
    if (M == D || D == 0) return;
    TRect cr = ClientRect();
    DisableAlign();
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->ChangeScale(M, D);
    if (!ParentFont()) {
        Font()->SetHeight(MulDiv(Font()->Height(), M, D));
        SetParentFont(false);
    }
    SetClientSize(MulDiv(cr.Right, M, D), MulDiv(cr.Bottom, M, D));
    EnableAlign();
}

// ---- Showing --------------------------------------------------------------------------------

void TCustomForm::Show() {
    SetVisible(true);
    if (FHandle) BringWindowToTop(FHandle);
}

void TCustomForm::PlaceOnShow() {
    TRect area = Screen ? Screen->WorkAreaRect() : TRect(0, 0, 800, 600);
    TCustomForm* around = nullptr;
    switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
        break;
    case poMainFormCenter:
        around = Application ? Application->MainForm() : nullptr;
        break;
    case poOwnerFormCenter:
        around = dynamic_cast<TCustomForm*>(Owner());
        if (!around && Application) around = Application->MainForm();
        break;
    default:
        return;
    }
    if (around == this) around = nullptr;
    TRect r = around ? around->BoundsRect() : area;
    int x = r.Left + (r.Right - r.Left - FWidth) / 2, y = r.Top + (r.Bottom - r.Top - FHeight) / 2;
    x = std::max(area.Left, std::min(x, area.Right - FWidth));
    y = std::max(area.Top, std::min(y, area.Bottom - FHeight));
    SetBounds(x, y, FWidth, FHeight);
    FPosition = poDesigned; // placed once
}

void TCustomForm::DoShow() {
    if (OnShow) OnShow(this);
}
void TCustomForm::DoHide() {
    if (OnHide) OnHide(this);
}
void TCustomForm::Activate() {
    if (OnActivate) OnActivate(this);
}
void TCustomForm::Deactivate() {
    if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::SetWindowFocus() {
    TWinControl* c = FActiveControl;
    if (!c || !c->CanFocus()) c = FindNextControl(nullptr, sdForward, true, false);
    if (c && c->CanFocus())
        ::SetFocus(c->Handle());
    else if (FHandle)
        ::SetFocus(FHandle);
}

void TCustomForm::WndProc(TMessage& M) {
    switch (M.Msg) {
    case CM_CANCELMODE:
        // A press elsewhere ends what the focused control has open (a combo's list).
        if (FActiveControl && reinterpret_cast<TControl*>(M.LParam) != FActiveControl)
            FActiveControl->Perform(CM_CANCELMODE, 0, M.LParam);
        return;
    case CM_VISIBLECHANGED:
        Perform(CM_SHOWINGCHANGED);
        return;
    case WM_SIZE:
        Resizing(M.WParam == SIZE_MAXIMIZED   ? wsMaximized
                 : M.WParam == SIZE_MINIMIZED ? wsMinimized
                                              : wsNormal);
        break;
    case CM_SHOWINGCHANGED:
        if (Visible()) {
            FormState.Include(fsShowing);
            try {
                HandleNeeded();
                PlaceOnShow();
                DoShow();
            } catch (...) {
                FormState.Exclude(fsShowing);
                throw;
            }
            FormState.Exclude(fsShowing);
            int cmd = FWindowState == wsMaximized   ? SW_SHOWMAXIMIZED
                      : FWindowState == wsMinimized ? SW_SHOWMINIMIZED
                                                    : SW_SHOWNORMAL;
            ShowWindow(FHandle, cmd);
            if (FWindowState == wsMinimized && !IsIconic(FHandle)) FWindowState = wsNormal;
            SetActiveWindow(FHandle);
            SetWindowFocus();
        } else {
            DoHide();
            if (FHandle) ShowWindow(FHandle, SW_HIDE);
        }
        return;
    case WM_ACTIVATE:
        if (LOWORD(M.WParam) != WA_INACTIVE) {
            FActive = true;
            if (Screen) Screen->SetActiveForm(this);
            Activate();
            if (FFocusedControl && FFocusedControl != this && FFocusedControl->HandleAllocated() &&
                FFocusedControl->CanFocus())
                ::SetFocus(FFocusedControl->Handle());
            else if (FActiveControl && FActiveControl->CanFocus())
                ::SetFocus(FActiveControl->Handle());
        } else {
            FActive = false;
            Deactivate();
        }
        M.Result = 0;
        return;
    case WM_CLOSE:
        Close();
        return;
    case WM_QUERYENDSESSION:
        M.Result = CloseQuery() ? 1 : 0;
        return;
    case CM_RELEASE:
        delete this;
        return;
    case CM_FOCUSCHANGED:
        Broadcast(M);
        return;
    case CN_KEYDOWN:
        // The windowless control that holds the keyboard sees its keys first (a slider takes the
        // arrows); Enter and Space click it.
        if (FFocusedGraphic && FHandle && GetFocus() == FHandle) {
            if (FFocusedGraphic->Perform(CN_KEYDOWN, M.WParam, M.LParam) != 0) {
                M.Result = 1;
                return;
            }
            if (M.WParam == VK_RETURN || M.WParam == VK_SPACE) {
                FFocusedGraphic->Click();
                M.Result = 1;
                return;
            }
        }
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (FFocusedGraphic) FFocusedGraphic->Invalidate();
        break;
    case CM_DIALOGKEY:
        if (GetKeyState(VK_MENU) >= 0) {
            switch (M.WParam) {
            case VK_TAB:
                if (GetKeyState(VK_CONTROL) >= 0) {
                    SelectNextTabStop(GetKeyState(VK_SHIFT) < 0 ? sdBackward : sdForward);
                    M.Result = 1;
                    return;
                }
                break;
            case VK_LEFT:
            case VK_RIGHT:
            case VK_UP:
            case VK_DOWN:
                if (FActiveControl && FActiveControl->Parent()) {
                    FActiveControl->Parent()->SelectNext(
                        FActiveControl, M.WParam == VK_RIGHT || M.WParam == VK_DOWN ? sdForward : sdBackward,
                        false);
                    M.Result = 1;
                }
                return;
            default:
                break;
            }
        }
        break;
    default:
        break;
    }
    TWinControl::WndProc(M);
}

// ---- Focus ----------------------------------------------------------------------------------

void TCustomForm::SetActiveControl(TWinControl* v) {
    if (FActiveControl == v) return;
    if (v && (v == this || v->GetParentForm() != this))
        throw EInvalidOperation("Invalid control for the active control");
    FActiveControl = v;
    if (v) v->FreeNotification(this);
    if (v && FActive && FHandle && v->CanFocus()) ::SetFocus(v->Handle());
}

void TCustomForm::FocusControl(TWinControl* Control) {
    if (!Control) return;
    if (FHandle && Visible() && Control->CanFocus()) {
        ::SetFocus(Control->Handle());
        return;
    }
    FActiveControl = Control;
    Control->FreeNotification(this);
}

bool TCustomForm::SetFocusedControl(TWinControl* Control) {
    if (Control != this && FFocusedGraphic) SetFocusedGraphic(nullptr);
    if (FFocusedControl == Control && Control != this) return true;
    if (Control && Control != this) {
        FActiveControl = Control;
        Control->FreeNotification(this);
    }
    if (Screen) Screen->SetActiveControl(Control);
    // An exit or enter handler that focuses another control wins: this change stops there and
    // the control asking is refused. The focused control moves one step with each exit and enter,
    // so the change that wins starts from where this one stopped: a control never entered is
    // never left.
    const unsigned change = ++FFocusChanges;
    while (FFocusedControl && FFocusedControl != this && !FFocusedControl->ContainsControl(Control)) {
        TWinControl* leaving = FFocusedControl;
        FFocusedControl = leaving->Parent();
        leaving->Perform(CM_EXIT);
        if (FFocusChanges != change) return false;
    }
    std::vector<TWinControl*> path;
    for (TWinControl* c = Control; c && c != this && c != FFocusedControl; c = c->Parent())
        path.push_back(c);
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        FFocusedControl = *it;
        (*it)->Perform(CM_ENTER);
        if (FFocusChanges != change) return false;
    }
    FFocusedControl = Control;
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
    return true;
}

void TCustomForm::SetFocusedGraphic(TControl* Control) {
    if (FFocusedGraphic == Control) return;
    TControl* old = FFocusedGraphic;
    FFocusedGraphic = Control;
    if (Control) {
        Control->FreeNotification(this);
        if (FHandle && GetFocus() != FHandle) ::SetFocus(FHandle);
        Control->Invalidate();
    }
    if (old) old->Invalidate();
}

void TCustomForm::SelectNextTabStop(TSelectDirection Direction) {
    std::vector<TControl*> stops = TabStops(this);
    if (stops.empty()) return;
    TControl* current =
        FFocusedGraphic && FHandle && GetFocus() == FHandle ? FFocusedGraphic : FActiveControl;
    const int n = static_cast<int>(stops.size());
    auto at = std::find(stops.begin(), stops.end(), current);
    int i = at == stops.end() ? (Direction == sdForward ? -1 : n) : static_cast<int>(at - stops.begin());
    i = (i + (Direction == sdForward ? 1 : -1) + n) % n;
    if (auto* w = dynamic_cast<TWinControl*>(stops[static_cast<size_t>(i)]))
        w->SetFocus();
    else
        SetFocusedGraphic(stops[static_cast<size_t>(i)]);
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
    if (Removing && Control->ContainsControl(FFocusedControl)) FFocusedControl = nullptr;
    if (Control->ContainsControl(FActiveControl)) FActiveControl = nullptr;
}

// The window layer drops the focus of a disabled window and keeps it on a hidden one; either way
// the keys would reach no control that can act while the form still named the gone one as
// active, and a default button would yield Enter to it. The next stop takes the focus (a
// default button shown gets Enter from a control that is not a button), or the form itself.
void TCustomForm::PassFocusOn(TWinControl* Control) {
    if (!Control || Control == this || !Control->ContainsControl(FActiveControl) ||
        ComponentState().Contains(csDestroying))
        return;
    const HWND focus = ::GetFocus();
    const bool held = FHandle && FActive &&
                      (!focus || (focus == FHandle && !FFocusedGraphic) ||
                       (Control->HandleAllocated() &&
                        (focus == Control->Handle() || IsChild(Control->Handle(), focus))));
    TWinControl* next = FindNextControl(Control, sdForward, true, false);
    if (next && Control->ContainsControl(next)) next = nullptr;
    FActiveControl = next;
    if (next) next->FreeNotification(this);
    if (held) {
        ::SetFocus(next ? next->Handle() : FHandle);
        return;
    }
    // An inactive form focuses the new one when it is activated again; its buttons show now
    // which takes Enter then.
    if (!FActive) Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(next));
}

// ---- Closing and the modal loop -------------------------------------------------------------

bool TCustomForm::CloseQuery() {
    bool can = true;
    if (OnCloseQuery) OnCloseQuery(this, can);
    return can;
}

void TCustomForm::DoClose(TCloseAction& Action) {
    if (OnClose) OnClose(this, Action);
}

void TCustomForm::Close() {
    if (FormState.Contains(fsModal)) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) return;
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
    case caHide:
        Hide();
        break;
    case caMinimize:
        SetWindowState(wsMinimized);
        break;
    case caFree:
        Release();
        break;
    default:
        break;
    }
}

void TCustomForm::Release() {
    if (FHandle)
        PostMessage(FHandle, CM_RELEASE, 0, 0);
    else
        delete this;
}

void TCustomForm::CloseModal() {
    TCloseAction action = caHide;
    if (CloseQuery()) {
        DoClose(action);
        if (action == caNone)
            FModalResult = mrNone;
        else if (action == caFree)
            Release();
    } else {
        FModalResult = mrNone;
    }
}

TModalResult TCustomForm::ShowModal() {
    CancelDrag();
    if (Visible() || !Enabled() || FormState.Contains(fsModal))
        throw EInvalidOperation("Cannot make a visible window modal");
    if (HWND cap = GetCapture()) {
        SendMessage(cap, WM_CANCELMODE, 0, 0);
        ReleaseCapture();
    }
    HWND previous = GetActiveWindow();
    TCursor savedCursor = Screen ? Screen->Cursor() : crDefault;
    if (Screen) Screen->SetCursor(crDefault);
    FormState.Include(fsModal);
    if (Application) Application->ModalStarted();
    TTaskWindowList disabled = DisableTaskWindows(FHandle);
    auto finish = [&] {
        Perform(CM_DEACTIVATE);
        if (FHandle) SetVisible(false);
        if (Screen) Screen->SetCursor(savedCursor);
        EnableTaskWindows(disabled);
        HWND back = previous && IsWindow(previous) ? previous : nullptr;
        // The window active before went meanwhile (a progress window closed under the box): the
        // keyboard goes back to the window below all the same, as no window manager may.
        if (!back && !GetActiveWindow()) {
            auto usable = [](HWND h) { return h && IsWindowVisible(h) && IsWindowEnabled(h); };
            HWND owner = FHandle ? GetWindow(FHandle, GW_OWNER) : nullptr;
            TCustomForm* main = Application ? Application->MainForm() : nullptr;
            if (usable(owner))
                back = owner;
            else if (main && main != this && main->HandleAllocated() && usable(main->Handle()))
                back = main->Handle();
        }
        if (back) SetActiveWindow(back);
        FormState.Exclude(fsModal);
        if (Application) Application->ModalFinished();
    };
    try {
        FModalResult = mrNone;
        Show();
        Perform(CM_ACTIVATE);
        do {
            Application->HandleMessage();
            if (Application->Terminated())
                FModalResult = mrCancel;
            else if (FModalResult != mrNone)
                CloseModal();
        } while (FModalResult == mrNone);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return FModalResult;
}

// ---- Hint window ----------------------------------------------------------------------------

VC_PUBLISH(THintWindow) {}

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
    SetVisible(false);
    SetColor(Application ? Application->HintColor : clSystemColor | COLOR_INFOBK);
    if (Screen) Font()->Assign(Screen->HintFont());
}

void THintWindow::CreateParams(TCreateParams& P) {
    TWinControl::CreateParams(P);
    P.Style = WS_POPUP | WS_BORDER;
    // The mouse passes through: a hint over a list's next row must not hide that row.
    P.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT;
    P.WndParent = nullptr;
}

TRect THintWindow::CalcHintRect(int MaxWidth, const std::string& AHint) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font()->GetHandle());
    TRect r(0, 0, MaxWidth, 0);
    DrawText(dc, AHint, &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteDC(dc);
    r.Right += 6;
    r.Bottom += 2;
    return r;
}

void THintWindow::ActivateHint(const TRect& Rect, const std::string& AHint) {
    SetCaption(AHint);
    TRect r = Rect;
    if (Screen) {
        TRect area = Screen->DesktopRect();
        if (r.Right > area.Right) r = TRect(area.Right - (r.Right - r.Left), r.Top, area.Right, r.Bottom);
        if (r.Bottom > area.Bottom) r = TRect(r.Left, area.Bottom - (r.Bottom - r.Top), r.Right, area.Bottom);
    }
    SetBoundsRect(r);
    HWND h = Handle();
    SetWindowPos(h, HWND_TOPMOST, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    Invalidate();
}

bool THintWindow::IsHintMsg(const MSG& Msg) {
    // Keys, clicks and commands end a hint; moving the mouse leaves it to the hint's rectangle.
    UINT m = Msg.message;
    return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || m == CM_ACTIVATE || m == CM_DEACTIVATE ||
           m == WM_COMMAND || (m > WM_MOUSEMOVE && m <= WM_MOUSELAST);
}

void THintWindow::Paint() {
    TRect r = ClientRect();
    Canvas()->Font()->Assign(Font());
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(r);
    r.Left += 2;
    r.Top += 1;
    Canvas()->Brush()->SetStyle(bsClear);
    DrawText(Canvas()->GetHandle(), Caption(), &r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}
