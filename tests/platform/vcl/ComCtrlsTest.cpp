// The framework classes over the standard controls: the list view's events and their vetoes,
// its rows kept across a new window, owner data and custom drawing; the tab control's page
// area and change veto; tool buttons and the tool bar as a menu bar; panel, group box, label
// and scroll box.
#include <string>
#include <vector>

#include "VclFixture.h"
#include "vcl/DragImageList.h"
#include "vcl/Label.h"
#include "vcl/ListView.h"
#include "vcl/Menus.h"
#include "vcl/Panels.h"
#include "vcl/TabControl.h"
#include "vcl/ToolBar.h"

namespace {

struct TEvents {
    std::vector<std::string> Log;
    bool AllowChange = true, AllowEdit = true;
    void Changing(TObject*, TListItem* Item, TItemChange, bool& Allow) {
        Log.push_back("changing " + Item->Caption());
        Allow = AllowChange;
    }
    void Changed(TObject*, TListItem* Item, TItemChange) { Log.push_back("change " + Item->Caption()); }
    void Select(TObject*, TListItem* Item, bool Selected) {
        Log.push_back(std::string(Selected ? "select " : "unselect ") + Item->Caption());
    }
    void Editing(TObject*, TListItem* Item, bool& Allow) {
        Log.push_back("editing " + Item->Caption());
        Allow = AllowEdit;
    }
    void Edited(TObject*, TListItem*, std::string& S) {
        Log.push_back("edited " + S);
        S += "!";
    }
    void Column(TObject*, TListColumn* C) { Log.push_back("column " + C->Caption()); }
    void Data(TObject*, TListItem* Item) {
        Item->SetCaption("Row " + std::to_string(Item->Index()));
        Item->SubItems()->Add("sub");
    }
    void DrawItem(TCustomListView* Sender, TListItem* Item, TCustomDrawState, bool&) {
        Log.push_back("draw " + Item->Caption());
        Sender->Canvas()->Font()->SetColor(clRed);
    }
    void TabChanging(TObject*, bool& Allow) {
        Log.push_back("tabchanging");
        Allow = AllowChange;
    }
    void TabChange(TObject*) { Log.push_back("tabchange"); }
    void Click(TObject* Sender) { Log.push_back("click " + static_cast<TComponent*>(Sender)->Name()); }
};

class ComCtrlsTest : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        Form = new TForm(Application);
        Form->SetBounds(50, 50, 500, 400);
        Form->Show();
    }
    void TearDown() override {
        delete Form;
        VclTest::TearDown();
    }
    void Click(TWinControl* C, TPoint P) {
        TPoint s = C->ClientToScreen(P);
        VclTestAdvanceClock(2000);
        VclTestClick(s.X, s.Y);
        Application->ProcessMessages();
    }
    TListView* MakeList(int Rows) {
        auto* lv = new TListView(Form);
        lv->SetParent(Form);
        lv->SetBounds(0, 0, 400, 300);
        lv->SetViewStyle(vsReport);
        for (const char* c : {"Name", "Size"}) {
            TListColumn* col = lv->Columns()->Add();
            col->SetCaption(c);
            col->SetWidth(120);
        }
        for (int i = 0; i < Rows; ++i) {
            TListItem* it = lv->Items()->Add();
            it->SetCaption("Item" + std::to_string(i));
            it->SubItems()->Add(std::to_string(i * 10));
        }
        return lv;
    }
    TForm* Form = nullptr;
    TEvents E;
};

} // namespace

TEST_F(ComCtrlsTest, ListViewEventsFollowTheControlsNotifications) {
    TListView* lv = MakeList(3);
    lv->OnChanging = MakeEvent<&TEvents::Changing>(&E);
    lv->OnChange = MakeEvent<&TEvents::Changed>(&E);
    lv->OnSelectItem = MakeEvent<&TEvents::Select>(&E);
    Click(lv, lv->Items()->Item(1)->DisplayRect(LVIR_LABEL).TopLeft());
    EXPECT_EQ(E.Log, (std::vector<std::string>{"changing Item1", "change Item1", "select Item1"}));
    EXPECT_EQ(lv->Selected(), lv->Items()->Item(1));
    E.AllowChange = false;
    E.Log.clear();
    Click(lv, lv->Items()->Item(2)->DisplayRect(LVIR_LABEL).TopLeft());
    EXPECT_EQ(lv->Selected(), lv->Items()->Item(1)) << "OnChanging refused both changes";
    EXPECT_EQ(E.Log, (std::vector<std::string>{"changing Item1", "changing Item2"}));
    EXPECT_EQ(lv->Items()->Item(0)->SubItems()->Get(0), "0");
    char buf[16] = {};
    LVITEM it;
    it.iSubItem = 1;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    SendMessage(lv->Handle(), LVM_GETITEMTEXT, 2, reinterpret_cast<LPARAM>(&it));
    EXPECT_STREQ(buf, "20") << "sub-items reach the control";
}

TEST_F(ComCtrlsTest, ListViewEditingAndColumnClicks) {
    TListView* lv = MakeList(2);
    lv->OnEditing = MakeEvent<&TEvents::Editing>(&E);
    lv->OnEdited = MakeEvent<&TEvents::Edited>(&E);
    lv->OnColumnClick = MakeEvent<&TEvents::Column>(&E);
    ASSERT_TRUE(lv->Items()->Item(0)->EditCaption());
    EXPECT_TRUE(lv->IsEditing());
    VclTestKey('Z', 'Z');
    VclTestKey(VK_RETURN, '\r');
    Application->ProcessMessages();
    EXPECT_EQ(E.Log, (std::vector<std::string>{"editing Item0", "edited Z"}));
    EXPECT_EQ(lv->Items()->Item(0)->Caption(), "Z!") << "OnEdited may change the text";
    E.AllowEdit = false;
    EXPECT_FALSE(lv->Items()->Item(1)->EditCaption());
    lv->SetReadOnly(true);
    E.Log.clear();
    EXPECT_FALSE(lv->Items()->Item(1)->EditCaption());
    EXPECT_TRUE(E.Log.empty()) << "read-only refuses before asking";

    HWND hd = lv->HeaderHandle();
    RECT r;
    SendMessage(hd, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    POINT p{r.Left + 10, r.Top + 5};
    ClientToScreen(hd, &p);
    VclTestAdvanceClock(2000);
    VclTestClick(p.X, p.Y);
    Application->ProcessMessages();
    EXPECT_EQ(E.Log.back(), "column Size");
}

TEST_F(ComCtrlsTest, ListViewKeepsRowsChecksAndSelectionAcrossANewWindow) {
    TListView* lv = MakeList(100);
    lv->SetCheckboxes(true);
    lv->Items()->Item(3)->SetChecked(true);
    lv->Items()->Item(40)->SetChecked(true);
    lv->SetItemIndex(7);
    HWND before = lv->Handle();
    lv->SetMultiSelect(true);
    EXPECT_NE(lv->Handle(), before);
    EXPECT_EQ(SendMessage(lv->Handle(), LVM_GETITEMCOUNT, 0, 0), 100);
    EXPECT_TRUE(lv->Items()->Item(3)->Checked());
    EXPECT_TRUE(lv->Items()->Item(40)->Checked());
    EXPECT_FALSE(lv->Items()->Item(4)->Checked());
    EXPECT_EQ(lv->ItemIndex(), 7);
    lv->Items()->Delete(0);
    EXPECT_EQ(lv->Items()->Item(0)->Caption(), "Item1");
    EXPECT_EQ(lv->Items()->Item(2)->Index(), 2);
}

TEST_F(ComCtrlsTest, ListViewOwnerDataAndCustomDraw) {
    auto* lv = new TListView(Form);
    lv->SetParent(Form);
    lv->SetBounds(0, 0, 400, 300);
    lv->SetViewStyle(vsReport);
    lv->Columns()->Add()->SetCaption("A");
    lv->SetOwnerData(true);
    lv->OnData = MakeEvent<&TEvents::Data>(&E);
    lv->Items()->SetCount(100000);
    EXPECT_EQ(SendMessage(lv->Handle(), LVM_GETITEMCOUNT, 0, 0), 100000);
    EXPECT_EQ(lv->Items()->Item(99999)->Caption(), "Row 99999");
    char buf[32] = {};
    LVITEM it;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    SendMessage(lv->Handle(), LVM_GETITEMTEXT, 5000, reinterpret_cast<LPARAM>(&it));
    EXPECT_STREQ(buf, "Row 5000");
    lv->OnCustomDrawItem = MakeEvent<&TEvents::DrawItem>(&E);
    lv->Invalidate();
    UpdateWindow(lv->Handle());
    ASSERT_FALSE(E.Log.empty());
    EXPECT_EQ(E.Log.front(), "draw Row 0");
    EXPECT_LT(E.Log.size(), 40u) << "only rows on the screen are drawn";
}

TEST_F(ComCtrlsTest, TabControlChangesWithItsVetoAndAlignsChildrenInThePage) {
    auto* tc = new TTabControl(Form);
    tc->SetParent(Form);
    tc->SetBounds(0, 0, 300, 200);
    tc->Tabs()->Add("First");
    tc->Tabs()->Add("Second");
    tc->OnChanging = MakeEvent<&TEvents::TabChanging>(&E);
    tc->OnChange = MakeEvent<&TEvents::TabChange>(&E);
    auto* inner = new TPanel(Form);
    inner->SetParent(tc);
    inner->SetAlign(alClient);
    TRect page = tc->DisplayRect();
    EXPECT_GT(page.Top, 10);
    EXPECT_EQ(inner->BoundsRect(), page);
    EXPECT_EQ(tc->TabIndex(), 0);
    TRect second = tc->TabRect(1);
    Click(tc, TPoint{(second.Left + second.Right) / 2, (second.Top + second.Bottom) / 2});
    EXPECT_EQ(E.Log, (std::vector<std::string>{"tabchanging", "tabchange"}));
    EXPECT_EQ(tc->TabIndex(), 1);
    E.AllowChange = false;
    TRect first = tc->TabRect(0);
    Click(tc, TPoint{(first.Left + first.Right) / 2, (first.Top + first.Bottom) / 2});
    EXPECT_EQ(tc->TabIndex(), 1);
    EXPECT_EQ(tc->IndexOfTabAt(first.Left + 2, first.Top + 2), 0);
    tc->SetTabPosition(tpBottom);
    EXPECT_EQ(tc->TabIndex(), 1) << "the selection survives a new window";
    EXPECT_GT(tc->TabRect(0).Top, tc->DisplayRect().Bottom);
}

TEST_F(ComCtrlsTest, ToolBarButtonsAndMenuBar) {
    auto* tb = new TToolBar(Form);
    tb->SetParent(Form);
    tb->SetShowCaptions(true);
    tb->SetList(true);
    auto* a = new TToolButton(Form);
    a->SetName("A");
    a->SetCaption("Alpha");
    a->SetToolBar(tb);
    auto* b = new TToolButton(Form);
    b->SetName("B");
    b->SetCaption("Beta");
    b->SetStyle(tbsCheck);
    b->SetToolBar(tb);
    a->OnClick = MakeEvent<&TEvents::Click>(&E);
    b->OnClick = MakeEvent<&TEvents::Click>(&E);
    EXPECT_EQ(tb->Align(), alTop);
    EXPECT_EQ(tb->Width(), Form->ClientWidth());
    TRect r = b->BoundsRect();
    Click(tb, TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    EXPECT_EQ(E.Log, (std::vector<std::string>{"click B"}));
    EXPECT_TRUE(b->Down());

    // As a menu bar: one button per top-level item, opening its submenu.
    auto* menu = new TMainMenu(Form);
    auto* file = new TMenuItem(menu);
    file->SetName("File");
    file->SetCaption("&File");
    file->OnClick = MakeEvent<&TEvents::Click>(&E);
    menu->Items()->Add(file);
    auto* open = new TMenuItem(menu);
    open->SetName("Open");
    open->SetCaption("Open");
    open->OnClick = MakeEvent<&TEvents::Click>(&E);
    file->Add(open);
    auto* bar = new TToolBar(Form);
    bar->SetParent(Form);
    bar->SetMenu(menu);
    ASSERT_EQ(bar->ButtonCount(), 1);
    EXPECT_EQ(bar->Buttons(0)->Caption(), "&File");
    E.Log.clear();
    // The menu loop takes the keys already waiting: down to the first item, Enter to choose.
    HWND target = bar->Handle();
    PostMessage(target, WM_KEYDOWN, VK_DOWN, 0);
    PostMessage(target, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(bar->TrackMenu(bar->Buttons(0)));
    // The item whose submenu opens is told first.
    EXPECT_EQ(E.Log, (std::vector<std::string>{"click File", "click Open"}));
    bar->SetMenu(nullptr);
    EXPECT_EQ(bar->ButtonCount(), 0);
}

TEST_F(ComCtrlsTest, PanelGroupBoxLabelAndScrollBox) {
    auto* panel = new TPanel(Form);
    panel->SetParent(Form);
    panel->SetBounds(0, 0, 200, 100);
    panel->SetBevelOuter(bvRaised);
    panel->SetBevelInner(bvLowered);
    auto* inside = new TPanel(Form);
    inside->SetParent(panel);
    inside->SetAlign(alClient);
    EXPECT_EQ(inside->BoundsRect(), TRect(2, 2, 198, 98)) << "children stand inside both bevels";

    auto* group = new TGroupBox(Form);
    group->SetParent(Form);
    group->SetCaption("Options");
    group->SetBounds(200, 0, 200, 100);
    auto* g = new TPanel(Form);
    g->SetParent(group);
    g->SetAlign(alClient);
    EXPECT_GT(g->Top(), 8) << "below the caption";
    EXPECT_LT(g->Width(), 200);

    auto* label = new TLabel(Form);
    label->SetParent(Form);
    label->SetCaption("A longer caption");
    int w = label->Width();
    EXPECT_GT(w, 40);
    label->SetCaption("A");
    EXPECT_LT(label->Width(), w) << "an auto-sized label follows its text";

    auto* box = new TScrollBox(Form);
    box->SetParent(Form);
    box->SetBounds(0, 120, 200, 150);
    auto* big = new TPanel(Form);
    big->SetParent(box);
    big->SetBounds(0, 0, 150, 600);
    EXPECT_GE(box->VertScrollBar()->Range(), 600);
    EXPECT_TRUE(box->VertScrollBar()->IsScrollBarVisible());
    SendMessage(box->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_GT(box->VertScrollBar()->Position(), 0);
    EXPECT_EQ(big->Top(), -box->VertScrollBar()->Position()) << "children move with the position";
    EXPECT_EQ(GetScrollPos(box->Handle(), SB_VERT), box->VertScrollBar()->Position());
    box->VertScrollBar()->SetPosition(100000);
    EXPECT_EQ(box->VertScrollBar()->Position(), 600 - box->ClientHeight());

    auto* drag = new TDragImageList(Form);
    EXPECT_FALSE(drag->HideDragImage()) << "no drag in progress";
}

TEST_F(ComCtrlsTest, ListViewIsAMultiSelectListControl) {
    TListView* lv = MakeList(4);
    lv->SetMultiSelect(true);
    TCustomMultiSelectListControl* list = lv;
    EXPECT_EQ(list->GetCount(), 4);
    list->AddItem("Extra", nullptr);
    EXPECT_EQ(list->GetCount(), 5);
    list->SelectAll();
    EXPECT_EQ(list->SelCount(), 5);
    lv->Items()->Item(0)->SetSelected(false);
    auto* other = new TListView(Form);
    other->SetParent(Form);
    list->CopySelection(other);
    EXPECT_EQ(other->GetCount(), 4);
    EXPECT_EQ(other->Items()->Item(3)->Caption(), "Extra");
    list->DeleteSelected();
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(lv->Items()->Item(0)->Caption(), "Item0");
    list->Clear();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->ItemIndex(), -1);
}
