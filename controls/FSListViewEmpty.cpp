// What a thumbnail view shows around its rows: the searching animation while it looks for
// pictures, and a label while it has none, which the owner may make a link.
#include "controls/FSFindAnimation.h"
#include "controls/FSListView.h"
#include "vcl/Label.h"

void TFSCustomListView::SetShowAnimate(bool Value) {
    FShowAnimate = Value;
    if (ComponentState().Contains(csLoading) && !Value) return;
    if (Value) {
        if (!FAnimation) {
            FAnimation = std::make_unique<TFSFindAnimation>(nullptr);
            FAnimation->SetTransparent(true);
            FAnimation->SetParent(this);
        }
        FAnimation->SetColor(Color());
        PlaceEmptyPieces();
        FAnimation->SetActive(true);
        FAnimation->SetVisible(true);
    } else if (FAnimation) {
        FAnimation->SetActive(false);
        FAnimation->SetVisible(false);
    }
}

TLabel* TFSCustomListView::EmptyLabel() {
    if (!FEmptyLabel) {
        FEmptyLabel = std::make_unique<TLabel>(nullptr);
        FEmptyLabel->SetTransparent(true);
        FEmptyLabel->SetAutoSize(true);
        FEmptyLabel->SetParent(this);
        FEmptyLabel->OnClick = FOnEmptyLabelClick;
        FEmptyLabel->SetCursor(FOnEmptyLabelClick ? crHandPoint : crDefault);
        EmptyStateChanged();
    }
    return FEmptyLabel.get();
}

void TFSCustomListView::SetOnEmptyLabelClick(TNotifyEvent Value) {
    FOnEmptyLabelClick = Value;
    if (!FEmptyLabel) return;
    FEmptyLabel->OnClick = Value;
    FEmptyLabel->SetCursor(Value ? crHandPoint : crDefault);
}

void TFSCustomListView::EmptyStateChanged() {
    if (FFreeing || !FEmptyLabel) return;
    FEmptyLabel->SetVisible(!FEmptyLabel->Caption().empty() && Items()->Count() == 0);
    PlaceEmptyPieces();
}

// The animation in the middle, the label centred across at a quarter of the height.
void TFSCustomListView::PlaceEmptyPieces() {
    if (FFreeing) return;
    const TRect r = ClientRect();
    if (FAnimation)
        FAnimation->SetBounds((r.Width() - FAnimation->Width()) / 2, (r.Height() - FAnimation->Height()) / 2,
                              FAnimation->Width(), FAnimation->Height());
    if (FEmptyLabel)
        FEmptyLabel->SetBounds((r.Width() - FEmptyLabel->Width()) / 2, r.Height() / 4, FEmptyLabel->Width(),
                               FEmptyLabel->Height());
}

// The label takes the mouse over it itself: the list's own handling of a press would keep the
// release from it.
bool TFSCustomListView::EmptyLabelMouse(TMessage& M) {
    if (!FEmptyLabel || !FEmptyLabel->Visible()) return false;
    const TPoint p(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
    TLabel* l = FEmptyLabel.get();
    if (GetCaptureControl() != l && !l->BoundsRect().Contains(p)) return false;
    TMessage m{M.Msg, M.WParam, MAKELPARAM(p.X - l->Left(), p.Y - l->Top()), 0};
    l->WindowProc(m);
    M.Result = m.Result;
    return true;
}
