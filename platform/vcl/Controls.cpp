// The windowless control: bounds, alignment requests, anchors, state notifications, mouse
// handling, and the framework's drag and drop.
#include "vcl/Controls.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "rtl/Threads.h"
#include "vcl/ActnList.h"
#include "vcl/Application.h"
#include "vcl/Forms.h"

void ForgetDragControl(TControl* Control);

VC_DEFINE_ENUM(TAlign, "alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom")
VC_DEFINE_ENUM(TAnchorKind, "akLeft", "akTop", "akRight", "akBottom")
VC_DEFINE_ENUM(TMouseButton, "mbLeft", "mbRight", "mbMiddle")
VC_DEFINE_ENUM(TShiftStateFlag, "ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle", "ssDouble")
VC_DEFINE_ENUM(TDragMode, "dmManual", "dmAutomatic")
VC_DEFINE_ENUM(TDragKind, "dkDrag", "dkDock")
VC_DEFINE_ENUM(TAlignment, "taLeftJustify", "taRightJustify", "taCenter")
VC_DEFINE_ENUM(TVerticalAlignment, "taAlignTop", "taAlignBottom", "taVerticalCenter")
VC_DEFINE_ENUM(TTextLayout, "tlTop", "tlCenter", "tlBottom")
VC_DEFINE_ENUM(TBiDiMode, "bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign",
               "bdRightToLeftReadingOnly")
VC_DEFINE_ENUM(TFormBorderStyle, "bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow",
               "bsSizeToolWin")

namespace {
const TIdentMapEntry ColorIdents[] = {
    {clBlack, "clBlack"},
    {0x000080, "clMaroon"},
    {0x008000, "clGreen"},
    {0x008080, "clOlive"},
    {0x800000, "clNavy"},
    {0x800080, "clPurple"},
    {0x808000, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {0x00FFFF, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {0xFFFF00, "clAqua"},
    {clWhite, "clWhite"},
    {clSystemColor | COLOR_SCROLLBAR, "clScrollBar"},
    {clSystemColor | COLOR_BACKGROUND, "clBackground"},
    {clSystemColor | COLOR_ACTIVECAPTION, "clActiveCaption"},
    {clSystemColor | COLOR_INACTIVECAPTION, "clInactiveCaption"},
    {clSystemColor | COLOR_MENU, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clSystemColor | COLOR_MENUTEXT, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clSystemColor | COLOR_CAPTIONTEXT, "clCaptionText"},
    {clSystemColor | COLOR_ACTIVEBORDER, "clActiveBorder"},
    {clSystemColor | COLOR_INACTIVEBORDER, "clInactiveBorder"},
    {clSystemColor | COLOR_APPWORKSPACE, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clSystemColor | COLOR_INACTIVECAPTIONTEXT, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {clSystemColor | COLOR_3DDKSHADOW, "cl3DDkShadow"},
    {clSystemColor | COLOR_3DLIGHT, "cl3DLight"},
    {clSystemColor | COLOR_INFOTEXT, "clInfoText"},
    {clSystemColor | COLOR_INFOBK, "clInfoBk"},
    {clSystemColor | COLOR_HOTLIGHT, "clHotLight"},
    {clSystemColor | COLOR_GRADIENTACTIVECAPTION, "clGradientActiveCaption"},
    {clSystemColor | COLOR_GRADIENTINACTIVECAPTION, "clGradientInactiveCaption"},
    {clSystemColor | COLOR_MENUHILIGHT, "clMenuHighlight"},
    {clSystemColor | COLOR_MENUBAR, "clMenuBar"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
};
const TIdentMapEntry CursorIdents[] = {
    {crDefault, "crDefault"},     {crNone, "crNone"},           {crArrow, "crArrow"},
    {crCross, "crCross"},         {crIBeam, "crIBeam"},         {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"},   {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},     {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},       {crHSplit, "crHSplit"},       {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"},     {crNo, "crNo"},
    {crAppStart, "crAppStart"},   {crHelp, "crHelp"},           {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},     {crSize, "crSize"},
};

TControl* GCaptureControl = nullptr;
TControl* GHoverControl = nullptr;

} // namespace

bool TryStringToColor(std::string_view Text, TColor& Color) {
    std::string t = Trim(Text);
    return TypeIdentToInt(ColorTypeInfo(), t, Color) || TryStrToInt(t, Color);
}

const TTypeInfo* ColorTypeInfo() {
    static const TTypeInfo info = [] {
        TTypeInfo t = MakeIntegerType("TColor");
        return t;
    }();
    static const bool registered = [] {
        RegisterIntegerConsts(&info, ColorIdents, std::size(ColorIdents));
        return true;
    }();
    (void)registered;
    return &info;
}

const TTypeInfo* CursorTypeInfo() {
    static const TTypeInfo info = MakeIntegerType("TCursor");
    static const bool registered = [] {
        RegisterIntegerConsts(&info, CursorIdents, std::size(CursorIdents));
        return true;
    }();
    (void)registered;
    return &info;
}

TShiftState KeysToShiftState(Word Keys) {
    TShiftState s;
    if (Keys & MK_SHIFT) s.Include(ssShift);
    if (Keys & MK_CONTROL) s.Include(ssCtrl);
    if (Keys & MK_LBUTTON) s.Include(ssLeft);
    if (Keys & MK_RBUTTON) s.Include(ssRight);
    if (Keys & MK_MBUTTON) s.Include(ssMiddle);
    if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
    return s;
}

TShiftState KeyDataToShiftState(LPARAM KeyData) {
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
    if ((KeyData & 0x20000000) || GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
    return s;
}

TShiftState GetShiftState() {
    TShiftState s = KeyDataToShiftState(0);
    if (GetKeyState(VK_LBUTTON) < 0) s.Include(ssLeft);
    if (GetKeyState(VK_RBUTTON) < 0) s.Include(ssRight);
    if (GetKeyState(VK_MBUTTON) < 0) s.Include(ssMiddle);
    return s;
}

bool IsAccel(Word Key, const std::string& Caption) {
    for (size_t i = 0; i + 1 < Caption.size(); ++i) {
        if (Caption[i] != '&') continue;
        if (Caption[i + 1] == '&') {
            ++i;
            continue;
        }
        char c = Caption[i + 1];
        auto up = [](int ch) { return (ch >= 'a' && ch <= 'z') ? ch - 32 : ch; };
        return up(static_cast<unsigned char>(c)) == up(Key);
    }
    return false;
}

void HandleControlException(TObject* Sender) {
    std::exception_ptr e = std::current_exception();
    if (Application) {
        Application->HandleException(Sender, e);
        return;
    }
    TExceptionEvent& h = ApplicationHandleException();
    if (h) {
        h(Sender, e);
        return;
    }
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        std::fprintf(stderr, "%s\n", x.what());
    } catch (...) {
    }
}

// ---- Constraints and padding ----------------------------------------------------------------

VC_PUBLISH(TSizeConstraints) {
    P.Prop("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
    P.Prop("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
    P.Prop("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0);
    P.Prop("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}

void TSizeConstraints::SetMaxHeight(int v) {
    FMaxHeight = v;
    if (v > 0 && v < FMinHeight) FMinHeight = v;
    Change();
}
void TSizeConstraints::SetMaxWidth(int v) {
    FMaxWidth = v;
    if (v > 0 && v < FMinWidth) FMinWidth = v;
    Change();
}
void TSizeConstraints::SetMinHeight(int v) {
    FMinHeight = v;
    if (FMaxHeight > 0 && v > FMaxHeight) FMaxHeight = v;
    Change();
}
void TSizeConstraints::SetMinWidth(int v) {
    FMinWidth = v;
    if (FMaxWidth > 0 && v > FMaxWidth) FMaxWidth = v;
    Change();
}
void TSizeConstraints::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TSizeConstraints*>(Source)) {
        FMaxHeight = s->FMaxHeight;
        FMaxWidth = s->FMaxWidth;
        FMinHeight = s->FMinHeight;
        FMinWidth = s->FMinWidth;
        Change();
        return;
    }
    TPersistent::Assign(Source);
}
void TSizeConstraints::Change() {
    if (FControl)
        FControl->SetBounds(FControl->Left(), FControl->Top(), FControl->Width(), FControl->Height());
    if (OnChange) OnChange(this);
}

VC_PUBLISH(TPadding) {
    P.Prop("Left", &TPadding::Left, &TPadding::SetLeft).Default(0);
    P.Prop("Top", &TPadding::Top, &TPadding::SetTop).Default(0);
    P.Prop("Right", &TPadding::Right, &TPadding::SetRight).Default(0);
    P.Prop("Bottom", &TPadding::Bottom, &TPadding::SetBottom).Default(0);
}

void TPadding::Set(int& Field, int Value) {
    if (Field == Value) return;
    Field = Value;
    Changed();
}

void TPadding::Changed() {
    if (FControl) FControl->Realign();
    if (OnChange) OnChange(this);
}

void TPadding::Assign(TPersistent* Source) {
    auto* p = dynamic_cast<TPadding*>(Source);
    if (!p) return TPersistent::Assign(Source);
    if (FLeft == p->FLeft && FTop == p->FTop && FRight == p->FRight && FBottom == p->FBottom) return;
    FLeft = p->FLeft;
    FTop = p->FTop;
    FRight = p->FRight;
    FBottom = p->FBottom;
    Changed();
}

// ---- TControl -------------------------------------------------------------------------------

VC_PUBLISH(TControl) {
    P.Prop("Left", &TControl::Left, &TControl::SetLeft).Default(0);
    P.Prop("Top", &TControl::Top, &TControl::SetTop).Default(0);
    P.Prop("Width", &TControl::Width, &TControl::SetWidth).Default(0);
    P.Prop("Height", &TControl::Height, &TControl::SetHeight).Default(0);
    P.Prop("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    P.Prop("Anchors", &TControl::Anchors, &TControl::SetAnchors).Default(TAnchors{akLeft, akTop}.Bits());
    P.Prop("Constraints", &TControl::GetConstraints);
    P.Prop("AutoSize", &TControl::AutoSize, &TControl::SetAutoSize).Default(0);
    P.Prop("Visible", &TControl::Visible, &TControl::SetVisible).Default(1);
    P.Prop("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(1);
    P.Prop("Color", &TControl::Color, &TControl::SetColor).Type(ColorTypeInfo()).Stored(false);
    P.Prop("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(1);
    P.Prop("Font", &TControl::GetFont);
    P.Prop("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(1);
    P.Prop("Caption", &TControl::GetText, &TControl::SetText);
    P.Prop("Hint", &TControl::Hint, &TControl::SetHint);
    P.Prop("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Default(0);
    P.Prop("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(1);
    P.Prop("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
    P.Prop("Action", &TControl::Action, &TControl::SetAction);
    P.Prop("Cursor", &TControl::Cursor, &TControl::SetCursor).Type(CursorTypeInfo()).Default(crDefault);
    P.Prop("DragMode", &TControl::DragMode, &TControl::DragMode).Default(dmManual);
    P.Prop("DragCursor", &TControl::DragCursor, &TControl::DragCursor).Type(CursorTypeInfo()).Default(crDrag);
    P.Prop("DragKind", &TControl::DragKind, &TControl::DragKind).Default(dkDrag);
    P.Prop("BiDiMode", &TControl::BiDiMode, &TControl::BiDiMode).Default(bdLeftToRight);
    P.Prop("ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::ParentBiDiMode).Default(1);
    P.Prop("OnStartDrag", &TControl::OnStartDrag, &TControl::OnStartDrag);
    P.Prop("OnClick", &TControl::OnClick, &TControl::OnClick);
    P.Prop("OnDblClick", &TControl::OnDblClick, &TControl::OnDblClick);
    P.Prop("OnResize", &TControl::OnResize, &TControl::OnResize);
    P.Prop("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
    P.Prop("OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
    P.Prop("OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
    P.Prop("OnMouseEnter", &TControl::OnMouseEnter, &TControl::OnMouseEnter);
    P.Prop("OnMouseLeave", &TControl::OnMouseLeave, &TControl::OnMouseLeave);
    P.Prop("OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver);
    P.Prop("OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop);
    P.Prop("OnEndDrag", &TControl::OnEndDrag, &TControl::OnEndDrag);
    P.Prop("OnContextPopup", &TControl::OnContextPopup, &TControl::OnContextPopup);
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
    WindowProc = MakeEvent<&TControl::WndProc>(this);
    ControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    FFont.OnChange = MakeEvent<&TControl::FontChanged>(this);
}

TControl::~TControl() {
    // What the framework keeps of this control (capture, the control under the mouse, a drag,
    // the hint's control) is forgotten here: a timer or a mouse message that comes after the
    // control's window went would otherwise reach freed memory.
    if (GCaptureControl == this) GCaptureControl = nullptr;
    if (GHoverControl == this) GHoverControl = nullptr;
    ForgetDragControl(this);
    if (Application) Application->ControlDestroyed(this);
    if (FParent) FParent->RemoveControl(this);
}

void TControl::WndProc(TMessage& M) {
    switch (M.Msg) {
    case WM_LBUTTONDOWN:
        HandleMouseDown(M, mbLeft, {});
        return;
    case WM_LBUTTONDBLCLK:
        HandleMouseDown(M, mbLeft, {ssDouble});
        return;
    case WM_RBUTTONDOWN:
        HandleMouseDown(M, mbRight, {});
        return;
    case WM_RBUTTONDBLCLK:
        HandleMouseDown(M, mbRight, {ssDouble});
        return;
    case WM_MBUTTONDOWN:
        HandleMouseDown(M, mbMiddle, {});
        return;
    case WM_MBUTTONDBLCLK:
        HandleMouseDown(M, mbMiddle, {ssDouble});
        return;
    case WM_LBUTTONUP:
        HandleMouseUp(M, mbLeft);
        return;
    case WM_RBUTTONUP:
        HandleMouseUp(M, mbRight);
        return;
    case WM_MBUTTONUP:
        HandleMouseUp(M, mbMiddle);
        return;
    case WM_MOUSEMOVE:
        if (!ControlStyle.Contains(csNoStdEvents))
            MouseMove(KeysToShiftState(static_cast<Word>(M.WParam)), GET_X_LPARAM(M.LParam),
                      GET_Y_LPARAM(M.LParam));
        return;
    case WM_CONTEXTMENU: {
        TPoint pos(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
        bool handled = false;
        DoContextPopup(pos, handled);
        if (handled) return;
        break;
    }
    case WM_CANCELMODE:
        if (MouseCapture()) SetMouseCapture(false);
        ControlState.Exclude(csLButtonDown);
        return;
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
        Invalidate();
        return;
    case CM_VISIBLECHANGED:
        // Shown or hidden, the control's area of its parent is drawn again: a hidden control
        // leaves no picture of itself behind.
        InvalidateControl(true, FVisible && ControlStyle.Contains(csOpaque));
        return;
    case CM_PARENTCOLORCHANGED:
        if (FParentColor && FParent) {
            SetColor(FParent->Color());
            FParentColor = true;
        }
        return;
    case CM_PARENTFONTCHANGED:
        if (FParentFont && FParent) {
            FFont.Assign(FParent->Font());
            FParentFont = true;
        }
        return;
    case CM_PARENTSHOWHINTCHANGED:
        if (FParentShowHint && FParent) {
            FShowHint = FParent->ShowHint();
            FParentShowHint = true;
        }
        return;
    case CM_MOUSEENTER:
        if (FParent) FParent->Perform(CM_MOUSEENTER, 0, M.LParam ? M.LParam : reinterpret_cast<LPARAM>(this));
        if (M.LParam == 0 && OnMouseEnter) OnMouseEnter(this);
        return;
    case CM_MOUSELEAVE:
        if (FParent) FParent->Perform(CM_MOUSELEAVE, 0, M.LParam ? M.LParam : reinterpret_cast<LPARAM>(this));
        if (M.LParam == 0 && OnMouseLeave) OnMouseLeave(this);
        return;
    case CM_HITTEST:
        M.Result = HTCLIENT;
        return;
    case CM_DRAG: {
        auto* rec = reinterpret_cast<TDragRec*>(M.LParam);
        TPoint p = ScreenToClient(rec->Pos);
        switch (M.WParam) {
        case dmDragEnter:
        case dmDragLeave:
        case dmDragMove: {
            bool accept = true;
            TDragState st = M.WParam == dmDragEnter   ? dsDragEnter
                            : M.WParam == dmDragLeave ? dsDragLeave
                                                      : dsDragMove;
            DragOver(rec->Source, p.X, p.Y, st, accept);
            M.Result = accept ? 1 : 0;
            return;
        }
        case dmDragDrop:
            DragDrop(rec->Source, p.X, p.Y);
            return;
        case dmFindTarget:
            M.Result = reinterpret_cast<LRESULT>(this);
            return;
        default:
            return;
        }
    }
    default:
        break;
    }
    DefaultHandler(M);
}

void TControl::DefaultHandler(TMessage& M) {
    switch (M.Msg) {
    case WM_GETTEXT: {
        std::string t = GetText();
        auto* buf = reinterpret_cast<char*>(M.LParam);
        size_t n = std::min<size_t>(t.size(), M.WParam ? M.WParam - 1 : 0);
        if (buf && M.WParam) {
            t.copy(buf, n);
            buf[n] = 0;
        }
        M.Result = static_cast<LRESULT>(n);
        return;
    }
    case WM_GETTEXTLENGTH:
        M.Result = static_cast<LRESULT>(GetText().size());
        return;
    case WM_SETTEXT:
        FText = M.LParam ? reinterpret_cast<const char*>(M.LParam) : "";
        Perform(CM_TEXTCHANGED);
        M.Result = 1;
        return;
    default:
        break;
    }
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    TMessage m{Msg, WParam, LParam, 0};
    WindowProc(m);
    return m.Result;
}

void TControl::HandleMouseDown(TMessage& M, TMouseButton Button, TShiftState Extra) {
    // What another control keeps open (a combo's list) closes at a press here.
    if (Button == mbLeft) SendCancelMode(this);
    if (ControlStyle.Contains(csCaptureMouse) && Button == mbLeft) SetMouseCapture(true);
    // The second press of a double click is no click: its release must not click again.
    if (Button == mbLeft && ControlStyle.Contains(csClickEvents) && !Extra.Contains(ssDouble))
        ControlState.Include(csClicked);
    if (Button == mbLeft) ControlState.Include(csLButtonDown);
    if (Extra.Contains(ssDouble) && ControlStyle.Contains(csDoubleClicks) && Button == mbLeft) DblClick();
    int x = GET_X_LPARAM(M.LParam), y = GET_Y_LPARAM(M.LParam);
    if (Button == mbLeft && DragMode == dmAutomatic && !Extra.Contains(ssDouble)) {
        BeginDrag(false);
        return;
    }
    if (!ControlStyle.Contains(csNoStdEvents))
        MouseDown(Button, KeysToShiftState(static_cast<Word>(M.WParam)) + Extra, x, y);
}

void TControl::HandleMouseUp(TMessage& M, TMouseButton Button) {
    int x = GET_X_LPARAM(M.LParam), y = GET_Y_LPARAM(M.LParam);
    if (Button == mbLeft) {
        if (MouseCapture()) SetMouseCapture(false);
        bool clicked = ControlState.Contains(csClicked);
        ControlState.Exclude(csClicked);
        ControlState.Exclude(csLButtonDown);
        TRect cr = ClientRect();
        if (clicked && x >= 0 && y >= 0 && x < cr.Right && y < cr.Bottom) Click();
    }
    if (!ControlStyle.Contains(csNoStdEvents))
        MouseUp(Button, KeysToShiftState(static_cast<Word>(M.WParam)), x, y);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}
void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}
void TControl::Click() {
    if (OnClick && FActionLink && FActionLink->Action() && !(OnClick == FActionLink->Action()->OnExecute()))
        OnClick(this);
    else if (FActionLink && FActionLink->Action())
        FActionLink->Execute(this);
    else if (OnClick)
        OnClick(this);
}

namespace {
// Hands an action's changes to the control.
class TControlActionLink : public TBasicActionLink {
public:
    explicit TControlActionLink(TControl* Client) : TBasicActionLink(Client), FControl(Client) {}
    void SetCaption(const std::string& v) override { FControl->SetCaption(v); }
    void SetEnabled(bool v) override { FControl->SetEnabled(v); }
    void SetHint(const std::string& v) override { FControl->SetHint(v); }
    void SetVisible(bool v) override { FControl->SetVisible(v); }
    void SetOnExecute(const TNotifyEvent& v) override { FControl->OnClick = v; }

private:
    TControl* FControl;
};
} // namespace

TBasicAction* TControl::Action() const {
    return FActionLink ? FActionLink->Action() : nullptr;
}

void TControl::SetAction(TBasicAction* v) {
    if (!v) {
        FActionLink.reset();
        return;
    }
    if (!FActionLink) FActionLink = std::make_unique<TControlActionLink>(this);
    FActionLink->SetAction(v);
    FActionLink->OnChange = MakeEvent<&TControl::DoActionChange>(this);
    ActionChange(v, ComponentState().Contains(csLoading));
    v->FreeNotification(this);
}

void TControl::DoActionChange(TObject* Sender) {
    ActionChange(Sender, false);
}

void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
    auto* a = dynamic_cast<TCustomAction*>(Sender);
    if (!a) return;
    if (!CheckDefaults || GetText().empty()) SetCaption(a->Caption());
    if (!CheckDefaults || Enabled()) SetEnabled(a->Enabled());
    if (!CheckDefaults || FHint.empty()) SetHint(a->Hint());
    if (!CheckDefaults || Visible()) SetVisible(a->Visible());
    if (!CheckDefaults || !OnClick) OnClick = a->OnExecute();
}
bool TControl::KeyboardFocused() const {
    TCustomForm* f = GetParentForm();
    return f && f->FocusedGraphic() == this && f->HandleAllocated() && GetFocus() == f->Handle();
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}
void TControl::Resize() {
    if (OnResize) OnResize(this);
}

void TControl::DoContextPopup(const TPoint& MousePos, bool& Handled) {
    if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
}

void TControl::SetParent(TWinControl* AParent) {
    if (FParent == AParent) return;
    if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    if (FParent) FParent->RemoveControl(this);
    if (AParent) {
        AParent->InsertControl(this);
        if (FParentColor) Perform(CM_PARENTCOLORCHANGED);
        if (FParentFont) Perform(CM_PARENTFONTCHANGED);
        if (FParentShowHint) Perform(CM_PARENTSHOWHINTCHANGED);
        UpdateAnchorRules();
    }
}

bool TControl::CanResize(int&, int&) {
    return true;
}
bool TControl::CanAutoSize(int&, int&) {
    return false;
}

void TControl::ConstrainSize(int& W, int& H) {
    if (FConstraints.MinWidth() > 0 && W < FConstraints.MinWidth()) W = FConstraints.MinWidth();
    if (FConstraints.MaxWidth() > 0 && W > FConstraints.MaxWidth()) W = FConstraints.MaxWidth();
    if (FConstraints.MinHeight() > 0 && H < FConstraints.MinHeight()) H = FConstraints.MinHeight();
    if (FConstraints.MaxHeight() > 0 && H > FConstraints.MaxHeight()) H = FConstraints.MaxHeight();
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    ConstrainSize(AWidth, AHeight);
    if (FAutoSize) CanAutoSize(AWidth, AHeight);
    if (!CanResize(AWidth, AHeight)) {
        AWidth = FWidth;
        AHeight = FHeight;
    }
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    bool sized = AWidth != FWidth || AHeight != FHeight;
    InvalidateControl(FVisible, false);
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    InvalidateControl(FVisible, false);
    UpdateAnchorRules();
    RequestAlign();
    if (sized) Resize();
    if (FParent && FParent->AutoSize() && FAlign == alNone) FParent->AdjustSize();
}

TRect TControl::ClientRect() {
    return TRect(0, 0, FWidth, FHeight);
}

void TControl::SetClientSize(int W, int H) {
    TRect r = ClientRect();
    SetBounds(FLeft, FTop, FWidth - r.Right + W, FHeight - r.Bottom + H);
}

TPoint TControl::ClientOrigin() {
    if (!FParent) return TPoint(FLeft, FTop);
    TPoint p = FParent->ClientOrigin();
    return TPoint(p.X + FLeft, p.Y + FTop);
}

TPoint TControl::ClientToScreen(const TPoint& P) {
    TPoint o = ClientOrigin();
    return TPoint(P.X + o.X, P.Y + o.Y);
}

TPoint TControl::ScreenToClient(const TPoint& P) {
    TPoint o = ClientOrigin();
    return TPoint(P.X - o.X, P.Y - o.Y);
}

void TControl::SetAlign(TAlign v) {
    if (FAlign == v) return;
    TAlign old = FAlign;
    FAlign = v;
    FAnchors = v == alNone || v == alCustom ? TAnchors{akLeft, akTop}
               : v == alTop                 ? TAnchors{akLeft, akTop, akRight}
               : v == alBottom              ? TAnchors{akLeft, akRight, akBottom}
               : v == alLeft                ? TAnchors{akLeft, akTop, akBottom}
               : v == alRight               ? TAnchors{akRight, akTop, akBottom}
                                            : TAnchors{akLeft, akTop, akRight, akBottom};
    if (old != alNone || v != alNone) RequestAlign();
}

void TControl::SetAnchors(TAnchors v) {
    FAnchors = v;
    UpdateAnchorRules();
}

void TControl::UpdateAnchorRules() {
    if (!FParent || ComponentState().Contains(csLoading)) return;
    TRect pr = FParent->ClientRect();
    FAnchorRules = TRect(FLeft, FTop, pr.Right - (FLeft + FWidth), pr.Bottom - (FTop + FHeight));
    FAnchorRulesSet = true;
}

void TControl::AnchorTo(int ParentWidth, int ParentHeight) {
    if (!FAnchorRulesSet) return;
    int l = FLeft, t = FTop, w = FWidth, h = FHeight;
    if (FAnchors.Contains(akRight)) {
        if (FAnchors.Contains(akLeft))
            w = ParentWidth - FAnchorRules.Right - l;
        else
            l = ParentWidth - FAnchorRules.Right - w;
    }
    if (FAnchors.Contains(akBottom)) {
        if (FAnchors.Contains(akTop))
            h = ParentHeight - FAnchorRules.Bottom - t;
        else
            t = ParentHeight - FAnchorRules.Bottom - h;
    }
    TRect keep = FAnchorRules;
    SetBounds(l, t, std::max(w, 0), std::max(h, 0));
    FAnchorRules = keep; // the distances stay those the control was placed with
}

void TControl::SetAutoSize(bool v) {
    if (FAutoSize == v) return;
    FAutoSize = v;
    if (v) AdjustSize();
}

void TControl::AdjustSize() {
    if (!ComponentState().Contains(csLoading)) SetBounds(FLeft, FTop, FWidth, FHeight);
}

void TControl::RequestAlign() {
    if (FParent) FParent->AlignControl(this);
}

void TControl::BringToFront() {
    if (FParent) FParent->SetZOrder(this, true);
}
void TControl::SendToBack() {
    if (FParent) FParent->SetZOrder(this, false);
}

void TControl::SetVisible(bool v) {
    if (FVisible == v) return;
    VisibleChanging();
    FVisible = v;
    Perform(CM_VISIBLECHANGED, v ? 1 : 0);
    RequestAlign();
}

bool TControl::Showing() const {
    if (!FVisible) return false;
    if (auto* w = dynamic_cast<const TWinControl*>(this); w && w->HandleAllocated())
        return IsWindowVisible(w->FHandle);
    if (!FParent) return false;
    return FParent && FParent->Showing();
}

void TControl::SetEnabled(bool v) {
    if (FEnabled == v) return;
    FEnabled = v;
    Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor v) {
    if (FColor == v && !FParentColor) return;
    FColor = v;
    FParentColor = false;
    Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool v) {
    if (FParentColor == v) return;
    FParentColor = v;
    if (v) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::FontChanged(TObject*) {
    FParentFont = false;
    Perform(CM_FONTCHANGED);
}

void TControl::SetParentFont(bool v) {
    if (FParentFont == v) return;
    FParentFont = v;
    if (v) Perform(CM_PARENTFONTCHANGED);
}

void TControl::SetText(const std::string& v) {
    if (v == GetText()) return;
    TMessage m{WM_SETTEXT, 0, reinterpret_cast<LPARAM>(v.c_str()), 0};
    WindowProc(m);
}

void TControl::SetShowHint(bool v) {
    FShowHint = v;
    FParentShowHint = false;
    Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool v) {
    if (FParentShowHint == v) return;
    FParentShowHint = v;
    if (v) Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::SetPopupMenu(TComponent* v) {
    if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = v;
    if (v) v->FreeNotification(this);
}

void TControl::SetCursor(TCursor v) {
    if (FCursor == v) return;
    FCursor = v;
    Perform(CM_CURSORCHANGED);
}

bool TControl::MouseCapture() const {
    return GetCaptureControl() == this;
}

void TControl::SetMouseCapture(bool v) {
    if (MouseCapture() == v) return;
    SetCaptureControl(v ? this : nullptr);
}

TCustomForm* TControl::GetParentForm() const {
    const TControl* c = this;
    while (c->FParent)
        c = c->FParent;
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

void TControl::InvalidateControl(bool IsVisible, bool) {
    if (!IsVisible || !FParent || !FParent->HandleAllocated()) return;
    TRect r = BoundsRect();
    InvalidateRect(FParent->Handle(), &r, !ControlStyle.Contains(csOpaque));
}

void TControl::Invalidate() {
    InvalidateControl(FVisible, ControlStyle.Contains(csOpaque));
}

void TControl::Repaint() {
    if (!FVisible || !FParent || !FParent->HandleAllocated()) return;
    Invalidate();
    FParent->Update();
}

void TControl::Update() {
    if (FParent) FParent->Update();
}

void TControl::Changed() {
    Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this));
}

void TControl::SendCancelMode(TControl* Sender) {
    if (TCustomForm* f = GetParentForm()) f->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Sender));
}

TComponent* TControl::GetParentComponent() const {
    return FParent;
}

void TControl::SetParentComponent(TComponent* Value) {
    if (auto* w = dynamic_cast<TWinControl*>(Value)) SetParent(w);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
    if (Operation == opRemove && FActionLink && AComponent == FActionLink->Action()) FActionLink.reset();
}

void TControl::ReadState(TReader* Reader) {
    ControlState.Include(csReadingState);
    if (auto* p = dynamic_cast<TWinControl*>(Reader->Parent()); p && p != this) SetParent(p);
    try {
        TComponent::ReadState(Reader);
    } catch (...) {
        ControlState.Exclude(csReadingState);
        throw;
    }
    ControlState.Exclude(csReadingState);
}

void TControl::Loaded() {
    TComponent::Loaded();
    if (FParent) {
        if (FParentColor) Perform(CM_PARENTCOLORCHANGED);
        if (FParentFont) Perform(CM_PARENTFONTCHANGED);
    }
    UpdateAnchorRules();
    RequestAlign();
}

void TControl::ChangeScale(int M, int D) {
    if (M == D) return;
    SetBounds(MulDiv(FLeft, M, D), MulDiv(FTop, M, D), MulDiv(FWidth, M, D), MulDiv(FHeight, M, D));
    if (!FParentFont) {
        FFont.SetHeight(MulDiv(FFont.Height(), M, D));
        FParentFont = false;
    }
}

TControlCanvas* TControl::ControlCanvas() {
    return nullptr;
}

// ---- Capture and hover ----------------------------------------------------------------------

TControl* GetCaptureControl() {
    HWND cap = GetCapture();
    if (!cap) GCaptureControl = nullptr;
    if (GCaptureControl) return GCaptureControl;
    return cap ? FindControl(cap) : nullptr;
}

void SetCaptureControl(TControl* Control) {
    GCaptureControl = nullptr;
    if (!Control) {
        ReleaseCapture();
        return;
    }
    if (auto* w = dynamic_cast<TWinControl*>(Control)) {
        SetCapture(w->Handle());
        return;
    }
    if (Control->Parent()) {
        SetCapture(Control->Parent()->Handle());
        GCaptureControl = Control;
    }
}

// Internal: updates the control under the mouse (enter and leave notifications).
void SetHoverControl(TControl* Control) {
    if (GHoverControl == Control) return;
    TControl* old = GHoverControl;
    GHoverControl = Control;
    if (old) old->Perform(CM_MOUSELEAVE);
    if (Control && GHoverControl == Control) Control->Perform(CM_MOUSEENTER);
}
TControl* HoverControl() {
    return GHoverControl;
}

// ---- Graphic controls -----------------------------------------------------------------------

VC_PUBLISH(TGraphicControl) {}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}

void TGraphicControl::WndProc(TMessage& M) {
    if (M.Msg == WM_PAINT && M.WParam) {
        TCanvasOnDC on(FCanvas, reinterpret_cast<HDC>(M.WParam));
        Paint();
        return;
    }
    TControl::WndProc(M);
}
