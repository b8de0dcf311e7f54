#include "ProfileEdit.h"

#include "foundation/LangTranslate.h"
#include "skin/CommonFuncs.h"
#include "skin/ControlSkin.h"
#include "skin/SkinEngine.h"
#include "skin/SkinItem.h"
#include "skin/SkinSlice.h"
#include "vcl/ControlMessages.h"
#include "vcl/Forms.h"

#include <algorithm>

namespace workspace {

VC_DEFINE_ENUM(TQZPPopupDirection, "qpdUp", "qpdDown")

VC_PUBLISH(TQZProfileEdit) {
    P.Prop("PopupDirection", &TQZProfileEdit::PopupDirection, &TQZProfileEdit::SetPopupDirection)
        .Default(qpdUp);
    P.Prop("OnSelectItem", &TQZProfileEdit::OnSelectItem, &TQZProfileEdit::OnSelectItem);
    P.Prop("OnProfileChange", &TQZProfileEdit::OnProfileChange, &TQZProfileEdit::OnProfileChange);
    P.Prop("OnDeleteItem", &TQZProfileEdit::OnDeleteItem, &TQZProfileEdit::OnDeleteItem);
}

TQZProfileEdit::TQZProfileEdit(TComponent* AOwner) : TFSButtonEdit(AOwner) {
    static const bool registered = (RegisterClass(TProfilePane::StaticClassInfo()), true);
    (void)registered;
    SetReadOnly(true);
    SetButtonMode(true);
}

TQZProfileEdit::~TQZProfileEdit() {
    Destroying();
    if (FPane) {
        FPane->OnSelect = nullptr;
        FPane->OnCloseUp = nullptr;
        FPane->OnChange = nullptr;
        FPane->OnDeleteItem = nullptr;
    }
}

void TQZProfileEdit::Loaded() {
    TFSButtonEdit::Loaded();
    EnsurePane();
}

void TQZProfileEdit::Notification(TComponent* AComponent, TOperation Operation) {
    TFSButtonEdit::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPane) FPane = nullptr;
}

void TQZProfileEdit::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    TFSButtonEdit::GetChildren(Proc, Root);
    if (FPane) Proc(FPane);
}

void TQZProfileEdit::EnsurePane() {
    if (ComponentState().Contains(csDestroying)) return;
    // A picker the form reader made inside the edit becomes the edit's own.
    for (int i = 0; !FPane && i < ComponentCount(); ++i)
        FPane = dynamic_cast<TProfilePane*>(Components(i));
    if (!FPane) {
        FPane = new TProfilePane(this);
        FPane->SetName("ProfilePane");
    }
    // A pop-up of its own at run time.
    if (!ComponentState().Contains(csDesigning) && FPane->Parent()) FPane->SetParent(nullptr);
    FPane->OnSelect = MakeEvent<&TQZProfileEdit::PaneSelect>(this);
    FPane->OnCloseUp = MakeEvent<&TQZProfileEdit::PaneCloseUp>(this);
    FPane->OnChange = MakeEvent<&TQZProfileEdit::PaneChange>(this);
    FPane->OnDeleteItem = MakeEvent<&TQZProfileEdit::PaneDeleteItem>(this);
}

TProfilePane* TQZProfileEdit::Pane() {
    EnsurePane();
    return FPane;
}

void TQZProfileEdit::DropDown() {
    TProfilePane* pane = Pane();
    // Its window lays it out first: the size below is the one it asks for.
    pane->HandleNeeded();
    TPoint p = Parent() ? Parent()->ClientToScreen(TPoint{Left(), Top() + Height()})
                        : TPoint{Left(), Top() + Height()};
    int w = std::max(pane->Width(), Width());
    int h = pane->Height();
    TSizeConstraints* c = pane->Constraints();
    if (c->MinWidth() > 0) w = std::max(w, c->MinWidth());
    if (c->MinHeight() > 0) h = std::max(h, c->MinHeight());
    if (c->MaxWidth() > 0) w = std::min(w, c->MaxWidth());
    if (c->MaxHeight() > 0) h = std::min(h, c->MaxHeight());
    TRect desk = Screen ? Screen->DesktopRect() : TRect(0, 0, 0, 0);
    int y = p.Y - Height() - h;
    if (FPopupDirection == qpdDown && desk.Top + desk.Height() >= p.Y + h) y = p.Y;
    pane->Popup(p.X, y, w, h);
}

void TQZProfileEdit::SetIcon(const std::string& skinItem, const std::string& iconName) {
    std::string item;
    int part = 0;
    ParseSkinName(skinItem, item, part);
    FIconItem = SkinEngine && !item.empty() ? SkinEngine->FindItem(item) : nullptr;
    FIconName = iconName;
    TSkinItemSlice* s = FIconItem ? FIconItem->FindSlice(iconName) : nullptr;
    const int width = s ? s->GetWidth() : 0;
    if (width != FIconWidth) {
        FIconWidth = width;
        UpdateMargins();
    }
    if (HandleAllocated()) RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
}

void TQZProfileEdit::UpdateMargins() {
    if (!HandleAllocated()) return;
    const int left = FIconWidth >= 1 ? FIconWidth + FIconGap : 0;
    Perform(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(left, 0));
}

void TQZProfileEdit::PaintButton(TCanvas* Canvas, const TRect& WindowRect) {
    TFSButtonEdit::PaintButton(Canvas, WindowRect);
    TSkinItemSlice* s = FIconItem ? FIconItem->FindSlice(FIconName) : nullptr;
    if (!s || !HandleAllocated()) return;
    TRect client;
    if (!GetClientRectInWindow(Handle(), client)) return;
    // Centred on the text line: the client area is taller than the icon.
    const int y = client.Top + std::max(0, (client.Height() - s->GetHeight()) / 2);
    Canvas->Draw(client.Left + 1, y, s);
}

void TQZProfileEdit::ButtonMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TFSButtonEdit::ButtonMouseDown(Button, Shift, X, Y);
    if (CanFocus()) SetFocus();
    DropDown();
    SetButtonHot(false);
}

void TQZProfileEdit::KeyDown(Word& Key, TShiftState Shift) {
    TFSButtonEdit::KeyDown(Key, Shift);
    if (Key == 0) return;
    const bool open = FPane && FPane->Visible();
    if (!open && (Key == VK_RETURN || (Shift.Contains(ssAlt) && (Key == VK_UP || Key == VK_DOWN)))) {
        DropDown();
        Key = 0;
    } else if (open) {
        FPane->Perform(WM_KEYDOWN, Key, 0);
        Key = 0;
    }
}

void TQZProfileEdit::KeyUp(Word& Key, TShiftState Shift) {
    TFSButtonEdit::KeyUp(Key, Shift);
    if (Key != 0 && FPane && FPane->Visible()) FPane->Perform(WM_KEYUP, Key, 0);
}

void TQZProfileEdit::PaneSelect(TObject* sender) {
    if (OnSelectItem) OnSelectItem(sender);
}

void TQZProfileEdit::PaneDeleteItem(TObject* sender, TProfileCategory* cate, TProfileItem* item) {
    if (OnDeleteItem) OnDeleteItem(sender, cate, item);
}

void TQZProfileEdit::PaneCloseUp(TObject*) {
    SetButtonHot(false);
    SetButtonPressed(false);
    SetPressed(false);
    if (HandleAllocated()) RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
}

void TQZProfileEdit::PaneChange(TObject* sender) {
    UpdateDisplay();
    if (OnProfileChange) OnProfileChange(sender);
}

// The current format's name, with the audio or video icon when its category exists. The
// category's own icon stays: the picker's category column shows it.
void TQZProfileEdit::UpdateDisplay() {
    TProfileItem* f = FPane ? FPane->GetCurrentItem() : nullptr;
    if (!f) {
        SetText("");
        SetIcon("", "");
        return;
    }
    SetText(f->Name);
    if (FPane->Categories()->FindByID(f->CategoryID))
        SetIcon(FPane->CateImagesSkin(), f->AudioOnly ? "MenuCommonAudio" : "MenuCommonVideo");
    else
        SetIcon("", "");
}

void TQZProfileEdit::WndProc(TMessage& M) {
    switch (M.Msg) {
    case WM_SETFONT:
        TFSButtonEdit::WndProc(M);
        UpdateMargins();
        return;
    case WM_LANGUAGECHANGED:
        TFSButtonEdit::WndProc(M);
        if (FPane && !FPane->Parent()) FPane->Perform(M.Msg, M.WParam, M.LParam);
        {
            TProfileItem* f = FPane ? FPane->GetCurrentItem() : nullptr;
            SetText(f ? f->Name : std::string());
        }
        return;
    case CM_SKINCHANGED:
        TFSButtonEdit::WndProc(M);
        if (FPane && !FPane->Parent()) FPane->Perform(M.Msg, M.WParam, M.LParam);
        UpdateDisplay();
        return;
    case WM_MOUSEWHEEL:
        // The wheel scrolls the open picker, which never holds the focus itself.
        if (FPane && FPane->Visible()) {
            M.Result = FPane->Perform(M.Msg, M.WParam, M.LParam);
            return;
        }
        break;
    default:
        break;
    }
    TFSButtonEdit::WndProc(M);
}

void TQZProfileEdit::CreateWnd() {
    TFSButtonEdit::CreateWnd();
    UpdateMargins();
}

} // namespace workspace
