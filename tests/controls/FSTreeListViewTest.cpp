// The tree-list view: visible rows and position kinds, expand and collapse with the selection
// following its rows, the button and check box by mouse, and the tree cell's pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListViewFixture.h"
#include "controls/FSTreeListView.h"
#include "vcl/Bitmap.h"
#include "vcl/Edits.h"
#include "vcl/ImgList.h"

namespace {
class TreeListViewTest : public SkinnedFormTest {
protected:
    // A (children A1 and A2, A1 with A1a and A1b) and B.
    TFSTreeListView* MakeTree() {
        auto* tv = new TFSTreeListView(Form);
        tv->SetParent(Form);
        tv->SetBounds(0, 0, 400, 300);
        tv->Columns()->Add()->SetCaption("Name");
        tv->Columns()->Items(0)->SetWidth(200);
        tv->Columns()->Add()->SetCaption("Progress");
        A = tv->Items()->Add();
        A->SetCaption("A");
        A1 = A->Items()->Add();
        A1->SetCaption("A1");
        A1->Items()->Add()->SetCaption("A1a");
        A1->Items()->Add()->SetCaption("A1b");
        A2 = A->Items()->Add();
        A2->SetCaption("A2");
        B = tv->Items()->Add();
        B->SetCaption("B");
        return tv;
    }
    // The view painted into View; Pixel reads it back as 0xRRGGBB.
    void PaintView(TFSTreeListView* Tv) {
        View.SetPixelFormat(pf32bit);
        View.SetSize(Tv->ClientWidth(), Tv->ClientHeight());
        Tv->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(View.Canvas()->GetHandle()), 0);
        Tv->Perform(WM_PAINT, reinterpret_cast<WPARAM>(View.Canvas()->GetHandle()), 0);
    }
    uint32_t Pixel(int X, int Y) { return reinterpret_cast<uint32_t*>(View.ScanLine(Y))[X] & 0xFFFFFF; }
    TBitmap View;
    int NativeCount(TFSTreeListView* Tv) {
        return static_cast<int>(SendMessage(Tv->Handle(), LVM_GETITEMCOUNT, 0, 0));
    }
    TFSTreeListItem *A = nullptr, *A1 = nullptr, *A2 = nullptr, *B = nullptr;

    // The editor's rectangle in the view's client coordinates.
    static TRect EditorRect(TFSTreeListView* Tv, HWND Ed) {
        RECT r;
        GetWindowRect(Ed, &r);
        TPoint o = Tv->ClientOrigin();
        return TRect(r.Left - o.X, r.Top - o.Y, r.Right - o.X, r.Bottom - o.Y);
    }

public:
    std::vector<std::string> Log;
    TEdit* EditBox = nullptr;
    HWND Editor(TFSCustomListView*) { return EditBox ? EditBox->Handle() : nullptr; }
    void CheckItem(TObject*, TFSListItem* Item, bool Checked) {
        Log.push_back(Item->Caption() + (Checked ? " on" : " off"));
    }
};

void Click(TFSTreeListView* Tv, TPoint P) {
    SendMessage(Tv->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(P.X, P.Y));
    SendMessage(Tv->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(P.X, P.Y));
}

TPoint Centre(const TRect& R) {
    return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
}
} // namespace

TEST_F(TreeListViewTest, VisibleRowsAndPositionKinds) {
    TFSTreeListView* tv = MakeTree();
    EXPECT_EQ(tv->Items()->GetCount(), 2);
    EXPECT_EQ(NativeCount(tv), 2);
    A->SetExpanded(true);
    EXPECT_EQ(tv->Items()->GetCount(), 4);
    EXPECT_EQ(NativeCount(tv), 4);
    EXPECT_EQ(tv->Items()->GetTotalCount(), 6);
    EXPECT_EQ(tv->Items()->GetTotalItem(3)->Caption(), "A1b");
    EXPECT_EQ(tv->Items()->GetItem(2), A2);
    EXPECT_EQ(A2->PositionKind(), 3);
    EXPECT_EQ(tv->Items()->GetItem(0), A);
    EXPECT_EQ(A->PositionKind(), 2);
    EXPECT_EQ(tv->Items()->GetItem(3), B);
    EXPECT_EQ(B->PositionKind(), 3);
    EXPECT_EQ(tv->Items()->GetItem(1), A1);
    EXPECT_EQ(A1->PositionKind(), 1);
    EXPECT_EQ(tv->Items()->GetItem(4), nullptr);
    EXPECT_EQ(B->GetIndex(), 3);
    EXPECT_EQ(A1->Items()->Items(0)->GetIndex(), -1) << "under a collapsed row";
    EXPECT_EQ(A->GetStateIndex(), 1);
    EXPECT_EQ(A1->GetStateIndex(), 0);
    EXPECT_EQ(B->GetStateIndex(), -1);
    EXPECT_EQ(A1->Level(), 1);
    EXPECT_EQ(A1->Parent(), A);
}

TEST_F(TreeListViewTest, CollapsingMovesSelectionToTheRowAndKeepsTheOthers) {
    TFSTreeListView* tv = MakeTree();
    tv->SetMultiSelect(true);
    A->SetExpanded(true);
    A1->SetExpanded(true);
    ASSERT_EQ(NativeCount(tv), 6);
    A2->SetSelected(true);
    B->SetSelected(true);
    B->SetFocused(true);
    A->SetExpanded(false);
    EXPECT_EQ(NativeCount(tv), 2);
    EXPECT_TRUE(A->Selected()) << "the hidden selected row's state goes to A";
    EXPECT_TRUE(B->Selected());
    EXPECT_TRUE(B->Focused()) << "B keeps its own states at its new index";
    EXPECT_EQ(tv->SelCount(), 2);
    A->SetExpanded(true);
    EXPECT_EQ(NativeCount(tv), 6) << "A1 stays expanded under A";
    EXPECT_TRUE(B->Selected());
    EXPECT_FALSE(A2->Selected());
}

TEST_F(TreeListViewTest, ButtonAndCheckBoxByMouse) {
    TFSTreeListView* tv = MakeTree();
    Click(tv, Centre(tv->CellLayout(A).Button));
    EXPECT_TRUE(A->Expanded());
    EXPECT_EQ(NativeCount(tv), 4);
    Click(tv, Centre(tv->CellLayout(B).Button));
    EXPECT_FALSE(B->Expanded()) << "a row without children has nothing to expand";
    EXPECT_TRUE(B->Selected()) << "the click falls through to selection";
    tv->SetCheckboxes(true);
    tv->OnCheckItem = MakeEvent<&TreeListViewTest::CheckItem>(this);
    B->SetHasCheckBox(false);
    EXPECT_TRUE(tv->CellLayout(B).Check.IsEmpty()) << "no check rectangle without a check box";
    Click(tv, Centre(tv->CellLayout(A2).Check));
    EXPECT_TRUE(A2->Checked());
    tv->SetCheckBoxAtFirst(true);
    TTreeCellLayout first = tv->CellLayout(A2);
    EXPECT_EQ(first.Check.Left, first.Bounds.Left + 3);
    Click(tv, Centre(first.Check));
    EXPECT_FALSE(A2->Checked());
    EXPECT_EQ(Log, (std::vector<std::string>{"A2 on", "A2 off"}));
}

TEST_F(TreeListViewTest, TreeCellIsDrawnAfterTheRow) {
    TFSTreeListView* tv = MakeTree();
    PaintView(tv);
    TTreeCellLayout l = tv->CellLayout(A);
    TPoint c = Centre(l.Button);
    EXPECT_EQ(Pixel(c.X, c.Y), 0x294272u) << "the sign's centre";
    EXPECT_EQ(Pixel(c.X, c.Y - 2), 0x294272u) << "a plus while collapsed";
    EXPECT_EQ(Pixel(c.X - 4, c.Y), 0x919191u) << "the button's frame";
    // The caption is drawn by the view in the label rectangle.
    bool ink = false;
    for (int x = l.Label.Left; x < l.Label.Left + 12; ++x)
        for (int y = l.Label.Top; y < l.Label.Bottom; ++y)
            ink = ink || Pixel(x, y) != Pixel(l.Label.Right - 2, y);
    EXPECT_TRUE(ink);
}

namespace {
struct TRowBrush {
    TColor Colour = static_cast<TColor>(0x0000FF); // red
    void Draw(TFSCustomListView* Sender, TFSListItem*, TCustomDrawState, bool& DefaultDraw) {
        DefaultDraw = true;
        Sender->Canvas()->Brush()->SetColor(Colour);
    }
};
} // namespace

// The main window's alternating rows: a colour chosen for the row reaches every cell, texts included.
TEST_F(TreeListViewTest, ARowsBackgroundFillsEveryCell) {
    TFSTreeListView* tv = MakeTree();
    tv->SetRowSelect(true);
    tv->SetCheckboxes(true);
    tv->Columns()->Add()->SetCaption("Third");
    for (TFSTreeListItem* r : {A, B}) {
        r->SubItems()->Add("sub one");
        r->SubItems()->Add("sub two");
    }
    TRowBrush brush;
    tv->OnCustomDrawItem = MakeEvent<&TRowBrush::Draw>(&brush);
    // An icon drawn through the canvas before the caption, as the task rows have.
    auto* icons = new TImageList(Form);
    icons->SetWidth(16);
    icons->SetHeight(16);
    TBitmap picture;
    picture.SetSize(16, 16);
    picture.Canvas()->Brush()->SetColor(clBlack);
    picture.Canvas()->FillRect(TRect(0, 0, 16, 16));
    icons->AddMasked(&picture, clFuchsia);
    tv->SetSmallImages(icons);
    for (TFSTreeListItem* r : {A, B})
        r->SetImageIndex(0);
    PaintView(tv);
    TRect row = B->DisplayRect(LVIR_BOUNDS);
    const int y = row.Top + 2;
    std::string others;
    for (int x = tv->CellLayout(B).Label.Left; x < row.Right; ++x)
        if (Pixel(x, y) != 0xFF0000u) others += std::to_string(x) + " ";
    EXPECT_EQ(others, "") << "no text leaves a box of another colour behind it";

    // A selected row is one colour too, its caption's cell included.
    brush.Colour = clWhite; // the view's own colour, as the main window's even rows
    Form->Show();
    tv->SetFocus();
    A->SetSelected(true);
    PaintView(tv);
    TRect sel = A->DisplayRect(LVIR_BOUNDS);
    const uint32_t fill = Pixel(sel.Right - 2, sel.Top + 2);
    EXPECT_NE(fill, Pixel(sel.Right - 2, row.Top + 2)) << "the selection shows";
    others.clear();
    for (int x = tv->CellLayout(A).Label.Left; x < sel.Right; ++x)
        if (Pixel(x, sel.Top + 2) != fill) others += std::to_string(x) + " ";
    EXPECT_EQ(others, "");
}

// The tree column's native text is only blanks: the editor gets the caption, and stands on the
// label as wide as the caption plus room for the caret.
TEST_F(TreeListViewTest, TheNativeEditorHoldsTheCaptionOnTheLabel) {
    TFSTreeListView* tv = MakeTree();
    A->SetExpanded(true);
    A2->SetCaption("Second clip of the batch");
    ASSERT_TRUE(A2->EditSubItem(0));
    HWND ed = reinterpret_cast<HWND>(SendMessage(tv->Handle(), LVM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(ed, nullptr);
    char text[256] = {};
    GetWindowText(ed, text, sizeof text);
    EXPECT_STREQ(text, "Second clip of the batch");
    EXPECT_EQ(GetWindowLong(ed, GWL_STYLE) & (ES_CENTER | ES_RIGHT), 0) << "the text starts at the left";
    TBitmap measure;
    measure.Canvas()->Font()->Assign(tv->Font());
    TRect label = A2->DisplayRect(LVIR_LABEL);
    TRect r = EditorRect(tv, ed);
    EXPECT_EQ(r.Left, label.Left);
    EXPECT_EQ(r.Top, label.Top);
    EXPECT_EQ(r.Width(), measure.Canvas()->TextWidth("Second clip of the batch") + 10);
    EXPECT_GE(r.Height(), label.Height());
    SendMessage(ed, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(A2->Caption(), "Second clip of the batch") << "an unchanged caption comes back unchanged";
}

TEST_F(TreeListViewTest, TheOwnersEditorTakesTheWholeLabel) {
    TFSTreeListView* tv = MakeTree();
    EditBox = new TEdit(Form);
    EditBox->SetParent(tv);
    EditBox->SetVisible(false);
    tv->OnGetEditControl = MakeEvent<&TreeListViewTest::Editor>(this);
    ASSERT_TRUE(B->EditSubItem(0));
    EXPECT_EQ(EditBox->GetText(), "B");
    TRect label = B->DisplayRect(LVIR_LABEL);
    TRect r = EditorRect(tv, EditBox->Handle());
    EXPECT_EQ(r.Left, label.Left);
    EXPECT_EQ(r.Top, label.Top);
    EXPECT_EQ(r.Width(), label.Width() - 1);
    EXPECT_GE(r.Height(), label.Height());
}

// While another column of a selected row is edited the focus is in the editor; the caption keeps
// the font's colour rather than the colour of a selection without focus.
TEST_F(TreeListViewTest, TheCaptionKeepsTheFontColourWhileAnotherColumnIsEdited) {
    TFSTreeListView* tv = MakeTree();
    tv->Font()->SetColor(static_cast<TColor>(0x0000FF)); // red
    tv->SetHideSelection(false);                         // as the task lists have it
    EditBox = new TEdit(Form);
    EditBox->SetParent(tv);
    EditBox->SetVisible(false);
    tv->OnGetEditControl = MakeEvent<&TreeListViewTest::Editor>(this);
    B->SetCaption("WWWWWWWW");
    tv->SetFocus();
    B->SetSelected(true);
    ASSERT_TRUE(B->EditSubItem(1));
    ASSERT_FALSE(tv->Focused());
    PaintView(tv);
    TRect label = B->DisplayRect(LVIR_LABEL);
    int red = 0, dark = 0;
    for (int x = label.Left; x < label.Left + 60; ++x)
        for (int y = label.Top; y < label.Bottom; ++y) {
            uint32_t p = Pixel(x, y);
            int r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (r > 0xA0 && g < 0x60 && b < 0x60) ++red;
            if (r < 0x40 && g < 0x40 && b < 0x40) ++dark;
        }
    EXPECT_GT(red, 10) << "the caption in the font's colour";
    EXPECT_EQ(dark, 0) << "and in no other";
}
