#include "controls/FSTreeListView.h"

#include <algorithm>

#include "gdi/Gdi.h"
#include "rtl/ScopeGuard.h"
#include "skin/CommonFuncs.h"
#include "vcl/ImgList.h"

// ---- Tree collections --------------------------------------------------------------------------

VC_PUBLISH(TFSTreeListItems) {}

TFSTreeListItems::TFSTreeListItems(TFSCustomListView* View, TFSTreeListItem* Parent)
    : TFSListItems(View, TOwnsRows::Yes), FParent(Parent) {}

int TFSTreeListItems::Level() const {
    return FParent ? FParent->Level() + 1 : 0;
}

TFSTreeListItems* TFSTreeListItems::Root() {
    TFSTreeListItems* c = this;
    while (c->FParent && c->FParent->Owner())
        c = static_cast<TFSTreeListItems*>(c->FParent->Owner());
    return c;
}

int TFSTreeListItems::GetCount() const {
    int n = 0;
    for (TFSListItem* it : FList) {
        auto* t = static_cast<TFSTreeListItem*>(it);
        n += 1 + (t->FExpanded ? t->FItems->GetCount() : 0);
    }
    return n;
}

void TFSTreeListItems::CountChanged() {
    if (!FView || !FView->RedrawFlag()) return;
    if (FParent) {
        if (FParent->Deleting() || !FParent->Owner()) return;
        static_cast<TFSListItems*>(Root())->CountChanged();
        return;
    }
    TFSListItems::CountChanged();
}

TFSListItem* TFSTreeListItems::Walk(int& Index) const {
    int n = static_cast<int>(FList.size());
    for (int k = 0; k < n; ++k) {
        auto* t = static_cast<TFSTreeListItem*>(FList[k]);
        if (Index == 0) {
            if (!FParent && n == 1)
                t->FPositionKind = 0;
            else if (!FParent && k == 0)
                t->FPositionKind = 2;
            else
                t->FPositionKind = k < n - 1 ? 1 : 3;
            return t;
        }
        --Index;
        if (t->FExpanded)
            if (TFSListItem* r = t->FItems->Walk(Index)) return r;
    }
    return nullptr;
}

TFSListItem* TFSTreeListItems::GetItem(int Index) const {
    if (Index < 0) return nullptr;
    return Walk(Index);
}

void TFSTreeListItems::SetItem(int Index, TFSListItem* Value) {
    if (TFSListItem* it = GetItem(Index)) it->Assign(Value);
}

TFSTreeListItem* TFSTreeListItems::Items(int Index) const {
    return Index >= 0 && Index < ChildCount() ? static_cast<TFSTreeListItem*>(FList[Index]) : nullptr;
}

TFSTreeListItem* TFSTreeListItems::AddItem(TFSTreeListItem* Item, int Index) {
    if (!Item) Item = new TFSTreeListItem(this);
    return static_cast<TFSTreeListItem*>(TFSListItems::AddItem(Item, Index));
}

TFSTreeListItem* TFSTreeListItems::Add() {
    return AddItem(nullptr, -1);
}

TFSTreeListItem* TFSTreeListItems::WalkAll(int& Index) const {
    for (TFSListItem* it : FList) {
        auto* t = static_cast<TFSTreeListItem*>(it);
        if (Index-- == 0) return t;
        if (TFSTreeListItem* r = t->FItems->WalkAll(Index)) return r;
    }
    return nullptr;
}

int TFSTreeListItems::GetTotalCount() const {
    int n = 0;
    for (TFSListItem* it : FList)
        n += 1 + static_cast<TFSTreeListItem*>(it)->FItems->GetTotalCount();
    return n;
}

TFSTreeListItem* TFSTreeListItems::GetTotalItem(int Index) const {
    if (Index < 0) return nullptr;
    return WalkAll(Index);
}

int TFSTreeListItems::VisibleIndexOf(const TFSTreeListItem* Row) const {
    int p = 0;
    for (TFSListItem* it : FList) {
        auto* c = static_cast<TFSTreeListItem*>(it);
        if (c == Row) return p;
        if (c->FExpanded) {
            int q = c->FItems->VisibleIndexOf(Row);
            if (q >= 0) return p + 1 + q;
            p += 1 + c->FItems->GetCount();
        } else {
            ++p;
        }
    }
    return -1;
}

// ---- Tree rows ----------------------------------------------------------------------------------

VC_PUBLISH(TFSTreeListItem) {}

TFSTreeListItem::TFSTreeListItem(TFSListItems* Owner)
    : TFSListItem(Owner), FItems(std::make_unique<TFSTreeListItems>(Owner ? Owner->Owner() : nullptr, this)) {
}

TFSTreeListItem::~TFSTreeListItem() {
    // The children go first, telling the view only while it is there.
    FItems->FView = Owner() ? Owner()->Owner() : nullptr;
    auto children = std::move(FItems);
    children.reset();
    FItems = std::make_unique<TFSTreeListItems>(nullptr, nullptr);
}

void TFSTreeListItem::Assign(TPersistent* Source) {
    TFSListItem::Assign(Source);
    if (auto* t = dynamic_cast<TFSTreeListItem*>(Source)) FItems->Assign(t->FItems.get());
}

int TFSTreeListItem::Level() const {
    auto* c = dynamic_cast<TFSTreeListItems*>(Owner());
    return c ? c->Level() : 0;
}

TFSTreeListItem* TFSTreeListItem::Parent() const {
    auto* c = dynamic_cast<TFSTreeListItems*>(Owner());
    return c ? c->Parent() : nullptr;
}

int TFSTreeListItem::GetStateIndex(int) const {
    if (!HasChildren()) return -1;
    return FExpanded ? 1 : 0;
}

int TFSTreeListItem::GetIndex() const {
    TFSCustomListView* v = ListView();
    if (v && v->CurrentRow() == this) return FIndexCache;
    auto* c = dynamic_cast<TFSTreeListItems*>(Owner());
    if (!c) return -1;
    return c->Root()->VisibleIndexOf(this);
}

TRect TFSTreeListItem::DisplayRect(int Code) const {
    auto* v = dynamic_cast<TFSCustomTreeListView*>(ListView());
    if (!v || (Code != LVIR_ICON && Code != LVIR_LABEL)) return TFSListItem::DisplayRect(Code);
    TTreeCellLayout l = v->CellLayout(const_cast<TFSTreeListItem*>(this));
    return Code == LVIR_ICON ? l.Icon : l.Label;
}

void TFSTreeListItem::SetExpanded(bool Value) {
    if (Value == FExpanded) return;
    auto* v = dynamic_cast<TFSCustomTreeListView*>(ListView());
    if (v && v->HandleAllocated() && HasChildren())
        v->ChangeExpansion(this, Value);
    else
        FExpanded = Value;
}

// ---- The view -----------------------------------------------------------------------------------

VC_PUBLISH(TFSCustomTreeListView) {
    P.Prop("ShowLines", &TFSCustomTreeListView::ShowLines, &TFSCustomTreeListView::SetShowLines).Default(1);
    P.Prop("ShowButtons", &TFSCustomTreeListView::ShowButtons, &TFSCustomTreeListView::SetShowButtons)
        .Default(1);
    P.Prop("ShowRoot", &TFSCustomTreeListView::ShowRoot, &TFSCustomTreeListView::SetShowRoot).Default(1);
    P.Prop("Indent", &TFSCustomTreeListView::Indent, &TFSCustomTreeListView::SetIndent).Default(19);
    P.Prop("DblClickExpand", &TFSCustomTreeListView::DblClickExpand,
           &TFSCustomTreeListView::SetDblClickExpand)
        .Default(0);
    P.Prop("CheckBoxAtFirst", &TFSCustomTreeListView::CheckBoxAtFirst,
           &TFSCustomTreeListView::SetCheckBoxAtFirst)
        .Default(0);
    P.Prop("CheckBoxSpacing", &TFSCustomTreeListView::CheckBoxSpacing,
           &TFSCustomTreeListView::SetCheckBoxSpacing)
        .Default(4);
}
VC_PUBLISH(TFSTreeListView) {}

TFSCustomTreeListView::TFSCustomTreeListView(TComponent* AOwner) : TFSCustomListView(AOwner) {
    ReplaceItems(CreateListItems());
    SetViewStyle(vsReport);
    SetRowSelect(true);
}

TFSCustomTreeListView::~TFSCustomTreeListView() {
    SetSmallImages(nullptr);
    FOwnImages.reset();
}

std::unique_ptr<TFSListItems> TFSCustomTreeListView::CreateListItems() {
    return std::make_unique<TFSTreeListItems>(this, nullptr);
}

TFSListItem* TFSCustomTreeListView::CreateListItem() {
    return new TFSTreeListItem(TFSCustomListView::Items());
}

void TFSCustomTreeListView::SetShowLines(bool Value) {
    FShowLines = Value;
    Invalidate();
}
void TFSCustomTreeListView::SetShowButtons(bool Value) {
    FShowButtons = Value;
    Invalidate();
}
void TFSCustomTreeListView::SetShowRoot(bool Value) {
    FShowRoot = Value;
    Invalidate();
}
void TFSCustomTreeListView::SetIndent(int Value) {
    FIndent = Value;
    Invalidate();
}
void TFSCustomTreeListView::SetCheckBoxAtFirst(bool Value) {
    FCheckBoxAtFirst = Value;
    Invalidate();
}
void TFSCustomTreeListView::SetCheckBoxSpacing(int Value) {
    FCheckBoxSpacing = Value;
    Invalidate();
}

void TFSCustomTreeListView::CreateWnd() {
    TFSCustomListView::CreateWnd();
    if (!SmallImages()) {
        // Rows are at least as high as a 16-pixel image.
        if (!FOwnImages) {
            FOwnImages = std::make_unique<TImageList>(nullptr);
            FOwnImages->SetWidth(16);
            FOwnImages->SetHeight(16);
        }
        SendMessage(Handle(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(FOwnImages.get()));
    }
}

bool TFSCustomTreeListView::IsCustomDrawn(TCustomDrawTarget Target, TCustomDrawStage Stage) {
    return Target == dtItem || TFSCustomListView::IsCustomDrawn(Target, Stage);
}

bool TFSCustomTreeListView::CustomDrawItem(TFSListItem* Item, TCustomDrawState State,
                                           TCustomDrawStage Stage) {
    bool def = TFSCustomListView::CustomDrawItem(Item, State, Stage);
    if (def && Stage == cdPostPaint)
        if (auto* t = dynamic_cast<TFSTreeListItem*>(Item)) DrawTreeCell(t, State.Contains(cdsSelected));
    return def;
}

void TFSCustomTreeListView::GetDispInfo(TFSListItem* Item, LVITEM& It) {
    TFSCustomListView::GetDispInfo(Item, It);
    if (It.iSubItem != 0) return;
    auto* t = dynamic_cast<TFSTreeListItem*>(Item);
    if ((It.mask & LVIF_TEXT) && It.pszText && It.cchTextMax > 0) {
        // The native text only holds the place; the view draws the caption.
        size_t n = Item->Caption().empty() || (EditedIndex() >= 0 && EditedColumn() != 0)
                       ? 0
                       : Item->Caption().size() - 1;
        n = std::min<size_t>(n, static_cast<size_t>(It.cchTextMax) - 1);
        std::fill(It.pszText, It.pszText + n, ' ');
        It.pszText[n] = '\0';
    }
    It.iImage = -1;
    It.state &= ~LVIS_STATEIMAGEMASK;
    It.stateMask &= ~LVIS_STATEIMAGEMASK;
    if (It.mask & LVIF_INDENT)
        It.iIndent =
            RowSelect() ? -2 : (t ? t->Level() : 0) - (FShowRoot ? 0 : 1) + (Item->HasCheckBox() ? 1 : 0);
}

namespace {
// The width of an edit window's text in its own font.
int EditorTextWidth(HWND Ed) {
    std::string text(static_cast<size_t>(std::max(0, GetWindowTextLength(Ed))) + 1, '\0');
    text.resize(
        static_cast<size_t>(std::max(0, GetWindowText(Ed, text.data(), static_cast<int>(text.size())))));
    HDC dc = GetDC(Ed);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(Ed, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(Ed, dc);
    return size.cx;
}
} // namespace

bool TFSCustomTreeListView::CanEdit(TFSListItem* Item) {
    if (!TFSCustomListView::CanEdit(Item)) return false;
    // The native editor starts with the native text, which is only blanks in the tree column.
    if (Item && EditedColumn() == 0 && !OwnersEditor() && HandleAllocated())
        if (HWND ed = reinterpret_cast<HWND>(SendMessage(Handle(), LVM_GETEDITCONTROL, 0, 0)))
            SetWindowText(ed, Item->Caption().c_str());
    return true;
}

LRESULT TFSCustomTreeListView::EditorMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    HWND ed = EditorWindow();
    LRESULT r = TFSCustomListView::EditorMessage(Msg, WParam, LParam);
    auto* row = dynamic_cast<TFSTreeListItem*>(EditedRow());
    if (!row || EditedColumn() != 0 || EditedIndex() < 0 || !ed || !IsWindow(ed)) return r;
    TRect label = row->DisplayRect(LVIR_LABEL);
    if (label.IsEmpty()) return r;
    label.Right -= 1;
    if (Msg == WM_WINDOWPOSCHANGING) {
        auto* wp = reinterpret_cast<WINDOWPOS*>(LParam);
        if (!wp) return r;
        wp->x = label.Left;
        wp->y = label.Top;
        if (OwnersEditor()) {
            wp->cx = label.Width();
        } else {
            // The native editor fits the caption with room for the caret, as it does elsewhere.
            wp->cx = EditorTextWidth(ed) + 10;
        }
        wp->cy = std::max(wp->cy, label.Height());
    } else if (Msg == WM_SHOWWINDOW && WParam) {
        UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (OwnersEditor() ? 0 : SWP_NOSIZE);
        SetWindowPos(ed, nullptr, label.Left - 1, label.Top, label.Width() + 2, label.Height(), flags);
    }
    return r;
}

TTreeCellLayout TFSCustomTreeListView::CellLayout(TFSTreeListItem* Row) {
    TTreeCellLayout l;
    int index = Row ? Row->GetIndex() : -1;
    if (!HandleAllocated() || index < 0) return l;
    TRect h0(0, 0, Columns()->Count() ? Columns()->Items(0)->Width() : ClientWidth(), 0);
    if (HWND hd = HeaderHandle()) SendMessage(hd, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&h0));
    TRect b;
    b.Left = LVIR_BOUNDS;
    if (!SendMessage(Handle(), LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&b))) return l;
    b.Left += h0.Left;
    b.Right = b.Left + h0.Width();
    l.Bounds = b;
    int level = Row->Level();
    int d = level + (FShowRoot ? 1 : 0);
    bool firstCheck = Checkboxes() && FCheckBoxAtFirst && !StateImages();
    int x = b.Left + (firstCheck ? FCheckBoxSpacing + 19 : 0);
    int hh = SmallImages()   ? SmallImages()->Width() / 2 - 3
             : StateImages() ? StateImages()->Width() / 2 - 3
                             : 7;
    if (!(level == 0 && !FShowRoot)) {
        int left = x + hh + (d - 1) * FIndent;
        l.Button = TRect(left, b.Top, left + 10, b.Bottom);
    }
    x += FIndent * d + 3;
    if (StateImages() && Row->GetStateIndex(2) >= 0) {
        l.Check = TRect(x, b.Top, x + StateImages()->Width(), b.Bottom);
        x += StateImages()->Width() + 3;
    } else if (Checkboxes() && Row->HasCheckBox()) {
        if (FCheckBoxAtFirst) {
            l.Check = TRect(b.Left + 3, b.Top, b.Left + 19, b.Bottom);
        } else {
            l.Check = TRect(x, b.Top, x + 16, b.Bottom);
            x += 19;
        }
    }
    if (SmallImages() && Row->ImageIndex() != -1) {
        l.Icon = TRect(x, b.Top, x + SmallImages()->Width(), b.Bottom);
        x += SmallImages()->Width();
    }
    l.Label = TRect(x, b.Top, b.Right, b.Bottom);
    return l;
}

namespace {
void DottedH(HDC DC, int X1, int X2, int Y, COLORREF C) {
    for (int x = X1; x < X2; ++x)
        if ((x & 1) == 0) SetPixel(DC, x, Y, C);
}
void DottedV(HDC DC, int X, int Y1, int Y2, COLORREF C) {
    for (int y = Y1; y < Y2; ++y)
        if ((y & 1) == 0) SetPixel(DC, X, y, C);
}
} // namespace

void TFSCustomTreeListView::DrawTreeCell(TFSTreeListItem* Row, bool Selected) {
    TTreeCellLayout l = CellLayout(Row);
    if (l.Bounds.IsEmpty()) return;
    HDC dc = Canvas()->GetHandle();
    int saved = SaveDC(dc);
    ScopeGuard restore([&] {
        RestoreDC(dc, saved);
        FFontChanged = true;
    });
    IntersectClipRect(dc, l.Bounds.Left, l.Bounds.Top, l.Bounds.Right, l.Bounds.Bottom);
    SetBkMode(dc, TRANSPARENT);
    COLORREF line = ColorToRGB(FLineColor);
    int level = Row->Level();
    int cx = (l.Button.Left + l.Button.Right) / 2, cy = (l.Bounds.Top + l.Bounds.Bottom) / 2;
    if (FShowLines && !(level == 0 && !FShowRoot)) {
        int end = !l.Icon.IsEmpty() ? l.Icon.Left : l.Label.Left;
        if (!FCheckBoxAtFirst && !l.Check.IsEmpty()) end = l.Check.Left;
        DottedH(dc, cx + 2, end, cy, line);
        switch (Row->PositionKind()) {
        case 1:
            DottedV(dc, cx, l.Bounds.Top, l.Bounds.Bottom, line);
            break;
        case 2:
            DottedV(dc, cx, cy, l.Bounds.Bottom, line);
            break;
        case 3:
            DottedV(dc, cx, l.Bounds.Top, cy, line);
            break;
        default:
            break;
        }
        int x = cx;
        TFSTreeListItem* up = Row->Parent();
        for (int i = FShowRoot ? level : level - 1; i > 0 && up; --i, up = up->Parent()) {
            x -= FIndent;
            // The parent's own position kind decides whether its line runs on past this row.
            auto* c = dynamic_cast<TFSTreeListItems*>(up->Owner());
            bool more = c && c->Items(c->ChildCount() - 1) != up;
            if (more) DottedV(dc, x, l.Bounds.Top, l.Bounds.Bottom, line);
        }
    }
    if (FShowButtons && Row->HasChildren() && !l.Button.IsEmpty()) {
        TRect box(cx - 4, cy - 4, cx + 5, cy + 5);
        HBRUSH face = CreateSolidBrush(ColorToRGB(Color()));
        FillRect(dc, &box, face);
        DeleteObject(face);
        COLORREF sign = ColorToRGB(FSignColor);
        for (int x = cx - 2; x <= cx + 2; ++x)
            SetPixel(dc, x, cy, sign);
        if (!Row->Expanded())
            for (int y = cy - 2; y <= cy + 2; ++y)
                SetPixel(dc, cx, y, sign);
        HBRUSH frame = CreateSolidBrush(line);
        FrameRect(dc, &box, frame);
        DeleteObject(frame);
    }
    if (!l.Check.IsEmpty()) {
        if (StateImages()) {
            int w = StateImages()->Width(), h = StateImages()->Height();
            StateImages()->Draw(Canvas(), l.Check.Left + (l.Check.Width() - w) / 2,
                                l.Check.Top + (l.Check.Height() - h) / 2, Row->GetStateIndex(2));
        } else {
            int top = l.Check.Top + (l.Check.Height() - 16) / 2;
            TRect box(l.Check.Left + 1, top + 1, l.Check.Right - 1, top + 15);
            DrawCheckFrame(this, dc, box, Enabled(), false, false, Row->Checked(), false);
        }
    }
    if (!l.Icon.IsEmpty()) {
        int h = SmallImages()->Height();
        SmallImages()->Draw(Canvas(), l.Icon.Left, l.Icon.Top + (l.Icon.Height() - h) / 2, Row->ImageIndex());
    }
    // While a cell is edited the caption is the editor's (column 0) or the list view's (another
    // column, drawn in the font's colour over the row).
    bool editing = EditedIndex() >= 0 && (EditedColumn() != 0 || EditedRow() == Row);
    if (!l.Label.IsEmpty() && !editing) {
        TRect r(l.Label.Left + 2, l.Label.Top + 2, l.Label.Right - 4, l.Label.Bottom - 2);
        TColor text = Font()->Color();
        if (Selected && !Focused() && !HideSelection())
            text = clBtnText;
        else if (Selected && Focused())
            text = clHighlightText;
        SelectObject(dc, Font()->GetHandle());
        SetTextColor(dc, ColorToRGB(text));
        SetBkMode(dc, TRANSPARENT); // the icon went through the canvas, whose brush made it opaque
        std::string caption = Row->Caption();
        DrawText(dc, caption.c_str(), -1, &r,
                 DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
}

void TFSCustomTreeListView::ChangeExpansion(TFSTreeListItem* Row, bool Expand) {
    // Selection and focus are held by index in the window: note them by row first.
    std::vector<TFSListItem*> selected;
    for (int i = -1; (i = static_cast<int>(SendMessage(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(i),
                                                       LVNI_SELECTED))) >= 0;)
        selected.push_back(Items()->GetItem(i));
    TFSListItem* focused = ItemFocused();
    Items()->BeginRedrawUpdate();
    Row->FExpanded = Expand;
    Items()->EndRedrawUpdate();
    ClearSelection();
    int rowIndex = Row->GetIndex();
    auto place = [&](TFSListItem* It) {
        int i = It ? It->GetIndex() : -1;
        return i < 0 ? rowIndex : i;
    };
    for (TFSListItem* it : selected) {
        LVITEM s;
        s.stateMask = s.state = LVIS_SELECTED;
        SendMessage(Handle(), LVM_SETITEMSTATE, place(it), reinterpret_cast<LPARAM>(&s));
    }
    if (focused) {
        LVITEM s;
        s.stateMask = s.state = LVIS_FOCUSED;
        SendMessage(Handle(), LVM_SETITEMSTATE, place(focused), reinterpret_cast<LPARAM>(&s));
    }
}

bool TFSCustomTreeListView::HandleClick(TMessage& M) {
    TPoint p{GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)};
    auto* row = dynamic_cast<TFSTreeListItem*>(GetItemAt(p.X, p.Y));
    if (!row) return false;
    TTreeCellLayout l = CellLayout(row);
    if (FShowButtons && l.Button.Contains(p)) {
        if (!row->HasChildren()) return false;
        row->SetExpanded(!row->Expanded());
        return true;
    }
    if (Checkboxes() && row->HasCheckBox() && l.Check.Contains(p)) {
        ToggleChecked(row);
        return true;
    }
    if (M.Msg == WM_LBUTTONDBLCLK && FDblClickExpand && row->HasChildren())
        row->SetExpanded(!row->Expanded());
    return false;
}
