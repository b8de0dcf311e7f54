// The framework's tab control.
#include "vcl/TabControl.h"

#include "gdi/Gdi.h"
#include "vcl/CommCtrl.h"
#include "vcl/ImgList.h"

VC_DEFINE_ENUM(TTabPosition, "tpTop", "tpBottom", "tpLeft", "tpRight")
VC_DEFINE_ENUM(TTabStyle, "tsTabs", "tsButtons", "tsFlatButtons")

VC_PUBLISH(TCustomTabControl) {
    P.Prop("Tabs", &TCustomTabControl::GetTabs, &TCustomTabControl::SetTabs);
    P.Prop("TabIndex", &TCustomTabControl::TabIndex, &TCustomTabControl::SetTabIndex).Default(-1);
    P.Prop("MultiLine", &TCustomTabControl::MultiLine, &TCustomTabControl::SetMultiLine).Default(0);
    P.Prop("TabPosition", &TCustomTabControl::TabPosition, &TCustomTabControl::SetTabPosition).Default(tpTop);
    P.Prop("Style", &TCustomTabControl::Style, &TCustomTabControl::SetStyle).Default(tsTabs);
    P.Prop("HotTrack", &TCustomTabControl::HotTrack, &TCustomTabControl::SetHotTrack).Default(0);
    P.Prop("OwnerDraw", &TCustomTabControl::OwnerDraw, &TCustomTabControl::SetOwnerDraw).Default(0);
    P.Prop("RaggedRight", &TCustomTabControl::RaggedRight, &TCustomTabControl::SetRaggedRight).Default(0);
    P.Prop("ScrollOpposite", &TCustomTabControl::ScrollOpposite, &TCustomTabControl::SetScrollOpposite)
        .Default(0);
    P.Prop("MultiSelect", &TCustomTabControl::MultiSelect, &TCustomTabControl::SetMultiSelect).Default(0);
    P.Prop("TabHeight", &TCustomTabControl::TabHeight, &TCustomTabControl::SetTabHeight).Default(0);
    P.Prop("TabWidth", &TCustomTabControl::TabWidth, &TCustomTabControl::SetTabWidth).Default(0);
    P.Prop("Images", &TCustomTabControl::Images, &TCustomTabControl::SetImages);
    P.Prop("OnChange", &TCustomTabControl::OnChange, &TCustomTabControl::OnChange);
    P.Prop("OnChanging", &TCustomTabControl::OnChanging, &TCustomTabControl::OnChanging);
    P.Prop("OnDrawTab", &TCustomTabControl::OnDrawTab, &TCustomTabControl::OnDrawTab);
    P.Prop("OnGetImageIndex", &TCustomTabControl::OnGetImageIndex, &TCustomTabControl::OnGetImageIndex);
}
VC_PUBLISH(TTabControl) {}

TCustomTabControl::TCustomTabControl(TComponent* AOwner) : TWinControl(AOwner), FTabs(new TStringList) {
    ControlStyle = {csAcceptsControls, csDoubleClicks};
    FWidth = 289;
    FHeight = 193;
    SetTabStop(true);
    FTabs->OnChange = MakeEvent<&TCustomTabControl::TabsChanged>(this);
    InitCommonControls();
}

TCustomTabControl::~TCustomTabControl() {
    FTabs->OnChange = {};
    SetImages(nullptr);
}

void TCustomTabControl::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, WC_TABCONTROL);
    if (FMultiLine) Params.Style |= TCS_MULTILINE;
    if (FHotTrack) Params.Style |= TCS_HOTTRACK;
    if (FOwnerDraw) Params.Style |= TCS_OWNERDRAWFIXED;
    if (FRaggedRight) Params.Style |= TCS_RAGGEDRIGHT;
    if (FScrollOpposite) Params.Style |= TCS_SCROLLOPPOSITE;
    if (FMultiSelect) Params.Style |= TCS_MULTISELECT;
    if (FTabWidth > 0) Params.Style |= TCS_FIXEDWIDTH;
    if (FStyle == tsButtons) Params.Style |= TCS_BUTTONS;
    if (FStyle == tsFlatButtons) Params.Style |= TCS_BUTTONS | TCS_FLATBUTTONS;
    if (FTabPosition == tpBottom) Params.Style |= TCS_BOTTOM;
    if (FTabPosition == tpLeft) Params.Style |= TCS_VERTICAL;
    if (FTabPosition == tpRight) Params.Style |= TCS_VERTICAL | TCS_RIGHT;
}

void TCustomTabControl::CreateWnd() {
    TWinControl::CreateWnd();
    SendMessage(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->GetHandle()), 0);
    SendMessage(FHandle, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(FImages));
    if (FTabHeight > 0 || FTabWidth > 0)
        SendMessage(FHandle, TCM_SETITEMSIZE, 0, MAKELPARAM(FTabWidth, FTabHeight));
    SendTabs();
    if (FSavedIndex >= 0) SendMessage(FHandle, TCM_SETCURSEL, static_cast<WPARAM>(FSavedIndex), 0);
    Realign();
}

void TCustomTabControl::DestroyWnd() {
    FSavedIndex = TabIndex();
    TWinControl::DestroyWnd();
}

void TCustomTabControl::SendTabs() {
    if (!HandleAllocated()) return;
    int sel = TabIndex();
    SendMessage(FHandle, TCM_DELETEALLITEMS, 0, 0);
    for (int i = 0; i < FTabs->Count(); ++i) {
        std::string t = FTabs->Get(i);
        TCITEM it;
        it.mask = TCIF_TEXT | TCIF_IMAGE;
        it.pszText = t.data();
        it.iImage = GetImageIndex(i);
        SendMessage(FHandle, TCM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
    }
    if (sel >= 0 && sel < FTabs->Count()) SendMessage(FHandle, TCM_SETCURSEL, static_cast<WPARAM>(sel), 0);
    Realign();
}

void TCustomTabControl::TabsChanged(TObject*) {
    SendTabs();
}

int TCustomTabControl::TabIndex() const {
    if (!FHandle) return FSavedIndex;
    return static_cast<int>(SendMessage(FHandle, TCM_GETCURSEL, 0, 0));
}

void TCustomTabControl::SetTabIndex(int v) {
    if (!HandleAllocated()) {
        FSavedIndex = v;
        return;
    }
    SendMessage(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(v), 0);
}

#define VC_TAB_STYLE_SETTER(Name, Field)                                                                     \
    void TCustomTabControl::Set##Name(decltype(Field) v) {                                                   \
        if (Field == v) return;                                                                              \
        Field = v;                                                                                           \
        RecreateWnd();                                                                                       \
    }
VC_TAB_STYLE_SETTER(MultiLine, FMultiLine)
VC_TAB_STYLE_SETTER(TabPosition, FTabPosition)
VC_TAB_STYLE_SETTER(Style, FStyle)
VC_TAB_STYLE_SETTER(HotTrack, FHotTrack)
VC_TAB_STYLE_SETTER(OwnerDraw, FOwnerDraw)
VC_TAB_STYLE_SETTER(RaggedRight, FRaggedRight)
VC_TAB_STYLE_SETTER(ScrollOpposite, FScrollOpposite)
VC_TAB_STYLE_SETTER(MultiSelect, FMultiSelect)
#undef VC_TAB_STYLE_SETTER

void TCustomTabControl::SetTabHeight(int v) {
    FTabHeight = v;
    if (HandleAllocated()) SendMessage(FHandle, TCM_SETITEMSIZE, 0, MAKELPARAM(FTabWidth, FTabHeight));
    Realign();
}

void TCustomTabControl::SetTabWidth(int v) {
    bool fixedChanged = (FTabWidth > 0) != (v > 0);
    FTabWidth = v;
    if (fixedChanged) RecreateWnd();
    if (HandleAllocated()) SendMessage(FHandle, TCM_SETITEMSIZE, 0, MAKELPARAM(FTabWidth, FTabHeight));
    Realign();
}

void TCustomTabControl::SetImages(TCustomImageList* v) {
    if (FImages) FImages->RemoveFreeNotification(this);
    FImages = v;
    if (v) v->FreeNotification(this);
    if (HandleAllocated()) SendMessage(FHandle, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(v));
}

void TCustomTabControl::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) SetImages(nullptr);
}

int TCustomTabControl::GetImageIndex(int Index) {
    int image = Index;
    if (OnGetImageIndex) OnGetImageIndex(this, Index, image);
    return image;
}

TRect TCustomTabControl::DisplayRect() {
    TRect r = TWinControl::ClientRect();
    if (HandleAllocated()) SendMessage(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    return r;
}

TRect TCustomTabControl::TabRect(int Index) {
    TRect r;
    if (HandleAllocated())
        SendMessage(Handle(), TCM_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&r));
    return r;
}

int TCustomTabControl::IndexOfTabAt(int X, int Y) {
    if (!HandleAllocated()) return -1;
    TCHITTESTINFO h;
    h.pt = TPoint{X, Y};
    return static_cast<int>(SendMessage(Handle(), TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&h)));
}

int TCustomTabControl::RowCount() {
    return HandleAllocated() ? static_cast<int>(SendMessage(Handle(), TCM_GETROWCOUNT, 0, 0)) : 0;
}

void TCustomTabControl::AdjustClientRect(TRect& Rect) {
    Rect = DisplayRect();
    TWinControl::AdjustClientRect(Rect);
}

bool TCustomTabControl::CanChange() {
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    return allow;
}

void TCustomTabControl::Change() {
    if (OnChange) OnChange(this);
}

void TCustomTabControl::DrawTab(int Index, const TRect& Rect, bool Active) {
    if (OnDrawTab) {
        OnDrawTab(this, Index, Rect, Active);
        return;
    }
    FCanvas.Brush()->SetColor(Color());
    FCanvas.FillRect(Rect);
}

void TCustomTabControl::WndProc(TMessage& M) {
    switch (M.Msg) {
    case CN_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(M.LParam);
        if (nm->code == TCN_SELCHANGING) {
            M.Result = CanChange() ? 0 : 1;
            return;
        }
        if (nm->code == TCN_SELCHANGE) {
            Change();
            return;
        }
        break;
    }
    case CN_DRAWITEM: {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam);
        TCanvasOnDC on(FCanvas, d->hDC);
        FCanvas.Font()->Assign(Font());
        DrawTab(static_cast<int>(d->itemID), d->rcItem, (d->itemState & ODS_SELECTED) != 0);
        M.Result = 1;
        return;
    }
    case CM_FONTCHANGED:
        TWinControl::WndProc(M);
        if (HandleAllocated())
            SendMessage(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->GetHandle()), TRUE);
        Realign();
        return;
    case WM_SIZE:
        TWinControl::WndProc(M);
        Realign();
        return;
    default:
        break;
    }
    TWinControl::WndProc(M);
}
