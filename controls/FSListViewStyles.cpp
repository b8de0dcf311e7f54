// The list view's native styles and the operations over them: extended styles, image lists,
// hover time, owner drawing, the owner-data notifications, work-area frames and the row finders.
#include <algorithm>

#include "controls/FSListView.h"
#include "controls/SystemIcons.h"
#include "gdi/Gdi.h"
#include "vcl/ControlMessages.h"
#include "vcl/ImgList.h"

VC_DEFINE_ENUM(TListHotTrackStyle, "htHandPoint", "htUnderlineCold", "htUnderlineHot")
VC_DEFINE_ENUM(TFSItemState, "isNone", "isCut", "isDropHilited", "isFocused", "isSelected", "isActivating",
               "isChecked")

namespace {
TFSItemStates StatesOf(UINT Native) {
    TFSItemStates s;
    if (Native & LVIS_CUT) s.Include(isCut);
    if (Native & LVIS_DROPHILITED) s.Include(isDropHilited);
    if (Native & LVIS_FOCUSED) s.Include(isFocused);
    if (Native & LVIS_SELECTED) s.Include(isSelected);
    if (Native & LVIS_ACTIVATING) s.Include(isActivating);
    if ((Native & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2)) s.Include(isChecked);
    return s;
}
UINT DirectionKey(TSearchDirection D) {
    static const UINT keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, 0};
    return keys[D];
}
} // namespace

void TFSCustomListView::UpdateExStyles() {
    if (!HandleAllocated()) return;
    // Check boxes stand alone: no sub-item images or info tips beside them, and none under
    // owner data, where the rows have no state of their own to hold the checks.
    DWORD ex = FCheckboxes && !FOwnerData ? LVS_EX_CHECKBOXES : LVS_EX_SUBITEMIMAGES | LVS_EX_INFOTIP;
    if (FRowSelect) ex |= LVS_EX_FULLROWSELECT;
    if (FGridLines) ex |= LVS_EX_GRIDLINES;
    if (FHotTrack) ex |= LVS_EX_TRACKSELECT;
    if (FFlatScrollBars) ex |= LVS_EX_FLATSB;
    if (FFullDrag) ex |= LVS_EX_HEADERDRAGDROP;
    if (FShowWorkAreas) ex |= LVS_EX_MULTIWORKAREAS;
    if (FBorderSelect) ex |= LVS_EX_BORDERSELECT;
    if (FHotTrackStyles.Contains(htHandPoint))
        ex |= LVS_EX_ONECLICKACTIVATE;
    else if (FHotTrackStyles.Contains(htUnderlineCold) || FHotTrackStyles.Contains(htUnderlineHot))
        ex |= LVS_EX_TWOCLICKACTIVATE;
    if (FHotTrackStyles.Contains(htUnderlineHot)) ex |= LVS_EX_UNDERLINEHOT;
    if (FHotTrackStyles.Contains(htUnderlineCold)) ex |= LVS_EX_UNDERLINECOLD;
    if (FSysDoubleBuffered) ex |= LVS_EX_DOUBLEBUFFER;
    // The window would put its own check marks in place of the owner's state pictures.
    if (FStateImages) SendMessage(Handle(), LVM_SETIMAGELIST, LVSIL_STATE, 0);
    SendMessage(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, ~0u, ex);
    if (FStateImages) SendMessage(Handle(), LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(FStateImages));
}

void TFSCustomListView::SendImageLists() {
    if (!HandleAllocated()) return;
    auto list = [](TCustomImageList* L) { return reinterpret_cast<LPARAM>(L); };
    TCustomImageList* small = FSmallImages ? FSmallImages : FSystemIcons ? FSystemIcons->Small() : nullptr;
    SendMessage(Handle(), LVM_SETIMAGELIST, LVSIL_SMALL, list(small));
    TCustomImageList* large = FLargeImages ? FLargeImages : FSystemIcons ? FSystemIcons->Large() : nullptr;
    if (large || FLargeImages == nullptr) SendMessage(Handle(), LVM_SETIMAGELIST, LVSIL_NORMAL, list(large));
    SendMessage(Handle(), LVM_SETIMAGELIST, LVSIL_STATE, list(FStateImages));
    SendMessage(Handle(), LVM_SETIMAGELIST, LVSIL_GROUPHEADER, list(FGroupHeaderImages));
}

void TFSCustomListView::SetRecreating(bool& Field, bool Value) {
    if (Field == Value) return;
    Field = Value;
    RecreateWnd();
}

void TFSCustomListView::SetExStyle(bool& Field, bool Value) {
    if (Field == Value) return;
    Field = Value;
    UpdateExStyles();
    Invalidate();
}

void TFSCustomListView::SetNoScroll(bool Value) {
    if (FNoScroll == Value) return;
    FNoScroll = Value;
    if (HandleAllocated()) RecreateWnd();
}

void TFSCustomListView::SetHotTrackStyles(TListHotTrackStyles Value) {
    if (FHotTrackStyles == Value) return;
    FHotTrackStyles = Value;
    UpdateExStyles();
    Invalidate();
}

// The rows are the view's own and the window only counts them (an owner-data window would take
// the hint as its row count), so the room is kept in the view's own list.
void TFSCustomListView::SetAllocBy(int Value) {
    FAllocBy = Value;
    if (Value > 0 && FItems && !OwnerData())
        FItems->FList.reserve(static_cast<size_t>(std::min(Value, TFSListItems::MaxStreamRows)));
}

int TFSCustomListView::HoverTime() const {
    if (!HandleAllocated()) return FHoverTime;
    return static_cast<int>(
        SendMessage(const_cast<TFSCustomListView*>(this)->Handle(), LVM_GETHOVERTIME, 0, 0));
}

void TFSCustomListView::SetHoverTime(int Value) {
    FHoverTime = Value;
    if (HandleAllocated()) SendMessage(Handle(), LVM_SETHOVERTIME, 0, Value);
}

void TFSCustomListView::SetTransparent(bool Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    // The parent's background under the rows: the view stops painting its own.
    if (Value)
        ControlStyle.Exclude(csOpaque);
    else
        ControlStyle.Include(csOpaque);
    if (HandleAllocated()) {
        COLORREF bk = Value ? CLR_NONE : ColorToRGB(Color());
        SendMessage(Handle(), LVM_SETBKCOLOR, 0, static_cast<LPARAM>(bk));
        SendMessage(Handle(), LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(bk));
    }
    Invalidate();
}

void TFSCustomListView::SetLargeImages(TCustomImageList* Value) {
    if (FLargeImages == Value) return;
    if (FLargeImages) FLargeImages->RemoveFreeNotification(this);
    FLargeImages = Value;
    if (Value) Value->FreeNotification(this);
    SendImageLists();
    Invalidate();
}

void TFSCustomListView::SetGroupHeaderImages(TCustomImageList* Value) {
    if (FGroupHeaderImages == Value) return;
    if (FGroupHeaderImages) FGroupHeaderImages->RemoveFreeNotification(this);
    FGroupHeaderImages = Value;
    if (Value) Value->FreeNotification(this);
    SendImageLists();
}

TFSListItem* TFSCustomListView::GetNextItem(TFSListItem* Start, TSearchDirection Direction,
                                            TFSItemStates States) {
    if (!HandleAllocated()) return nullptr;
    static const UINT directions[] = {LVNI_TOLEFT, LVNI_TORIGHT, LVNI_ABOVE, LVNI_BELOW, LVNI_ALL};
    UINT flags = directions[Direction];
    if (States.Contains(isCut)) flags |= LVNI_CUT;
    if (States.Contains(isDropHilited)) flags |= LVNI_DROPHILITED;
    if (States.Contains(isFocused)) flags |= LVNI_FOCUSED;
    if (States.Contains(isSelected)) flags |= LVNI_SELECTED;
    int from = Start ? Start->GetIndex() : -1;
    int i = static_cast<int>(SendMessage(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(from), flags));
    return i < 0 ? nullptr : RowOfIndex(i);
}

TFSListItem* TFSCustomListView::GetNearestItem(TPoint Point, TSearchDirection Direction) {
    if (!HandleAllocated()) return nullptr;
    LVFINDINFO f;
    f.flags = LVFI_NEARESTXY;
    f.pt = POINT{Point.X, Point.Y};
    f.vkDirection = DirectionKey(Direction);
    int i = static_cast<int>(
        SendMessage(Handle(), LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&f)));
    return i < 0 ? nullptr : RowOfIndex(i);
}

int TFSCustomListView::ItemsPerLine(bool Invert, int ExtraWidth, bool Partial, int ExtraHeight) {
    if (!HandleAllocated()) return 1;
    if (FViewStyle != vsIcon && FViewStyle != vsSmallIcon)
        return static_cast<int>(SendMessage(Handle(), LVM_GETCOUNTPERPAGE, 0, 0));
    TRect client = ClientRect();
    int w = client.Width() + ExtraWidth, h = client.Height() + ExtraHeight;
    DWORD spacing = static_cast<DWORD>(
        SendMessage(Handle(), LVM_GETITEMSPACING, FViewStyle == vsSmallIcon ? TRUE : FALSE, 0));
    int cx = std::max(1, static_cast<int>(LOWORD(spacing))),
        cy = std::max(1, static_cast<int>(HIWORD(spacing)));
    if (Partial) {
        w += cx - cx / 3;
        h += cy - cy / 3;
    }
    bool across = (FIconOptions->Arrangement() == iaTop) != Invert;
    return std::max(1, across ? w / cx : h / cy);
}

TDragImageList* TFSCustomListView::GetDragImages() {
    if (!FDragImages) {
        FDragImages = std::make_unique<TDragImageList>(nullptr);
        FDragImages->SetWidth(32);
        FDragImages->SetHeight(32);
    }
    return SelCount() == 1 ? FDragImages.get() : nullptr;
}

void TFSCustomListView::ColRightClick(TFSListColumn* Column, TPoint Point) {
    if (OnColumnRightClick) OnColumnRightClick(this, Column, Point);
}

void TFSCustomListView::DrawItem(TFSListItem* Item, const TRect& Rect, TOwnerDrawState State) {
    if (OnDrawItem) OnDrawItem(this, Item, Rect, State);
}

int TFSCustomListView::OwnerDataFind(TItemFind Find, const std::string& FindString,
                                     const TPoint& FindPosition, void* FindData, int StartIndex,
                                     TSearchDirection Direction, bool Wrap) {
    int index = -1;
    if (OnDataFind)
        OnDataFind(this, Find, FindString, FindPosition, FindData, StartIndex, Direction, Wrap, index);
    return index;
}

bool TFSCustomListView::OwnerDataHint(int StartIndex, int EndIndex) {
    if (!OnDataHint) return false;
    OnDataHint(this, StartIndex, EndIndex);
    return true;
}

bool TFSCustomListView::OwnerDataStateChange(int StartIndex, int EndIndex, TFSItemStates OldState,
                                             TFSItemStates NewState) {
    if (!OnDataStateChange) return false;
    OnDataStateChange(this, StartIndex, EndIndex, OldState, NewState);
    return true;
}

bool TFSCustomListView::StyleNotify(TMessage& M) {
    if (M.Msg == CN_DRAWITEM) {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam);
        if (!d || !FOwnerDraw) return false;
        TOwnerDrawState state;
        if (d->itemState & ODS_SELECTED) state.Include(odSelected);
        if (d->itemState & ODS_FOCUS) state.Include(odFocused);
        if (d->itemState & ODS_DISABLED) state.Include(odDisabled);
        FCanvas.Lock();
        FCanvas.SetHandle(d->hDC);
        FCanvas.Font()->Assign(Font());
        FCanvas.Brush()->SetColor(Color());
        DrawItem(RowOfIndex(static_cast<int>(d->itemID)), TRect(d->rcItem), state);
        FCanvas.SetHandle(nullptr);
        FCanvas.Unlock();
        M.Result = 1;
        return true;
    }
    if (M.Msg != CN_NOTIFY) return false;
    auto* nm = reinterpret_cast<NMHDR*>(M.LParam);
    switch (nm->code) {
    case LVN_ODCACHEHINT: {
        auto* h = reinterpret_cast<NMLVCACHEHINT*>(nm);
        OwnerDataHint(h->iFrom, h->iTo);
        return true;
    }
    case LVN_ODSTATECHANGED: {
        auto* s = reinterpret_cast<NMLVODSTATECHANGE*>(nm);
        OwnerDataStateChange(s->iFrom, s->iTo, StatesOf(s->uOldState), StatesOf(s->uNewState));
        return true;
    }
    case LVN_ODFINDITEM: {
        auto* f = reinterpret_cast<NMLVFINDITEM*>(nm);
        if (!OnDataFind) return false;
        const LVFINDINFO& i = f->lvfi;
        TItemFind kind = (i.flags & LVFI_PARAM)                        ? ifData
                         : (i.flags & LVFI_NEARESTXY)                  ? ifNearest
                         : (i.flags & (LVFI_PARTIAL | LVFI_SUBSTRING)) ? ifPartialString
                                                                       : ifExactString;
        TSearchDirection dir = i.vkDirection == VK_LEFT    ? sdLeft
                               : i.vkDirection == VK_RIGHT ? sdRight
                               : i.vkDirection == VK_UP    ? sdAbove
                               : i.vkDirection == VK_DOWN  ? sdBelow
                                                           : sdAll;
        M.Result =
            OwnerDataFind(kind, i.psz ? i.psz : "", TPoint(i.pt.X, i.pt.Y), reinterpret_cast<void*>(i.lParam),
                          f->iStart, dir, (i.flags & LVFI_WRAP) != 0);
        return true;
    }
    default:
        return false;
    }
}

void TFSCustomListView::PaintWorkAreas(HDC DC) {
    if (!FShowWorkAreas || (FViewStyle != vsIcon && FViewStyle != vsSmallIcon) || FWorkAreas->Count() == 0)
        return;
    POINT origin{};
    SendMessage(Handle(), LVM_GETORIGIN, 0, reinterpret_cast<LPARAM>(&origin));
    TCanvas c;
    c.SetHandle(DC);
    c.Brush()->SetStyle(bsClear);
    c.Font()->Assign(Font());
    for (int i = 0; i < FWorkAreas->Count(); ++i) {
        TFSWorkArea* a = FWorkAreas->Items(i);
        TRect r(a->Rect.Left - origin.X, a->Rect.Top - origin.Y, a->Rect.Right - origin.X,
                a->Rect.Bottom - origin.Y);
        c.Pen()->SetColor(a->Color);
        c.Pen()->SetStyle(psDot);
        c.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
        if (a->DisplayName().empty()) continue;
        c.Pen()->SetStyle(psSolid);
        c.Font()->SetColor(a->Color);
        c.TextOut(r.Left, r.Bottom, a->DisplayName());
    }
    c.SetHandle(nullptr);
}
