// The skinned list view: the row stream and its damaged forms, column width rules, rows asked
// for at paint time, the progress column's pixels, check boxes, sorting and sort marks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ListViewFixture.h"
#include "controls/FSListView.h"
#include "gdi/Gdi.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"
#include "skin/SkinEngine.h"
#include "vcl/Bitmap.h"
#include "vcl/Edits.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace {
class ListViewTest : public SkinnedFormTest {
protected:
    TFSListView* MakeView(int Rows) {
        auto* lv = new TFSListView(Form);
        lv->SetParent(Form);
        lv->SetBounds(0, 0, 400, 300);
        lv->SetViewStyle(vsReport);
        for (const char* c : {"Name", "Size", "Progress"}) {
            TFSListColumn* col = lv->Columns()->Add();
            col->SetCaption(c);
            col->SetWidth(120);
        }
        for (int i = 0; i < Rows; ++i) {
            TFSListItem* it = lv->Items()->Add();
            it->SetCaption("Row " + std::to_string(i));
            it->SubItems()->Add(std::to_string(i * 10));
            it->SubItems()->Add(std::to_string(i * 10) + "%");
        }
        return lv;
    }
    std::string NativeText(TFSListView* lv, int Row, int Sub) {
        char buf[64] = {};
        LVITEM it;
        it.iSubItem = Sub;
        it.pszText = buf;
        it.cchTextMax = sizeof buf;
        SendMessage(lv->Handle(), LVM_GETITEMTEXT, Row, reinterpret_cast<LPARAM>(&it));
        return buf;
    }
    std::vector<std::string> Log;

public:
    void Deleted(TObject* Sender, TFSListItem* Item) {
        auto* lv = static_cast<TFSListView*>(Sender);
        Log.push_back("delete " + Item->Caption() + " of " + std::to_string(lv->Items()->Count()));
        EXPECT_EQ(lv->Items()->IndexOf(Item), -1) << "a row being freed is out of the collection";
    }
    void CheckItem(TObject*, TFSListItem* Item, bool Checked) {
        Log.push_back("check " + Item->Caption() + (Checked ? " on" : " off"));
    }
    void MarkChanged(TObject* Sender) {
        Log.push_back("mark " + static_cast<TFSListColumn*>(Sender)->Caption());
    }
    void Data(TObject*, TFSListItem* Item) {
        Item->SetCaption("Owner " + std::to_string(Item->GetIndex()));
        Item->SubItems()->Add("x");
    }
    HWND Editor(TFSCustomListView*) { return EditBox ? EditBox->Handle() : nullptr; }
    void Edited(TObject*, TFSListItem*, std::string& S) {
        Log.push_back("edited " + S);
        S += "!";
    }
    TEdit* EditBox = nullptr;
    void CompareData(TObject*, TFSListItem* A, TFSListItem* B, int, int& C) {
        C = static_cast<int>(B->Data() - A->Data());
    }
};

void FillRow(TFSListItem* It, int I) {
    It->SetCaption(I == 1 ? std::string(300, 'x') : "R\xc3\xa9" + std::to_string(I));
    It->SubItems()->Add("a" + std::to_string(I));
    It->SubItems()->Add("b");
    It->SetSubItemImages(1, 7 + I);
    It->SetImageIndex(I);
    It->SetImage(TItemImage::Overlay, 2);
    It->SetImage(TItemImage::State, 1);
    It->SetGroupID(3);
    It->SetItemTag(40 + I);
    It->SetHasCheckBox(I != 2);
    It->SetChecked(I == 0);
    It->SetData(1000 + I);
}
} // namespace

TEST_F(ListViewTest, ItemStreamRoundTrip) {
    TFSListItems src(nullptr);
    for (int i = 0; i < 3; ++i)
        FillRow(src.Add(), i);
    TMemoryStream s;
    src.WriteItemData(s);
    // Header: version, size, count; the 300-character caption still counts 510 bytes.
    const auto* bytes = static_cast<const uint8_t*>(s.Memory());
    EXPECT_EQ(bytes[0], 1);
    int32_t size, count;
    std::memcpy(&size, bytes + 1, 4);
    std::memcpy(&count, bytes + 5, 4);
    EXPECT_EQ(count, 3);
    int expected = 0;
    for (int i = 0; i < 3; ++i) {
        int capLen = static_cast<int>(src[i]->Caption().size());
        expected += 31 + 1 + std::min(capLen * 2, 510) + (3 + 2 * 2) + (3 + 1 * 2);
    }
    EXPECT_EQ(size, expected);

    TFSListItems dst(nullptr);
    dst.Add()->SetCaption("gone");
    s.SetPosition(0);
    dst.ReadItemData(s);
    ASSERT_EQ(dst.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        TFSListItem* a = src[i];
        TFSListItem* b = dst[i];
        std::string caption = i == 1 ? std::string(255, 'x') : a->Caption();
        EXPECT_EQ(b->Caption(), caption);
        EXPECT_EQ(b->SubItems()->Count(), 2);
        EXPECT_EQ(b->SubItems()->Get(0), a->SubItems()->Get(0));
        EXPECT_EQ(b->SubItemImages(0), -1);
        EXPECT_EQ(b->SubItemImages(1), 7 + i);
        EXPECT_EQ(b->ImageIndex(), i);
        EXPECT_EQ(b->OverlayIndex(), 2);
        EXPECT_EQ(b->StateIndex(), 1);
        EXPECT_EQ(b->GroupID(), 3);
        EXPECT_EQ(b->ItemTag(), 40 + i);
        EXPECT_EQ(b->HasCheckBox(), i != 2);
        EXPECT_EQ(b->Checked(), i == 0);
        EXPECT_EQ(b->Data(), 1000 + i);
    }
}

TEST_F(ListViewTest, DamagedItemStreamsLeaveTheListEmpty) {
    TFSListItems src(nullptr);
    for (int i = 0; i < 3; ++i)
        FillRow(src.Add(), i);
    TMemoryStream good;
    src.WriteItemData(good);
    std::vector<uint8_t> all(static_cast<const uint8_t*>(good.Memory()),
                             static_cast<const uint8_t*>(good.Memory()) + good.Size());
    auto patched = [&](size_t At, std::vector<uint8_t> Bytes) {
        auto b = all;
        std::copy(Bytes.begin(), Bytes.end(), b.begin() + At);
        return b;
    };
    struct TCase {
        const char* Name;
        std::vector<uint8_t> Bytes;
    };
    std::vector<TCase> cases = {
        {"cut in the header", {all.begin(), all.begin() + 6}},
        {"cut in a row", {all.begin(), all.begin() + 40}},
        {"cut in the images", {all.begin(), all.end() - 1}},
        {"absurd count", patched(5, {0xff, 0xff, 0xff, 0x7f})},
        {"negative count", patched(5, {0xff, 0xff, 0xff, 0xff})},
        {"absurd sub-items", patched(9 + 12, {0xff, 0xff, 0xff, 0x0f})},
    };
    for (const TCase& c : cases) {
        TFSListItems dst(nullptr);
        TMemoryStream s;
        s.WriteBuffer(c.Bytes.data(), static_cast<int32_t>(c.Bytes.size()));
        s.SetPosition(0);
        EXPECT_THROW(dst.ReadItemData(s), EReadError) << c.Name;
        EXPECT_EQ(dst.Count(), 0) << c.Name;
    }
    TFSListItems dst(nullptr);
    dst.Add();
    TMemoryStream other;
    uint8_t v2 = 2;
    other.WriteBuffer(&v2, 1);
    other.SetPosition(0);
    dst.ReadItemData(other);
    EXPECT_EQ(dst.Count(), 0) << "another version reads as no rows";
}

TEST_F(ListViewTest, OlderByteStreamIsRead) {
    // Size, count, one row "ab" with one sub-item "c", then its image.
    std::vector<uint8_t> row(31, 0);
    row[12] = 1; // one sub-item
    row[24] = 1; // has a check box
    row[30] = 2; // caption length
    std::vector<uint8_t> body = {1, 0, 0, 0};
    body.insert(body.end(), row.begin(), row.end());
    for (int b : {int('a'), int('b'), 1, int('c'), 5, 0})
        body.push_back(static_cast<uint8_t>(b));
    int32_t total = static_cast<int32_t>(body.size()) + 4;
    TMemoryStream s;
    s.WriteBuffer(&total, 4);
    s.WriteBuffer(body.data(), static_cast<int32_t>(body.size()));
    s.SetPosition(0);
    TFSListItems dst(nullptr);
    dst.ReadOldData(s);
    ASSERT_EQ(dst.Count(), 1);
    EXPECT_EQ(dst[0]->Caption(), "ab");
    EXPECT_EQ(dst[0]->SubItems()->Get(0), "c");
    EXPECT_EQ(dst[0]->SubItemImages(0), 5);
}

TEST_F(ListViewTest, ColumnWidthRules) {
    TFSListColumns cols(nullptr);
    TFSListColumn* c = cols.Add();
    EXPECT_EQ(c->Width(), 50);
    c->SetMinWidth(20);
    c->SetWidth(10);
    EXPECT_EQ(c->Width(), 20);
    c->SetWidth(500);
    EXPECT_EQ(c->Width(), 500) << "MaxWidth 0 is no maximum";
    c->SetMaxWidth(300);
    c->SetWidth(400);
    EXPECT_EQ(c->Width(), 300);
    c->SetWidth(-1);
    EXPECT_EQ(c->Width(), -1) << "an auto-size code passes";
    c->SetSortMark(smsNone);
    c->CycleSortMark();
    EXPECT_EQ(c->SortMark(), smsAsc);
    c->CycleSortMark();
    EXPECT_EQ(c->SortMark(), smsDesc);
    c->CycleSortMark();
    EXPECT_EQ(c->SortMark(), smsAsc);
    // Sharing 300 pixels between two AutoSize columns next to a fixed one of 100.
    TFSListColumns share(nullptr);
    share.Add()->SetWidth(100);
    TFSListColumn* a = share.Add();
    TFSListColumn* b = share.Add();
    a->SetAutoSize(true);
    b->SetAutoSize(true);
    b->SetMaxWidth(50);
    share.DistributeWidth(401);
    EXPECT_EQ(b->Width(), 50);
    EXPECT_EQ(a->Width(), 251);
}

TEST_F(ListViewTest, ClearReportsEachRowAfterItLeftTheList) {
    TFSListView* lv = MakeView(3);
    lv->OnDeletion = MakeEvent<&ListViewTest::Deleted>(this);
    lv->Items()->Clear();
    EXPECT_EQ(Log, (std::vector<std::string>{"delete Row 2 of 2", "delete Row 1 of 1", "delete Row 0 of 0"}));
    EXPECT_EQ(SendMessage(lv->Handle(), LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(ListViewTest, RowsAreAskedForAtPaintTime) {
    TFSListView* lv = MakeView(1000);
    EXPECT_EQ(SendMessage(lv->Handle(), LVM_GETITEMCOUNT, 0, 0), 1000);
    EXPECT_EQ(NativeText(lv, 999, 0), "Row 999");
    EXPECT_EQ(NativeText(lv, 5, 1), "50");
    lv->Items()->GetItem(5)->SubItems()->Put(0, "changed");
    EXPECT_EQ(NativeText(lv, 5, 1), "changed") << "nothing is copied ahead";
    lv->Items()->Delete(0);
    EXPECT_EQ(SendMessage(lv->Handle(), LVM_GETITEMCOUNT, 0, 0), 999);
    lv->Items()->BeginUpdate();
    for (int i = 0; i < 10; ++i)
        lv->Items()->Add()->SetCaption("new");
    EXPECT_EQ(SendMessage(lv->Handle(), LVM_GETITEMCOUNT, 0, 0), 999) << "the count waits for the update";
    lv->Items()->EndUpdate();
    EXPECT_EQ(SendMessage(lv->Handle(), LVM_GETITEMCOUNT, 0, 0), 1009);
    // The rows are the collection's: a new window keeps them and the selection.
    lv->SetItemIndex(7);
    lv->SetMultiSelect(true);
    EXPECT_EQ(SendMessage(lv->Handle(), LVM_GETITEMCOUNT, 0, 0), 1009);
    EXPECT_EQ(lv->ItemIndex(), 7);
}

TEST_F(ListViewTest, ProgressColumnDrawsABarFromTheCellText) {
    TFSListView* lv = MakeView(3);
    lv->SetProgressColumn(0);
    EXPECT_EQ(lv->ProgressColumn(), -1);
    lv->SetProgressColumn(2);
    lv->SetProgressSkin("ProgressBar");
    ASSERT_NE(lv->ProgressPart(), nullptr);
    lv->Items()->GetItem(0)->SubItems()->Put(1, "45%");
    lv->Items()->GetItem(1)->SubItems()->Put(1, "abc");
    lv->Items()->GetItem(2)->SubItems()->Put(1, "100");
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(lv->ClientWidth(), lv->ClientHeight());
    lv->Perform(WM_PAINT, reinterpret_cast<WPARAM>(b.Canvas()->GetHandle()), 0);
    auto cellPixel = [&](int Row, int Percent) {
        TRect r = lv->SubItemRect(Row, 2, LVIR_BOUNDS);
        int x = r.Left + r.Width() * Percent / 100, y = (r.Top + r.Bottom) / 2 + 3;
        return reinterpret_cast<uint32_t*>(b.ScanLine(y))[x] & 0xFFFFFF;
    };
    // The row's own ground, beside its short size text.
    const TRect ground = lv->SubItemRect(1, 1, LVIR_BOUNDS);
    uint32_t bk =
        reinterpret_cast<uint32_t*>(b.ScanLine((ground.Top + ground.Bottom) / 2 + 3))[ground.Right - 4] &
        0xFFFFFF;
    uint32_t done = cellPixel(0, 10), track = cellPixel(0, 90);
    EXPECT_NE(done, track) << "45 percent: done share and track differ";
    EXPECT_NE(track, bk) << "the track is drawn";
    EXPECT_EQ(cellPixel(2, 90), done) << "100 fills the whole cell";
    EXPECT_EQ(cellPixel(1, 90), bk) << "text that is not a number stays text";
}

TEST_F(ListViewTest, CheckBoxesToggleByClickUnlessTheRowHidesIt) {
    TFSListView* lv = MakeView(3);
    lv->SetCheckboxes(true);
    lv->OnCheckItem = MakeEvent<&ListViewTest::CheckItem>(this);
    lv->Items()->GetItem(1)->SetHasCheckBox(false);
    auto stateIconAt = [&](int Row) {
        TRect r = lv->Items()->GetItem(Row)->DisplayRect(LVIR_BOUNDS);
        for (int x = r.Left; x < r.Left + 40; ++x) {
            LVHITTESTINFO hi;
            hi.pt = {x, (r.Top + r.Bottom) / 2};
            if (SendMessage(lv->Handle(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)) == Row &&
                hi.flags == LVHT_ONITEMSTATEICON)
                return hi.pt;
        }
        return TPoint{-1, -1};
    };
    TPoint p = stateIconAt(0);
    ASSERT_GE(p.X, 0);
    SendMessage(lv->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.X, p.Y));
    SendMessage(lv->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(p.X, p.Y));
    EXPECT_TRUE(lv->Items()->GetItem(0)->Checked());
    TRect row1 = lv->Items()->GetItem(1)->DisplayRect(LVIR_BOUNDS);
    SendMessage(lv->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.X, (row1.Top + row1.Bottom) / 2));
    SendMessage(lv->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(p.X, (row1.Top + row1.Bottom) / 2));
    EXPECT_FALSE(lv->Items()->GetItem(1)->Checked()) << "a row without a check box cannot be toggled";
    lv->Items()->GetItem(2)->SetFocused(true);
    SendMessage(lv->Handle(), WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(lv->Items()->GetItem(2)->Checked());
    EXPECT_EQ(Log, (std::vector<std::string>{"check Row 0 on", "check Row 2 on"}));
}

TEST_F(ListViewTest, SortingAndHeaderSortMarks) {
    TFSListView* lv = MakeView(0);
    for (const char* c : {"pear", "apple", "fig"})
        lv->Items()->Add()->SetCaption(c);
    lv->SetSortType(stText);
    EXPECT_EQ(lv->Items()->GetItem(0)->Caption(), "apple");
    EXPECT_EQ(lv->Items()->GetItem(2)->Caption(), "pear");
    lv->Items()->GetItem(0)->SetCaption("zucchini");
    EXPECT_EQ(lv->Items()->GetItem(2)->Caption(), "zucchini") << "a caption write sorts again";
    lv->SetSortType(stNone);
    for (int i = 0; i < 3; ++i)
        lv->Items()->GetItem(i)->SetData(i);
    lv->OnCompare = MakeEvent<&ListViewTest::CompareData>(this);
    lv->AlphaSort();
    EXPECT_EQ(lv->Items()->GetItem(0)->Data(), 2);

    lv->SetShowSortMark(true);
    lv->OnSortMarkChange = MakeEvent<&ListViewTest::MarkChanged>(this);
    ASSERT_NE(lv->HeaderHandle(), nullptr);
    auto clickHeader = [&](int Column) {
        NMHEADER hn{};
        hn.hdr.hwndFrom = lv->HeaderHandle();
        hn.hdr.code = HDN_ITEMCLICK;
        hn.iItem = Column;
        SendMessage(lv->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&hn));
    };
    clickHeader(0);
    clickHeader(0);
    clickHeader(1);
    EXPECT_EQ(lv->Columns()->Items(0)->SortMark(), smsNone);
    EXPECT_EQ(lv->Columns()->Items(1)->SortMark(), smsAsc);
    EXPECT_EQ(Log, (std::vector<std::string>{"mark Name", "mark Name", "mark Name", "mark Size"}));
}

TEST_F(ListViewTest, HeaderTakesTheSkinsHeight) {
    TFSListView* lv = MakeView(2);
    ASSERT_NE(lv->HeadSkin(), nullptr);
    RECT r;
    GetWindowRect(lv->HeaderHandle(), &r);
    EXPECT_EQ(r.Bottom - r.Top, 28) << "part 0 of the Header item";
    lv->SetHeaderHeight(30);
    GetWindowRect(lv->HeaderHandle(), &r);
    EXPECT_EQ(r.Bottom - r.Top, 30);
}

TEST_F(ListViewTest, OwnerDataRowsComeFromOnDataUntilTheFirstAdd) {
    TFSListView* lv = MakeView(0);
    lv->SetOwnerData(true);
    lv->OnData = MakeEvent<&ListViewTest::Data>(this);
    SendMessage(lv->Handle(), LVM_SETITEMCOUNT, 100000, 0);
    EXPECT_EQ(NativeText(lv, 99999, 0), "Owner 99999");
    EXPECT_EQ(NativeText(lv, 7, 1), "x");
    lv->Items()->BeginUpdate();
    lv->Items()->EndUpdate();
    EXPECT_EQ(SendMessage(lv->Handle(), LVM_GETITEMCOUNT, 0, 0), 100000) << "the owner's count stands";
    lv->Items()->Add()->SetCaption("own");
    EXPECT_EQ(SendMessage(lv->Handle(), LVM_GETITEMCOUNT, 0, 0), 1) << "the rows are now the list's";
    EXPECT_EQ(NativeText(lv, 0, 0), "own");
}

TEST_F(ListViewTest, DragShowsTheInsertMarkAndScrollsNearTheEdges) {
    TFSListView* lv = MakeView(200);
    TRect r3 = lv->Items()->GetItem(3)->DisplayRect(LVIR_BOUNDS);
    bool after = true;
    int at = lv->InsertPosition(r3.Left + 30, r3.Top + 2, after);
    EXPECT_EQ(at, 3);
    EXPECT_FALSE(after) << "the upper half inserts before the row";
    at = lv->InsertPosition(r3.Left + 30, r3.Bottom - 2, after);
    EXPECT_TRUE(at == 3 ? after : at == 4 && !after) << "the lower half inserts after the row";
    lv->SetInsertMark(at, after);
    LVINSERTMARK m;
    SendMessage(lv->Handle(), LVM_GETINSERTMARK, 0, reinterpret_cast<LPARAM>(&m));
    EXPECT_EQ(m.iItem, at);
    EXPECT_EQ((m.dwFlags & LVIM_AFTER) != 0, after);

    lv->Items()->GetItem(100)->MakeVisible(false);
    int top = static_cast<int>(SendMessage(lv->Handle(), LVM_GETTOPINDEX, 0, 0));
    bool accept = true;
    lv->DragOver(lv, 50, 10, dsDragMove, accept);
    EXPECT_TRUE(lv->AutoScrolling());
    EXPECT_EQ(lv->AutoScrollStep().Y, -30);
    SendMessage(lv->Handle(), WM_TIMER, TFSListView::AutoScrollTimerId, 0);
    EXPECT_LT(SendMessage(lv->Handle(), LVM_GETTOPINDEX, 0, 0), top) << "each tick scrolls up";
    lv->DragOver(lv, 50, lv->ClientHeight() - 10, dsDragMove, accept);
    EXPECT_EQ(lv->AutoScrollStep().Y, 30);
    lv->DragOver(lv, 50, lv->ClientHeight() / 2, dsDragMove, accept);
    EXPECT_FALSE(lv->AutoScrolling()) << "out of the band the timer stops";
    lv->DoEndDrag(nullptr, 0, 0);
    EXPECT_EQ(lv->InsertMarkIndex(), -1);
}

TEST_F(ListViewTest, EditingAnyColumnWithTheOwnersEditor) {
    TFSListView* lv = MakeView(3);
    EditBox = new TEdit(Form);
    EditBox->SetParent(lv);
    EditBox->SetVisible(false);
    lv->OnGetEditControl = MakeEvent<&ListViewTest::Editor>(this);
    lv->OnEdited = MakeEvent<&ListViewTest::Edited>(this);
    TFSListItem* row = lv->Items()->GetItem(1);
    row->SubItems()->Delete(1); // one sub-item left
    ASSERT_TRUE(row->EditSubItem(3));
    EXPECT_TRUE(lv->IsEditing());
    EXPECT_EQ(lv->EditedColumn(), 3);
    EXPECT_EQ(EditBox->GetText(), "") << "a column the row does not have starts empty";
    EXPECT_EQ(NativeText(lv, 1, 0), "") << "the view draws the caption meanwhile";
    SetWindowText(EditBox->Handle(), "new");
    SendMessage(EditBox->Handle(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(lv->IsEditing());
    EXPECT_EQ(Log, (std::vector<std::string>{"edited new"}));
    ASSERT_EQ(row->SubItems()->Count(), 3);
    EXPECT_EQ(row->SubItems()->Get(0), "10");
    EXPECT_EQ(row->SubItems()->Get(2), "new!");
    EXPECT_TRUE(IsWindow(EditBox->Handle())) << "the owner's editor is handed back, not destroyed";

    ASSERT_TRUE(row->EditSubItem(0));
    EXPECT_EQ(EditBox->GetText(), "Row 1") << "column 0 starts with the caption";
    SendMessage(EditBox->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(row->Caption(), "Row 1");
    EXPECT_EQ(Log.size(), 1u);

    ASSERT_TRUE(row->EditSubItem(1));
    SendMessage(lv->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_FALSE(lv->IsEditing()) << "scrolling cancels";
    ASSERT_TRUE(row->EditSubItem(1));
    lv->OnDeletion = MakeEvent<&ListViewTest::Deleted>(this);
    lv->Items()->Delete(1);
    EXPECT_FALSE(lv->IsEditing()) << "deleting the edited row cancels";
    EXPECT_EQ(Log, (std::vector<std::string>{"edited new", "delete Row 1 of 2"}));
}

// A column whose caption or sort mark changes keeps an open editor where it is; a column that
// changes width ends it, as a dragged divider does.
TEST_F(ListViewTest, OwnersEditorStaysWhileAColumnChangesOnlyItsCaption) {
    TFSListView* lv = MakeView(3);
    EditBox = new TEdit(Form);
    EditBox->SetParent(lv);
    EditBox->SetVisible(false);
    lv->OnGetEditControl = MakeEvent<&ListViewTest::Editor>(this);
    lv->OnEdited = MakeEvent<&ListViewTest::Edited>(this);
    ASSERT_TRUE(lv->Items()->GetItem(1)->EditSubItem(1));
    lv->Columns()->Items(0)->SetCaption("File name");
    lv->Columns()->Items(2)->SetCaption("Done");
    EXPECT_TRUE(lv->IsEditing()) << "a new caption leaves the cells where they are";
    lv->Columns()->Items(0)->SetWidth(200);
    EXPECT_FALSE(lv->IsEditing()) << "a new width moves them";
}

// Esc in the owner's editor, as the message loop hands it on: an edit left as it began ends and
// the key goes on to the form's Cancel; a changed one is taken back and the key stops there.
class OwnersEditorEsc : public ListViewTest {
public:
    int Cancelled = 0;
    void CancelClick(TObject*) { ++Cancelled; }
};

TEST_F(OwnersEditorEsc, ReachesTheCancelButtonOnlyWhenNothingWasTyped) {
    TFSListView* lv = MakeView(3);
    EditBox = new TEdit(Form);
    EditBox->SetParent(lv);
    EditBox->SetVisible(false);
    lv->OnGetEditControl = MakeEvent<&ListViewTest::Editor>(this);
    auto* cancel = new TButton(Form);
    cancel->SetParent(Form);
    cancel->SetCancel(true);
    cancel->OnClick = MakeEvent<&OwnersEditorEsc::CancelClick>(this);
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "as it began");
        Cancelled = 0;
        TFSListItem* row = lv->Items()->GetItem(1);
        ASSERT_TRUE(row->EditSubItem(1));
        if (typed) {
            SetWindowText(EditBox->Handle(), "changed");
            SendMessage(EditBox->Handle(), EM_SETMODIFY, TRUE, 0);
        }
        SendMessage(EditBox->Handle(), CN_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_FALSE(lv->IsEditing());
        EXPECT_EQ(row->SubItems()->Get(0), "10") << "the cell keeps its text";
        EXPECT_EQ(Cancelled, typed ? 0 : 1);
    }
}

TEST_F(ListViewTest, GroupIdentifiersAndRowsOfADeletedGroup) {
    TFSListView* lv = MakeView(3);
    for (int i = 0; i < 3; ++i)
        lv->Groups()->Add()->SetHeader("G" + std::to_string(i));
    EXPECT_EQ(lv->Groups()->Items(2)->GroupID(), 2);
    lv->Items()->GetItem(0)->SetGroupID(1);
    lv->Items()->GetItem(1)->SetGroupID(2);
    delete lv->Groups()->Items(1);
    EXPECT_EQ(lv->Items()->GetItem(0)->GroupID(), -1) << "its rows leave the group";
    EXPECT_EQ(lv->Items()->GetItem(1)->GroupID(), 2);
    EXPECT_EQ(lv->Groups()->Add()->GroupID(), 1) << "the smallest free identifier";
    lv->Groups()->Items(0)->SetGroupID(2);
    EXPECT_EQ(lv->Groups()->Items(0)->GroupID(), 0) << "an identifier in use is refused";
    lv->Groups()->Items(1)->SetGroupID(7);
    EXPECT_EQ(lv->Items()->GetItem(1)->GroupID(), 7) << "the rows follow a new identifier";
    EXPECT_THROW(TFSIconOptions(nullptr), Exception);
}

TEST_F(ListViewTest, GroupViewShowsRowsUnderTheirHeadersAndHidesCollapsedGroups) {
    TFSListView* lv = MakeView(6);
    lv->Groups()->Add()->SetHeader("Converting");
    TFSListGroup* done = lv->Groups()->Add();
    done->SetHeader("Done");
    for (int i = 0; i < 6; ++i)
        lv->Items()->GetItem(i)->SetGroupID(i % 2);
    lv->SetGroupView(true);
    UpdateWindow(lv->Handle());
    auto top = [&](int Row) { return lv->Items()->GetItem(Row)->DisplayRect(LVIR_BOUNDS).Top; };
    int rh = lv->Items()->GetItem(0)->DisplayRect(LVIR_BOUNDS).Height();
    ASSERT_GT(rh, 0);
    int first = top(0) - rh; // the first group's title row
    // Title, rows 0 2 4, title, rows 1 3 5.
    std::vector<int> expected{1, 2, 3, 5, 6, 7}, rows{0, 2, 4, 1, 3, 5};
    for (size_t k = 0; k < rows.size(); ++k)
        EXPECT_EQ(top(rows[k]), first + expected[k] * rh) << "row " << rows[k];
    EXPECT_EQ(lv->GetItemAt(30, first + rh / 2), nullptr) << "a title row is no row";
    EXPECT_EQ(lv->GetItemAt(30, first + 4 * rh + rh / 2), nullptr);
    EXPECT_EQ(lv->GetItemAt(30, first + 5 * rh + rh / 2), lv->Items()->GetItem(1));

    // The title is painted in its row with the group's header text colour.
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(lv->ClientWidth(), lv->ClientHeight());
    lv->Perform(WM_PAINT, reinterpret_cast<WPARAM>(b.Canvas()->GetHandle()), 0);
    COLORREF title = GetSysColor(COLOR_HOTLIGHT);
    uint32_t want = (GetRValue(title) << 16) | (GetGValue(title) << 8) | GetBValue(title);
    auto lineAt = [&](int Y) { return reinterpret_cast<uint32_t*>(b.ScanLine(Y))[40] & 0xFFFFFF; };
    EXPECT_EQ(lineAt(first + 4 * rh + rh - 2), want) << "the second title's rule";
    EXPECT_NE(lineAt(first + 2 * rh + rh - 2), want);

    // Collapsed: the group keeps its title, its rows leave the screen and the others move up.
    done->SetState(TListGroupStateSet{lgsNormal, lgsCollapsed});
    UpdateWindow(lv->Handle());
    EXPECT_TRUE(lv->Items()->GetItem(1)->DisplayRect(LVIR_BOUNDS).IsEmpty());
    EXPECT_EQ(lv->GetItemAt(30, first + 5 * rh + rh / 2), nullptr);
    EXPECT_TRUE(done->State().Contains(lgsCollapsed));
    // A row moved to the open group shows there at once.
    lv->Items()->GetItem(5)->SetGroupID(0);
    EXPECT_EQ(top(5), first + 4 * rh);
    // A collapsible group opens and closes by a click on its title.
    done->SetState(TListGroupStateSet{lgsNormal, lgsCollapsible});
    UpdateWindow(lv->Handle());
    EXPECT_EQ(top(1), first + 6 * rh);
    int y = first + 5 * rh + rh / 2;
    SendMessage(lv->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, y));
    SendMessage(lv->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(30, y));
    EXPECT_TRUE(done->State().Contains(lgsCollapsed)) << "the click collapsed it";
    EXPECT_TRUE(lv->Items()->GetItem(1)->DisplayRect(LVIR_BOUNDS).IsEmpty());
    // Keys move over the rows shown only.
    lv->Items()->GetItem(4)->SetFocused(true);
    SendMessage(lv->Handle(), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_TRUE(lv->Items()->GetItem(5)->Focused());
    SendMessage(lv->Handle(), WM_KEYDOWN, VK_END, 0);
    EXPECT_TRUE(lv->Items()->GetItem(5)->Focused()) << "the collapsed rows are skipped";
    lv->SetGroupView(false);
    UpdateWindow(lv->Handle());
    EXPECT_EQ(top(1), top(0) + rh) << "without group view the rows stand in their own order";
}

TEST_F(ListViewTest, NewWindowKeepsRowsChecksSelectionColumnsAndTheOwnersCount) {
    TFSListView* lv = MakeView(100);
    lv->SetCheckboxes(true);
    lv->SetMultiSelect(true);
    lv->Columns()->Items(1)->SetWidth(77);
    lv->Items()->GetItem(3)->SetChecked(true);
    lv->Items()->GetItem(60)->SetChecked(true);
    lv->Items()->GetItem(55)->SetSelected(true);
    lv->Items()->GetItem(57)->SetSelected(true);
    lv->Items()->GetItem(60)->SetFocused(true);
    lv->Items()->GetItem(60)->MakeVisible(false);
    int top = static_cast<int>(SendMessage(lv->Handle(), LVM_GETTOPINDEX, 0, 0));
    ASSERT_GT(top, 0);
    auto selected = [&] {
        std::vector<int> s;
        for (int i = 0; i < lv->Items()->Count(); ++i)
            if (lv->Items()->GetItem(i)->Selected()) s.push_back(i);
        return s;
    };
    auto change = [&](auto Set) {
        HWND before = lv->Handle();
        Set();
        EXPECT_NE(lv->Handle(), before) << "a new window";
        EXPECT_EQ(SendMessage(lv->Handle(), LVM_GETITEMCOUNT, 0, 0), 100);
        EXPECT_TRUE(lv->Items()->GetItem(3)->Checked());
        EXPECT_TRUE(lv->Items()->GetItem(60)->Checked());
        EXPECT_FALSE(lv->Items()->GetItem(4)->Checked());
        EXPECT_EQ(SendMessage(lv->Handle(), LVM_GETCOLUMNWIDTH, 1, 0), 77);
        EXPECT_TRUE(lv->Items()->GetItem(60)->Focused());
    };
    change([&] { lv->SetReadOnly(true); });
    EXPECT_EQ(selected(), (std::vector<int>{55, 57}));
    EXPECT_EQ(SendMessage(lv->Handle(), LVM_GETTOPINDEX, 0, 0), top) << "the same rows on top";
    change([&] { lv->SetHideSelection(false); });
    EXPECT_EQ(selected(), (std::vector<int>{55, 57}));
    change([&] { lv->SetMultiSelect(false); });
    EXPECT_EQ(selected(), (std::vector<int>{55})) << "one selection is left for a single-selection view";
    // A selected row out of sight is brought into it.
    lv->Items()->GetItem(0)->MakeVisible(false);
    change([&] { lv->SetShowColumnHeaders(false); });
    EXPECT_GT(lv->Items()->GetItem(55)->DisplayRect(LVIR_BOUNDS).Bottom, 0);
    EXPECT_LE(lv->Items()->GetItem(55)->DisplayRect(LVIR_BOUNDS).Bottom, lv->ClientHeight());

    // The owner's row count lives in the window only; it comes back too.
    TFSListView* od = MakeView(0);
    od->SetOwnerData(true);
    od->OnData = MakeEvent<&ListViewTest::Data>(this);
    SendMessage(od->Handle(), LVM_SETITEMCOUNT, 5000, 0);
    od->SetItemIndex(4321);
    od->SetShowColumnHeaders(false);
    EXPECT_EQ(SendMessage(od->Handle(), LVM_GETITEMCOUNT, 0, 0), 5000);
    EXPECT_EQ(od->ItemIndex(), 4321);
    EXPECT_EQ(NativeText(od, 4321, 0), "Owner 4321");
}

namespace {
struct TBoldRow {
    int Row;
    void Draw(TFSCustomListView* Sender, TFSListItem* Item, TCustomDrawState, bool&) {
        if (Item->GetIndex() == Row) Sender->Canvas()->Font()->SetStyle(TFontStyles{fsBold});
    }
};
} // namespace

TEST_F(ListViewTest, ARowHandlerSetsABoldFontForTheWholeRow) {
    TFSListView* lv = MakeView(3);
    for (int i = 0; i < 3; ++i) {
        lv->Items()->GetItem(i)->SetCaption("Same text");
        lv->Items()->GetItem(i)->SubItems()->Put(0, "Same");
    }
    TBoldRow bold{1};
    lv->OnCustomDrawItem = MakeEvent<&TBoldRow::Draw>(&bold);
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(lv->ClientWidth(), lv->ClientHeight());
    b.Canvas()->Brush()->SetColor(clWhite);
    b.Canvas()->FillRect(TRect(0, 0, b.Width(), b.Height()));
    lv->Perform(WM_PAINT, reinterpret_cast<WPARAM>(b.Canvas()->GetHandle()), 0);
    // Pixels of a cell's text (unlike the cell's last pixel): bold strokes have more of them.
    auto ink = [&](int Row, int Sub) {
        TRect r = lv->SubItemRect(Row, Sub, LVIR_BOUNDS);
        auto px = [&](int X, int Y) { return reinterpret_cast<uint32_t*>(b.ScanLine(Y))[X] & 0xFFFFFF; };
        uint32_t bk = px(r.Right - 2, r.Bottom - 2);
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                n += px(x, y) != bk;
        return n;
    };
    EXPECT_GT(ink(0, 0), 0);
    EXPECT_EQ(ink(0, 0), ink(2, 0)) << "rows before and after the bold one are plain";
    EXPECT_GT(ink(1, 0), ink(0, 0) * 11 / 10) << "the caption is bold";
    EXPECT_GT(ink(1, 1), ink(0, 1) * 11 / 10) << "and so is its other cell";
    EXPECT_EQ(GetCurrentObject(b.Canvas()->GetHandle(), OBJ_FONT), b.Canvas()->Font()->GetHandle())
        << "the row's font left the context";
}

namespace {
// Stripes as the program's lists draw them: every other row in the list's own colour.
struct TStripes {
    void Draw(TFSCustomListView* Sender, TFSListItem* Item, TCustomDrawState, bool&) {
        Sender->Canvas()->Brush()->SetColor(Item->GetIndex() % 2 == 0 ? clWhite : Odd);
    }
    static constexpr TColor Odd = static_cast<TColor>(0x00E0E0E0);
};
} // namespace

TEST_F(ListViewTest, RowsLayTheirOwnGroundOverWhatWasThere) {
    TFSListView* lv = MakeView(4);
    lv->SetColor(clWhite);
    TStripes stripes;
    lv->OnCustomDrawItem = MakeEvent<&TStripes::Draw>(&stripes);
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(lv->ClientWidth(), lv->ClientHeight());
    // What stood there before: black. A paint without an erase (the rows alone) goes over it twice.
    b.Canvas()->Brush()->SetColor(clBlack);
    b.Canvas()->FillRect(TRect(0, 0, b.Width(), b.Height()));
    auto px = [&](int X, int Y) { return reinterpret_cast<uint32_t*>(b.ScanLine(Y))[X] & 0xFFFFFF; };
    auto ink = [&](int Row) {
        TRect r = lv->SubItemRect(Row, 0, LVIR_BOUNDS);
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                n += px(x, y) != px(r.Right - 2, r.Bottom - 2);
        return n;
    };
    lv->Perform(WM_PAINT, reinterpret_cast<WPARAM>(b.Canvas()->GetHandle()), 0);
    const int once = ink(0);
    lv->Perform(WM_PAINT, reinterpret_cast<WPARAM>(b.Canvas()->GetHandle()), 0);
    for (int row = 0; row < 4; ++row) {
        TRect r = lv->Items()->GetItem(row)->DisplayRect(LVIR_BOUNDS);
        const uint32_t stripe = row % 2 == 0 ? 0xFFFFFF : 0xE0E0E0;
        for (int x : {1, 200, lv->ClientWidth() - 2})
            EXPECT_EQ(px(x, r.Top + 1), stripe) << "row " << row << " at " << x;
    }
    EXPECT_GT(once, 0);
    EXPECT_EQ(ink(0), once) << "a second paint does not thicken the text";
}

namespace {
struct TTipMaker {
    void Tip(TObject*, TFSListItem* Item, std::string& Text) {
        Text += " - " + Item->SubItems()->Get(0) + " MB";
    }
};
} // namespace

TEST_F(ListViewTest, InfoTipsOfTheRowUnderTheMouse) {
    TFSListView* lv = MakeView(5);
    EXPECT_TRUE(SendMessage(lv->Handle(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_INFOTIP);
    // The window asks for a cell's tip: the cell's text.
    char buf[8];
    NMLVGETINFOTIP tip;
    tip.hdr.hwndFrom = lv->Handle();
    tip.hdr.code = LVN_GETINFOTIP;
    tip.pszText = buf;
    tip.cchTextMax = sizeof buf;
    tip.iItem = 2;
    tip.iSubItem = 2;
    SendMessage(Form->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
    EXPECT_EQ(std::string(buf), "20%");
    EXPECT_EQ(tip.dwFlags, 1u);
    tip.iSubItem = 0;
    tip.cchTextMax = 4;
    SendMessage(Form->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
    EXPECT_EQ(std::string(buf), "Row") << "the caption, cut to the buffer";

    // The application's hint over a row: its caption through OnInfoTip, placed at the row.
    TTipMaker maker;
    TRect row = lv->Items()->GetItem(3)->DisplayRect(LVIR_BOUNDS);
    THintInfo info;
    info.HintControl = lv;
    info.CursorPos = TPoint(40, (row.Top + row.Bottom) / 2);
    info.HintStr = "plain";
    EXPECT_EQ(lv->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_EQ(info.HintStr, "plain") << "without OnInfoTip the control's own hint";
    lv->OnInfoTip = MakeEvent<&TTipMaker::Tip>(&maker);
    EXPECT_EQ(lv->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_EQ(info.HintStr, "Row 3 - 30 MB");
    EXPECT_EQ(info.CursorRect, row) << "the hint stays while the mouse is on the row";
    TPoint at = lv->ClientToScreen(TPoint(row.Left, row.Top));
    EXPECT_EQ(info.HintPos,
              TPoint(at.X + GetSystemMetrics(SM_CXCURSOR), at.Y + GetSystemMetrics(SM_CYCURSOR)));
    EXPECT_EQ(info.HintMaxWidth, lv->ClientWidth());
}

TEST_F(ListViewTest, AFlatSingleBorderIsDrawnInTheBorderColour) {
    TFSListView* lv = MakeView(3);
    lv->SetColor(clWhite);
    auto printed = [&](int X, int Y) {
        TBitmap b;
        b.SetPixelFormat(pf32bit);
        b.SetSize(lv->Width(), lv->Height());
        b.Canvas()->Brush()->SetColor(clBlack);
        b.Canvas()->FillRect(TRect(0, 0, b.Width(), b.Height()));
        lv->Perform(WM_PRINT, reinterpret_cast<WPARAM>(b.Canvas()->GetHandle()), PRF_NONCLIENT | PRF_CLIENT);
        return reinterpret_cast<uint32_t*>(b.ScanLine(Y))[X] & 0xFFFFFF;
    };
    lv->SetBorderColor(clRed);
    EXPECT_TRUE(GetWindowLongPtr(lv->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE) << "Ctl3D: the client edge";
    EXPECT_NE(printed(200, 0), 0xFF0000u) << "and no frame";
    HWND before = lv->Handle();
    lv->SetCtl3D(false);
    EXPECT_NE(lv->Handle(), before);
    EXPECT_FALSE(GetWindowLongPtr(lv->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_EQ(lv->ClientWidth(), lv->Width() - 2) << "one pixel each side";
    EXPECT_EQ(printed(200, 0), 0xFF0000u);
    EXPECT_EQ(printed(0, 150), 0xFF0000u);
    EXPECT_EQ(printed(lv->Width() - 1, lv->Height() - 1), 0xFF0000u);
    // The skinned header is printed where it stands, as it paints on the screen.
    TBitmap shown, printed2;
    for (TBitmap* b : {&shown, &printed2}) {
        b->SetPixelFormat(pf32bit);
        b->SetSize(lv->Width(), lv->Height());
    }
    SendMessage(lv->HeaderHandle(), WM_PAINT, reinterpret_cast<WPARAM>(shown.Canvas()->GetHandle()), 0);
    lv->Perform(WM_PRINT, reinterpret_cast<WPARAM>(printed2.Canvas()->GetHandle()),
                PRF_NONCLIENT | PRF_CLIENT);
    RECT hr;
    GetClientRect(lv->HeaderHandle(), &hr);
    ASSERT_GT(hr.Bottom, 4);
    for (int x : {5, 60, 130, 300})
        EXPECT_EQ(reinterpret_cast<uint32_t*>(printed2.ScanLine(1 + hr.Bottom / 2))[1 + x] & 0xFFFFFF,
                  reinterpret_cast<uint32_t*>(shown.ScanLine(hr.Bottom / 2))[x] & 0xFFFFFF)
            << "at " << x;
    lv->SetBorderStyle(bsNone);
    EXPECT_EQ(lv->ClientWidth(), lv->Width());
    EXPECT_NE(printed(200, 0), 0xFF0000u);
    EXPECT_EQ(lv->Items()->Count(), 3);
}

TEST_F(ListViewTest, GroupsFollowRowsThatMoveOrSort) {
    TFSListView* lv = MakeView(4);
    lv->Groups()->Add()->SetHeader("A");
    lv->Groups()->Add()->SetHeader("B");
    for (int i = 0; i < 4; ++i)
        lv->Items()->GetItem(i)->SetGroupID(i < 2 ? 0 : 1); // A: Row 0, Row 1; B: Row 2, Row 3
    lv->SetGroupView(true);
    UpdateWindow(lv->Handle());
    auto shown = [&] {
        std::string s;
        for (int y = 0; y < lv->ClientHeight(); y += 4)
            if (TFSListItem* it = lv->GetItemAt(30, y);
                it && (s.empty() || s.substr(s.size() - 6) != it->Caption() + " "))
                s += it->Caption() + " ";
        return s;
    };
    EXPECT_EQ(shown(), "Row 0 Row 1 Row 2 Row 3 ");
    lv->Items()->Move(0, -1); // Row 0 to the end, still in A
    EXPECT_EQ(shown(), "Row 1 Row 0 Row 2 Row 3 ");
    lv->OnCompare = MakeEvent<&ListViewTest::CompareData>(this);
    for (int i = 0; i < 4; ++i)
        lv->Items()->GetItem(i)->SetData(i);
    lv->AlphaSort(); // by data, descending: Row 3 Row 2 Row 0 Row 1
    EXPECT_EQ(shown(), "Row 0 Row 1 Row 3 Row 2 ");
}

namespace {
class ListViewFindTest : public SkinnedFormTest {};

TEST_F(ListViewFindTest, FindDataSearchesFromTheStartAndWrapsWhenAsked) {
    auto* lv = new TFSListView(Form);
    lv->SetParent(Form);
    lv->SetViewStyle(vsReport);
    lv->Columns()->Add();
    const intptr_t data[] = {7, 3, 7, 9};
    for (intptr_t d : data)
        lv->Items()->Add()->SetData(d);
    struct {
        int Start;
        intptr_t Value;
        bool Inclusive, Wrap;
        int Found; // row index, -1 for none
    } const table[] = {
        {0, 7, true, false, 0}, {0, 7, false, false, 2}, {2, 7, false, false, -1}, {2, 7, false, true, 0},
        {3, 3, true, true, 1},  {0, 5, true, true, -1},  {9, 9, true, false, 3},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(std::to_string(t.Start) + " " + std::to_string(t.Value));
        TFSListItem* row = lv->FindData(t.Start, t.Value, t.Inclusive, t.Wrap);
        EXPECT_EQ(row ? lv->Items()->IndexOf(row) : -1, t.Found);
    }
    lv->SetFocusedIndex(2);
    EXPECT_EQ(lv->ItemFocused(), lv->Items()->GetItem(2));
}
} // namespace

namespace {
// The native group insertions a view makes: (index, identifier).
std::vector<std::pair<int, int>> GroupInserts;
WNDPROC ListPrevProc = nullptr;
LRESULT RecordGroups(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == LVM_INSERTGROUP && LParam)
        GroupInserts.emplace_back(static_cast<int>(WParam), reinterpret_cast<LVGROUP*>(LParam)->iGroupId);
    return CallWindowProc(ListPrevProc, Wnd, Msg, WParam, LParam);
}
} // namespace

TEST_F(ListViewTest, DeletingAGroupPutsTheRestBackAtTheirNewPlaces) {
    TFSListView* lv = MakeView(3);
    for (const char* h : {"Converting", "Finished", "Waiting"})
        lv->Groups()->Add()->SetHeader(h);
    lv->Groups()->Items(2)->SetTask("Show all");
    TFSListGroup copy(nullptr);
    copy.Assign(lv->Groups()->Items(2));
    EXPECT_EQ(copy.Task(), "Show all");
    lv->Items()->GetItem(2)->SetGroupID(2);
    ListPrevProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(lv->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordGroups)));
    GroupInserts.clear();
    delete lv->Groups()->Items(1);
    EXPECT_EQ(GroupInserts, (std::vector<std::pair<int, int>>{{0, 0}, {1, 2}}));
    EXPECT_EQ(SendMessage(lv->Handle(), LVM_GETGROUPCOUNT, 0, 0), 2);
    EXPECT_EQ(lv->Items()->GetItem(2)->GroupID(), 2) << "the rows keep their groups";
    SetWindowLongPtr(lv->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListPrevProc));
}

TEST_F(ListViewTest, StylesReachTheWindowAndTheFindersAnswer) {
    TFSListView* lv = MakeView(6);
    struct TCase {
        void (TFSCustomListView::*Set)(bool);
        DWORD Bit;
    };
    const TCase cases[] = {{&TFSCustomListView::SetGridLines, LVS_EX_GRIDLINES},
                           {&TFSCustomListView::SetHotTrack, LVS_EX_TRACKSELECT},
                           {&TFSCustomListView::SetFlatScrollBars, LVS_EX_FLATSB},
                           {&TFSCustomListView::SetFullDrag, LVS_EX_HEADERDRAGDROP},
                           {&TFSCustomListView::SetShowWorkAreas, LVS_EX_MULTIWORKAREAS},
                           {&TFSCustomListView::SetBorderSelect, LVS_EX_BORDERSELECT}};
    for (const TCase& c : cases) {
        (lv->*c.Set)(true);
        EXPECT_TRUE(SendMessage(lv->Handle(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & c.Bit) << c.Bit;
    }
    lv->SetHotTrackStyles(TListHotTrackStyles{htHandPoint});
    EXPECT_TRUE(SendMessage(lv->Handle(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_ONECLICKACTIVATE);
    lv->SetColumnClick(false);
    EXPECT_TRUE(GetWindowLong(lv->Handle(), GWL_STYLE) & LVS_NOSORTHEADER);
    lv->SetHoverTime(700);
    EXPECT_EQ(lv->HoverTime(), 700);
    lv->Items()->GetItem(3)->SetSelected(true);
    EXPECT_EQ(lv->GetNextItem(nullptr, sdAll, TFSItemStates{isSelected}), lv->Items()->GetItem(3));
    EXPECT_EQ(lv->GetNextItem(lv->Items()->GetItem(1), sdBelow, TFSItemStates{}), lv->Items()->GetItem(2));
    ASSERT_NE(lv->GetDragImages(), nullptr) << "one row selected";
    EXPECT_EQ(lv->GetDragImages()->Width(), 32);
    lv->Items()->GetItem(4)->SetSelected(true);
    lv->SetMultiSelect(true);
    lv->Items()->GetItem(3)->SetSelected(true);
    lv->Items()->GetItem(4)->SetSelected(true);
    EXPECT_EQ(lv->GetDragImages(), nullptr) << "two rows selected";
    EXPECT_EQ(lv->ItemsPerLine(false, 0, false, 0), SendMessage(lv->Handle(), LVM_GETCOUNTPERPAGE, 0, 0));
    lv->SetViewStyle(vsIcon);
    EXPECT_GE(lv->ItemsPerLine(false, 0, false, 0), 1);
    TRect r = lv->Items()->GetItem(0)->DisplayRect(LVIR_BOUNDS);
    EXPECT_EQ(lv->GetNearestItem(TPoint(r.Left + 2, r.Top + 2), sdAll), lv->Items()->GetItem(0));
}
