#include "controls/FSRadioListView.h"

#include "gdi/Gdi.h"
#include "skin/SkinEngine.h"
#include "skin/SkinItem.h"

VC_DEFINE_ENUM(TRadioButtonState, "rbsStop", "rbsRunning")

VC_PUBLISH(TFSRadioListItem) {}

TFSRadioListItem::TFSRadioListItem(TFSListItems* Owner) : TFSListItem(Owner) {
    for (int k = 0; k < 3; ++k) {
        FButtons[k].Item = this;
        FButtons[k].Kind = k;
    }
}

TFSRadioListItem::~TFSRadioListItem() {
    if (auto* v = dynamic_cast<TFSRadioListView*>(ListView())) v->RowGone(this);
}

VC_PUBLISH(TFSRadioListItems) {}

VC_PUBLISH(TFSRadioListView) {
    P.Prop("FavoriteSkin", &TFSRadioListView::FavoriteSkin, &TFSRadioListView::SetFavoriteSkin);
    P.Prop("PlaySkin", &TFSRadioListView::PlaySkin, &TFSRadioListView::SetPlaySkin);
    P.Prop("RecordSkin", &TFSRadioListView::RecordSkin, &TFSRadioListView::SetRecordSkin);
    P.Prop("ButtonColumnIdx", &TFSRadioListView::ButtonColumnIdx, &TFSRadioListView::SetButtonColumnIdx)
        .Default(-1);
    P.Prop("ButtonSpinState", &TFSRadioListView::ButtonSpinState, &TFSRadioListView::SetButtonSpinState)
        .Default(0);
    P.Prop("OnListButtonClick", &TFSRadioListView::OnListButtonClick, &TFSRadioListView::OnListButtonClick);
    P.Prop("OnListButtonStateChanging", &TFSRadioListView::OnListButtonStateChanging,
           &TFSRadioListView::OnListButtonStateChanging);
    P.Prop("OnListButtonStateChanged", &TFSRadioListView::OnListButtonStateChanged,
           &TFSRadioListView::OnListButtonStateChanged);
}

TFSRadioListView::TFSRadioListView(TComponent* AOwner) : TFSCustomListView(AOwner) {
    ReplaceItems(CreateListItems());
    SetRowSelect(true);
    for (TButtonSkin& s : FSkins)
        for (auto& a : s.Animators)
            a = std::make_unique<TControlSkinFrameAnimator>(this, TAnimatorActive::Yes);
}

TFSRadioListView::~TFSRadioListView() = default;

std::unique_ptr<TFSListItems> TFSRadioListView::CreateListItems() {
    return std::make_unique<TFSRadioListItems>(this, TOwnsRows::Yes);
}

TFSListItem* TFSRadioListView::CreateListItem() {
    return new TFSRadioListItem(TFSCustomListView::Items());
}

TSkinName TFSRadioListView::SkinOf(int Kind) const {
    return FSkins[Kind].Item.empty() ? TSkinName() : MakeSkinName(FSkins[Kind].Item, FSkins[Kind].PartId);
}

void TFSRadioListView::SetSkinOf(int Kind, const TSkinName& Value) {
    if (Value == SkinOf(Kind)) return;
    FSkins[Kind].Item.clear();
    FSkins[Kind].PartId = 0;
    FSkins[Kind].Resolved = nullptr;
    if (!Value.empty()) ParseSkinName(Value, FSkins[Kind].Item, FSkins[Kind].PartId);
    ResolveSkins();
}

void TFSRadioListView::ResolveSkins() {
    for (TButtonSkin& s : FSkins)
        s.Resolved = SkinEngine && !s.Item.empty() ? SkinEngine->FindItem(s.Item) : nullptr;
    Invalidate();
}

TSize TFSRadioListView::ButtonSize(int Kind) const {
    if (TSkinItem* item = FSkins[Kind].Resolved)
        if (TSkinItemState* s = item->GetState(0, 0)) {
            int w = s->GetWidth(), h = s->GetHeight();
            if (w > 0 && h > 0) return {w, h};
        }
    return {16, 16};
}

TRect TFSRadioListView::ButtonRect(int Kind, const TRect& Cell) const {
    TSize s = ButtonSize(Kind);
    int top = Cell.Top + (Cell.Height() - s.cy) / 2;
    int left = Cell.Left + Kind * (s.cx + 4);
    return TRect(left, top, left + s.cx, top + s.cy);
}

TRect TFSRadioListView::CellOf(TFSRadioListItem* Row) {
    int index = Row ? Row->GetIndex() : -1;
    if (index < 0 || FButtonColumnIdx < 0) return TRect();
    return SubItemRect(index, FButtonColumnIdx, LVIR_BOUNDS);
}

TFSRadioListButton* TFSRadioListView::HitTest(TFSRadioListItem* Row, int X, int Y) {
    TRect cell = CellOf(Row);
    TPoint p{X, Y};
    if (!Row || cell.IsEmpty() || !cell.Contains(p)) return nullptr;
    for (int k = 0; k < 3; ++k)
        if (ButtonRect(k, cell).Contains(p)) return &Row->Buttons(k);
    return nullptr;
}

void TFSRadioListView::RowGone(TFSRadioListItem* Row) {
    if (FHotRow != Row) return;
    FHotRow = nullptr;
    FHotButton = nullptr;
}

bool TFSRadioListView::IsCustomDrawn(TCustomDrawTarget Target, TCustomDrawStage Stage) {
    return TFSCustomListView::IsCustomDrawn(Target, Stage) ||
           (Target == dtSubItem && ViewStyle() == vsReport && FButtonColumnIdx != -1);
}

bool TFSRadioListView::CustomDrawSubItem(TFSListItem* Item, int SubItem, TCustomDrawState State,
                                         TCustomDrawStage Stage) {
    bool def = TFSCustomListView::CustomDrawSubItem(Item, SubItem, State, Stage);
    auto* row = dynamic_cast<TFSRadioListItem*>(Item);
    if (!row || SubItem != FButtonColumnIdx || Stage != cdPostPaint || ViewStyle() != vsReport) return def;
    TRect cell = CellOf(row);
    HDC dc = Canvas()->GetHandle();
    int saved = SaveDC(dc);
    SetBkMode(dc, TRANSPARENT);
    IntersectClipRect(dc, cell.Left, cell.Top, cell.Right, cell.Bottom);
    for (int k = 0; k < 3; ++k) {
        TSkinItem* item = FSkins[k].Resolved;
        if (!item) continue;
        TFSRadioListButton& b = row->Buttons(k);
        TSkinItemState* s = item->GetPartStateFor(b.State, b.Enabled, b.Hot, b.Down);
        if (!s) continue;
        TStateDrawParams p;
        if (b.Animated) {
            TControlSkinFrameAnimator* a = FSkins[k].Animators[b.State == rbsRunning].get();
            a->SetState(s);
            a->SetActive(true);
            p.Frame = a->Frame();
        }
        s->Draw(Canvas(), ButtonRect(k, cell), p);
    }
    RestoreDC(dc, saved);
    SetBkMode(dc, TRANSPARENT);
    FFontChanged = true;
    return false;
}

void TFSRadioListView::MouseMoveAt(int X, int Y) {
    auto* row = dynamic_cast<TFSRadioListItem*>(GetItemAt(X, Y));
    if (FHotButton && row != FHotRow) {
        FHotButton->Hot = false;
        FHotButton->Item->Update();
        FHotButton = nullptr;
    }
    FHotRow = row;
    TFSRadioListButton* b = HitTest(row, X, Y);
    if (b == FHotButton) return;
    if (FHotButton) {
        FHotButton->Hot = false;
        FHotButton->Item->Update();
    }
    FHotButton = b;
    if (b) {
        b->Hot = true;
        row->Update();
    }
}

void TFSRadioListView::MouseUpAt(int X, int Y) {
    auto* row = dynamic_cast<TFSRadioListItem*>(GetItemAt(X, Y));
    TFSRadioListButton* b = HitTest(row, X, Y);
    if (!b || !b->Down) return;
    b->Down = false;
    row->Update();
    if (FButtonSpinState) {
        TRadioButtonState next = b->State == rbsRunning ? rbsStop : rbsRunning;
        bool allow = true;
        if (OnListButtonStateChanging) OnListButtonStateChanging(this, row, *b, next, allow);
        if (allow) {
            b->State = next;
            row->Update();
            if (OnListButtonStateChanged) OnListButtonStateChanged(this, row, *b);
        }
    }
    if (OnListButtonClick) OnListButtonClick(this, row, *b);
}

void TFSRadioListView::WndProc(TMessage& M) {
    switch (M.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        int x = GET_X_LPARAM(M.LParam), y = GET_Y_LPARAM(M.LParam);
        auto* row = dynamic_cast<TFSRadioListItem*>(GetItemAt(x, y));
        if (TFSRadioListButton* b = HitTest(row, x, y)) {
            if (!b->Down) {
                b->Down = true;
                row->Update();
            }
            return; // a press on a button does not select the row
        }
        break;
    }
    case WM_MOUSEMOVE:
        TFSCustomListView::WndProc(M);
        MouseMoveAt(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
        return;
    case WM_LBUTTONUP:
        TFSCustomListView::WndProc(M);
        MouseUpAt(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
        return;
    case CM_SKINCHANGED:
        TFSCustomListView::WndProc(M);
        ResolveSkins();
        return;
    default:
        break;
    }
    TFSCustomListView::WndProc(M);
}
