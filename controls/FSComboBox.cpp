#include "controls/FSComboBox.h"

#include <algorithm>

#include "controls/SkinLookup.h"
#include "skin/CommonFuncs.h"
#include "skin/NCScrollBar.h"
#include "skin/SkinAnimator.h"
#include "skin/SkinEngine.h"
#include "skin/SkinItem.h"
#include "vcl/Forms.h"
#include "vcl/StdWindows.h"

VC_PUBLISH(TFSCustomComboBox) {}

VC_PUBLISH(TFSComboBox) {
    PublishWindowedLook(P);
    P.Prop("SkinName", &TFSComboBox::SkinName, &TFSComboBox::SetSkinName)
        .Stored(&TFSComboBox::SkinNameStored);
    P.Prop("Transparent", &TFSComboBox::Transparent, &TFSComboBox::SetTransparent).Default(0);
    P.Prop("BorderStyle", &TFSComboBox::BorderStyle, &TFSComboBox::SetBorderStyle).Default(bsSingle);
    P.Prop("EnableResizing", &TFSComboBox::EnableResizing, &TFSComboBox::SetEnableResizing).Default(0);
    P.Prop("NoIntegralHeight", &TFSComboBox::NoIntegralHeight, &TFSComboBox::SetNoIntegralHeight).Default(1);
    P.Prop("AutoCloseUp", &TFSComboBox::AutoCloseUp, &TFSComboBox::AutoCloseUp).Default(0);
    P.Prop("ReadOnly", &TFSComboBox::ReadOnly, &TFSComboBox::SetReadOnly).Default(0);
    P.Prop("Ctl3D", &TFSComboBox::Ctl3D, &TFSComboBox::SetCtl3D).Stored(&TFSComboBox::Ctl3DStored);
    P.Prop("ParentCtl3D", &TFSComboBox::ParentCtl3D, &TFSComboBox::SetParentCtl3D).Default(1);
}

TFSCustomComboBox::TFSCustomComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
    FListScrollBar = std::make_unique<TNCScrollBar>(this, SkinEngine);
    ResolveSkin();
}

TFSCustomComboBox::~TFSCustomComboBox() {
    FAnimator.reset();
    FListScrollBar.reset();
}

void TFSCustomComboBox::SetEnableResizing(bool Value) {
    if (Value == FEnableResizing) return;
    FEnableResizing = Value;
    FListScrollBar->SetAddSizeGrid(Value);
    if (HandleAllocated()) RecreateWnd();
}

void TFSCustomComboBox::SetNoIntegralHeight(bool Value) {
    if (Value == FNoIntegralHeight) return;
    FNoIntegralHeight = Value;
    if (HandleAllocated()) RecreateWnd();
}

void TFSCustomComboBox::SetReadOnly(bool Value) {
    FReadOnly = Value;
    if (HandleAllocated() && EditHandle()) SendMessage(EditHandle(), EM_SETREADONLY, Value, 0);
}

void TFSCustomComboBox::CreateParams(TCreateParams& Params) {
    TCustomComboBox::CreateParams(Params);
    if (FNoIntegralHeight) Params.Style |= CBS_NOINTEGRALHEIGHT;
    if (FEnableResizing) Params.Style |= CBS_NOINTEGRALHEIGHT | CBS_DISABLENOSCROLL;
    Params.WindowClassStyle |= CS_PARENTDC;
}

void TFSCustomComboBox::CreateWnd() {
    TCustomComboBox::CreateWnd();
    if (EditHandle()) SendMessage(EditHandle(), EM_SETREADONLY, FReadOnly, 0);
    // The drop-down list draws its scroll bars from the skin.
    if (ListHandle() && Style() != csSimple) {
        FListScrollBar->SetAddSizeGrid(FEnableResizing);
        FListScrollBar->AttachWindow(ListHandle(), TTrackThumb::Yes);
    }
}

void TFSCustomComboBox::SetSkinName(const TSkinName& Value) {
    if (Value == FItemName) return;
    int part = 0;
    ParseSkinName(Value, FItemName, part);
    ResolveSkin();
}

void TFSCustomComboBox::ResolveSkin() {
    FItem = FindControlSkinItem(this, FItemName);
    TSkinItemPart* part = FItem ? FItem->FindPartById(0) : nullptr;
    FFramePart = false;
    if (part && FItem->GetPartCount() >= 3 && part->GetStateCount() > 2 && SameText(part->FName, "Button")) {
        part = FItem->FindPartById(2);
        FFramePart = part && (part->GetStateCount() < 3 || SameText(part->FName, "Frame"));
    }
    if (part) {
        SetTransparent(part->IsTransparent());
        part->ApplyToControl(this);
        if (FTransparent) DoubleBuffered = true;
    }
    // The skinned face replaces the window's own painting.
    if (FItem)
        ControlState.Include(csCustomPaint);
    else
        ControlState.Exclude(csCustomPaint);
    Invalidate();
}

// The plain face is drawn flat either way; the window is made again as for a new frame style.
void TFSCustomComboBox::SetCtl3D(bool Value) {
    FParentCtl3D = false;
    if (Value == FCtl3D) return;
    FCtl3D = Value;
    if (HandleAllocated()) RecreateWnd();
}

void TFSCustomComboBox::SetParentCtl3D(bool Value) {
    FParentCtl3D = Value;
}

void TFSCustomComboBox::SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    SetSeeThroughStyle(this, Value);
    if (Value && FItem) DoubleBuffered = true;
    Invalidate();
}

void TFSCustomComboBox::SetBorderStyle(TBorderStyle Value) {
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    if (HandleAllocated()) RecreateWnd();
}

bool TFSCustomComboBox::ListStyle() const {
    return Style() == csDropDownList || Style() == csOwnerDrawFixed || Style() == csOwnerDrawVariable;
}

TSkinItemState* TFSCustomComboBox::FaceState() {
    return FItem ? FItem->GetPartStateFor(FacePartId(), Enabled(), FHot, DroppedDown()) : nullptr;
}

TSkinItemState* TFSCustomComboBox::ButtonState() {
    return FItem ? FItem->GetPartStateFor(ButtonPartId(), Enabled(), FHot, DroppedDown()) : nullptr;
}

TRect TFSCustomComboBox::ButtonRect() {
    TRect c = ClientRect();
    int edge = GetSystemMetrics(SM_CXEDGE);
    int w = GetSystemMetrics(SM_CXVSCROLL);
    return TRect(c.Right - w - edge, c.Top + edge, c.Right - edge, c.Bottom - edge);
}

TRect TFSCustomComboBox::SelectionRect() {
    TRect c = ClientRect();
    return TRect(c.Left + GetSystemMetrics(SM_CXEDGE), c.Top + GetSystemMetrics(SM_CYEDGE),
                 c.Right - GetSystemMetrics(SM_CXEDGE) - GetSystemMetrics(SM_CXVSCROLL),
                 c.Bottom - GetSystemMetrics(SM_CYEDGE));
}

void TFSCustomComboBox::SetHot(bool Value) {
    if (Value == FHot) return;
    FHot = Value;
    if (!HandleAllocated()) return;
    if (Style() == csDropDown) {
        TRect b = ButtonRect();
        InvalidateRect(Handle(), &b, FALSE);
    } else {
        RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
    }
}

void TFSCustomComboBox::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomComboBox::MouseMove(Shift, X, Y);
    SetHot(ButtonRect().Contains(TPoint(X, Y)));
}

bool TFSCustomComboBox::SelectItemByText(const std::string& Text) {
    if (Text.empty()) {
        SetItemIndex(-1);
        Change();
        return false;
    }
    LRESULT found =
        SendMessage(Handle(), CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(Text.c_str()));
    if (found < 0) return false;
    int index = static_cast<int>(found);
    bool changed = index != ItemIndex();
    if (AutoCloseUp && Items()->IndexOf(Text) == index) SetDroppedDown(false);
    SendMessage(Handle(), CB_SETCURSEL, index, 0);
    if (!ListStyle() && EditHandle()) {
        std::u16string typed = Utf8ToUtf16(Text);
        std::string full = Items()->Strings(index);
        std::string shown =
            Text + Utf16ToUtf8(Utf8ToUtf16(full).substr(std::min(typed.size(), Utf8ToUtf16(full).size())));
        SetWindowText(EditHandle(), shown.c_str());
        SendMessage(EditHandle(), EM_SETSEL, typed.size(), static_cast<LPARAM>(Utf8ToUtf16(shown).size()));
    } else {
        SetItemIndex(index);
        FFilter = Text;
    }
    if (changed) {
        Click();
        Select();
    }
    return true;
}

void TFSCustomComboBox::KeyPress(char32_t& Key) {
    // The type-ahead below replaces the framework's own.
    TCustomCombo::KeyPress(Key);
    if (!AutoComplete || Key == 0 || !HandleAllocated()) return;
    if (ListStyle()) {
        DWORD now = GetTickCount();
        if (now - FLastKeyTime >= AutoCompleteDelay) FFilter.clear();
        FLastKeyTime = now;
    } else {
        FFilter = GetText();
    }
    if (Key == 27) return;
    if (Key == '\t') {
        if (AutoDropDown && DroppedDown()) SetDroppedDown(false);
        return;
    }
    // Ctrl+A, the clipboard keys and Return are the edit's, not text to complete.
    if (Key < ' ' && Key != '\b') return;
    DWORD selStart = 0, selEnd = 0;
    if (EditHandle())
        SendMessage(EditHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
                    reinterpret_cast<LPARAM>(&selEnd));
    bool editSelection = EditHandle() && selEnd > selStart;
    if (Key == '\b') {
        std::u16string text = Utf8ToUtf16(GetText());
        if (editSelection) {
            text.erase(selStart, selEnd - selStart);
            // Clearing the current item empties the edit, so it goes first.
            SendMessage(Handle(), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
            SetWindowText(EditHandle(), Utf16ToUtf8(text).c_str());
            SendMessage(EditHandle(), EM_SETSEL, selStart, selStart);
        } else if (!ListStyle() && !text.empty() && selStart > 0) {
            text.erase(selStart - 1, 1);
            SendMessage(Handle(), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
            SetWindowText(EditHandle(), Utf16ToUtf8(text).c_str());
            SendMessage(EditHandle(), EM_SETSEL, selStart - 1, selStart - 1);
            FFilter = Utf16ToUtf8(text);
        } else if (!FFilter.empty()) {
            std::u16string f = Utf8ToUtf16(FFilter);
            f.pop_back();
            FFilter = Utf16ToUtf8(f);
        }
        Key = 0;
        Change();
        return;
    }
    if (AutoDropDown && !DroppedDown()) SetDroppedDown(true);
    std::string candidate =
        (editSelection ? Utf16ToUtf8(Utf8ToUtf16(FFilter).substr(0, selStart)) : FFilter) + CharText(Key);
    if (SelectItemByText(candidate)) Key = 0;
}

void TFSCustomComboBox::PaintWindow(HDC DC) {
    if (!FItem) {
        TCustomComboBox::PaintWindow(DC);
        return;
    }
    FSkinCanvas.SetHandle(DC);
    PaintSkin();
    FSkinCanvas.SetHandle(nullptr);
}

void TFSCustomComboBox::PaintSkin() {
    TCanvas* c = &FSkinCanvas;
    TRect client = ClientRect();
    // Each step of a fade repaints the combo, so that a fade ends on the new look.
    if (!FAnimator) FAnimator = std::make_unique<TControlSkinFadeAnimator>(this, TAnimatorActive::Yes);
    FAnimator->UpdateState(Enabled(), FHot, DroppedDown(), Focused());
    if (!FAnimator->BeginPaint(c, client)) return;
    if (TSkinItemState* face = FaceState()) {
        face->Draw(c, client);
    } else {
        c->Brush()->SetColor(Color());
        c->Pen()->SetColor(FBorderStyle == bsSingle ? FFrameColor : Color());
        c->Rectangle(client.Left, client.Top, client.Right, client.Bottom);
    }
    TRect button = ButtonRect();
    if (Style() != csSimple && button.Width() > 0) {
        if (TSkinItemState* b = ButtonState()) b->Draw(c, button);
        TSkinItemState* glyph = FItem->GetPartStateFor(ButtonPartId() + 1, Enabled(), FHot, DroppedDown());
        if (glyph) {
            int x = button.Left + std::max(0, (button.Width() - glyph->GetWidth()) / 2);
            int y = button.Top + (button.Height() - glyph->GetHeight()) / 2;
            glyph->DrawAt(c, x, y);
        }
    }
    TRect field = SelectionRect();
    if (Style() == csDropDownList) {
        c->Font()->Assign(Font());
        c->Brush()->SetStyle(bsClear);
        SetBkMode(c->GetHandle(), TRANSPARENT);
        TRect r(field.Left + 1, field.Top, field.Right, field.Bottom);
        DrawText(c->GetHandle(), GetText(), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (HandleAllocated() && IsFocusVisible(Handle()) && !DroppedDown() && Focused()) {
            c->Brush()->SetColor(Color());
            DrawFocusRectOn(c, field);
        }
    } else if (Style() != csDropDown) {
        TRect r(field.Left + 1, field.Top + 1, field.Right, field.Bottom);
        // DrawItem and the owner's OnDrawItem draw on the combo's canvas: it is put on this DC.
        TCanvasOnDC on(*Canvas(), c->GetHandle());
        Canvas()->Font()->Assign(Font());
        Canvas()->Brush()->SetStyle(bsClear);
        TOwnerDrawState state;
        if (!Enabled()) state.Include(odDisabled);
        if (Focused() && !DroppedDown()) {
            state.Include(odSelected);
            state.Include(odFocused);
        }
        int saved = SaveDC(c->GetHandle());
        IntersectClipRect(c->GetHandle(), field.Left, field.Top, field.Right, field.Bottom);
        DrawItem(ItemIndex(), r, state);
        RestoreDC(c->GetHandle(), saved);
    }
    FAnimator->EndPaint(true);
}

LRESULT TFSCustomComboBox::EditColor(HDC DC) {
    if (Color() != clNone) return ControlColorAnswer(this, DC);
    // No colour of its own: the skin face shows behind the edit's text.
    RECT er{};
    GetWindowRect(EditHandle(), &er);
    TPoint at = ScreenToClient(TPoint(er.Left, er.Top));
    int saved = SaveDC(DC);
    SetViewportOrgEx(DC, -at.X, -at.Y, nullptr);
    TRect field = SelectionRect();
    IntersectClipRect(DC, field.Left, field.Top, field.Right, field.Bottom);
    if (TSkinItemState* face = FaceState()) {
        TCanvas canvas;
        canvas.SetHandle(DC);
        face->Draw(&canvas, ClientRect());
        canvas.SetHandle(nullptr);
    }
    RestoreDC(DC, saved);
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, ColorToRGB(Font()->Color()));
    return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}

void TFSCustomComboBox::WndProc(TMessage& M) {
    switch (M.Msg) {
    case WM_ERASEBKGND:
        if (FTransparent) EraseSeeThrough(this, M);
        if (FItem && FaceState()) {
            M.Result = 1;
            return;
        }
        break;
    case WM_NCMOUSELEAVE:
    case CM_MOUSELEAVE:
        TCustomComboBox::WndProc(M);
        SetHot(false);
        return;
    case WM_NCMOUSEMOVE: {
        TCustomComboBox::WndProc(M);
        const TRect b = ButtonRect();
        const TPoint tl = ClientToScreen(TPoint(b.Left, b.Top)),
                     br = ClientToScreen(TPoint(b.Right, b.Bottom));
        SetHot(
            TRect(tl.X, tl.Y, br.X, br.Y).Contains(TPoint(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam))));
        if (FHot && HandleAllocated()) {
            // The frame is left without a client move: only this tells the button to cool.
            TRACKMOUSEEVENT t{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_NONCLIENT, Handle(), 0};
            TrackMouseEvent(&t);
        }
        return;
    }
    case CB_SETCURSEL:
        TCustomComboBox::WndProc(M);
        // A list style shows the choice in the face: it is drawn now, not at the next paint.
        if (FItem && ListStyle() && HandleAllocated())
            RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
        return;
    case WM_LBUTTONDOWN: {
        // A list that drags by itself is dragged from its face; only its button opens it.
        if (Style() == csDropDownList && DragMode == dmAutomatic &&
            GET_X_LPARAM(M.LParam) < ButtonRect().Left) {
            SetFocus();
            BeginDrag(false);
            return;
        }
        TCustomComboBox::WndProc(M);
        // The press handed the keyboard to another control: the mouse goes with it.
        if (TCustomForm* f = GetParentForm(); MouseCapture() && f && f->ActiveControl() != this)
            SetMouseCapture(false);
        return;
    }
    case WM_SETFOCUS:
        TCustomComboBox::WndProc(M);
        if (Focused()) Invalidate();
        return;
    case WM_KILLFOCUS:
        TCustomComboBox::WndProc(M);
        Repaint();
        return;
    case CM_SKINCHANGED:
        TCustomComboBox::WndProc(M);
        ResolveSkin();
        return;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        if (FItem && M.LParam == reinterpret_cast<LPARAM>(EditHandle())) {
            M.Result = EditColor(reinterpret_cast<HDC>(M.WParam));
            return;
        }
        break;
    case WM_MOUSEWHEEL:
        // A closed combo moves its selection by one item per notch, as a pick from the list.
        if (!DroppedDown() && Enabled() && Items()->Count() > 0) {
            int notches = GET_WHEEL_DELTA_WPARAM(M.WParam) / WHEEL_DELTA;
            int index = std::clamp(ItemIndex() - notches, 0, Items()->Count() - 1);
            if (notches != 0 && index != ItemIndex()) {
                SetItemIndex(index);
                Click();
                Select();
            }
            M.Result = 0;
            return;
        }
        break;
    default:
        break;
    }
    TCustomComboBox::WndProc(M);
}
