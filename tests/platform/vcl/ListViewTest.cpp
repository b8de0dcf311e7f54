// The list view and its header as system windows: notifications in their order with the
// parent's vetoes, label editing, custom-draw stages, header tracking, owner data, groups,
// scrolling and bad arguments.
#include <functional>
#include <string>
#include <vector>

#include "TestParent.h"
#include "VclFixture.h"
#include "vcl/CommCtrl.h"

namespace {

// A plain parent window that writes down the notifications it gets and answers through a hook.
struct TParentLog {
    std::vector<std::string> Log;
    std::function<LRESULT(NMHDR*)> Answer;
    bool LogCustomDraw = false;
};
TParentLog* GLog = nullptr;

std::string Name(UINT Code) {
    switch (Code) {
    case LVN_ITEMCHANGING:
        return "changing";
    case LVN_ITEMCHANGED:
        return "changed";
    case LVN_INSERTITEM:
        return "insert";
    case LVN_DELETEITEM:
        return "delete";
    case LVN_DELETEALLITEMS:
        return "deleteall";
    case LVN_BEGINLABELEDIT:
        return "beginedit";
    case LVN_ENDLABELEDIT:
        return "endedit";
    case LVN_COLUMNCLICK:
        return "columnclick";
    case LVN_BEGINDRAG:
        return "begindrag";
    case LVN_KEYDOWN:
        return "keydown";
    case LVN_ODSTATECHANGED:
        return "odstate";
    case LVN_ITEMACTIVATE:
        return "activate";
    case NM_CLICK:
        return "click";
    case NM_DBLCLK:
        return "dblclick";
    case NM_CUSTOMDRAW:
        return "customdraw";
    case HDN_BEGINTRACK:
        return "begintrack";
    case HDN_TRACK:
        return "track";
    case HDN_ENDTRACK:
        return "endtrack";
    case HDN_ITEMCHANGING:
        return "hdchanging";
    case HDN_ITEMCHANGED:
        return "hdchanged";
    case HDN_ITEMCLICK:
        return "hdclick";
    default:
        return "";
    }
}

LRESULT Record(UINT Msg, WPARAM, LPARAM LParam) {
    if (Msg == WM_NOTIFY && GLog) {
        auto* nm = reinterpret_cast<NMHDR*>(LParam);
        std::string n = Name(nm->code);
        if (nm->code == LVN_ITEMCHANGING || nm->code == LVN_ITEMCHANGED) {
            auto* lv = reinterpret_cast<NMLISTVIEW*>(nm);
            n += " " + std::to_string(lv->iItem) + " " + std::to_string(lv->uOldState & 3) + ">" +
                 std::to_string(lv->uNewState & 3);
        } else if (nm->code == NM_CUSTOMDRAW) {
            auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
            DWORD st = cd->nmcd.dwDrawStage;
            n = st == CDDS_PREPAINT        ? "prepaint"
                : st == CDDS_POSTPAINT     ? "postpaint"
                : st == CDDS_ITEMPREPAINT  ? "item " + std::to_string(cd->nmcd.dwItemSpec)
                : st == CDDS_ITEMPOSTPAINT ? "itempost " + std::to_string(cd->nmcd.dwItemSpec)
                : st == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)
                    ? "sub " + std::to_string(cd->nmcd.dwItemSpec) + "." + std::to_string(cd->iSubItem)
                    : "other";
            if (!GLog->LogCustomDraw) n.clear();
        } else if (nm->code == LVN_ENDLABELEDIT) {
            auto* di = reinterpret_cast<NMLVDISPINFO*>(nm);
            n += di->item.pszText ? std::string(" '") + di->item.pszText + "'" : " none";
        } else if (nm->code == LVN_COLUMNCLICK) {
            n += " " + std::to_string(reinterpret_cast<NMLISTVIEW*>(nm)->iSubItem);
        } else if (nm->code == HDN_ENDTRACK || nm->code == HDN_TRACK) {
            auto* h = reinterpret_cast<NMHEADER*>(nm);
            if (nm->code == HDN_ENDTRACK && h->pitem) n += " " + std::to_string(h->pitem->cxy);
        }
        if (!n.empty()) GLog->Log.push_back(n);
        return GLog->Answer ? GLog->Answer(nm) : 0;
    }
    return 0;
}

class ListViewTest : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        InitCommonControls();
        GLog = &Log;
        ParentHook() = &Hook;
        Parent = MakeTestParent();
    }
    void TearDown() override {
        DestroyWindow(Parent);
        ParentHook() = nullptr;
        GLog = nullptr;
        VclTest::TearDown();
    }
    HWND MakeList(DWORD Style, int Rows, int Columns = 2) {
        HWND lv = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | Style, 0, 0, 400, 300, Parent,
                                 nullptr, nullptr, nullptr);
        for (int c = 0; c < Columns; ++c) {
            std::string t = "Col" + std::to_string(c);
            LVCOLUMN col;
            col.mask = LVCF_TEXT | LVCF_WIDTH;
            col.pszText = t.data();
            col.cx = 100;
            SendMessage(lv, LVM_INSERTCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
        }
        for (int r = 0; r < Rows; ++r) {
            std::string t = "Row" + std::to_string(r);
            LVITEM it;
            it.mask = LVIF_TEXT | LVIF_PARAM;
            it.iItem = r;
            it.pszText = t.data();
            it.lParam = r;
            SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
        }
        return lv;
    }
    // Clicks the middle of row I's label (screen coordinates from the row's rectangle).
    void ClickRow(HWND Lv, int I) {
        RECT r;
        r.Left = LVIR_LABEL;
        SendMessage(Lv, LVM_GETITEMRECT, static_cast<WPARAM>(I), reinterpret_cast<LPARAM>(&r));
        POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
        ClientToScreen(Lv, &p);
        VclTestAdvanceClock(2000); // never a double click
        VclTestClick(p.X, p.Y);
        Application->ProcessMessages();
    }
    UINT Selected(HWND Lv, int I) {
        return static_cast<UINT>(SendMessage(Lv, LVM_GETITEMSTATE, I, LVIS_SELECTED));
    }
    std::string Text(HWND Lv, int I, int Sub = 0) {
        char buf[64] = {};
        LVITEM it;
        it.iSubItem = Sub;
        it.pszText = buf;
        it.cchTextMax = sizeof buf;
        SendMessage(Lv, LVM_GETITEMTEXT, static_cast<WPARAM>(I), reinterpret_cast<LPARAM>(&it));
        return buf;
    }
    TParentLog Log;
    TParentHook Hook = [](UINT Msg, WPARAM W, LPARAM L) { return Record(Msg, W, L); };
    HWND Parent = nullptr;
};

} // namespace

TEST_F(ListViewTest, ClicksChangeSelectionInOrderAndTheParentCanRefuse) {
    HWND lv = MakeList(LVS_REPORT | LVS_SHOWSELALWAYS, 3);
    Log.Log.clear();
    ClickRow(lv, 0);
    EXPECT_EQ(Log.Log, (std::vector<std::string>{"changing 0 0>3", "changed 0 0>3", "click"}));
    Log.Log.clear();
    ClickRow(lv, 1);
    EXPECT_EQ(Log.Log, (std::vector<std::string>{"changing 0 3>0", "changed 0 3>0", "changing 1 0>3",
                                                 "changed 1 0>3", "click"}));
    // The parent refuses row 2: it stays unselected and nothing reports it changed.
    Log.Answer = [](NMHDR* nm) -> LRESULT {
        auto* lvn = reinterpret_cast<NMLISTVIEW*>(nm);
        return nm->code == LVN_ITEMCHANGING && lvn->iItem == 2 ? 1 : 0;
    };
    Log.Log.clear();
    ClickRow(lv, 2);
    EXPECT_EQ(Selected(lv, 2), 0u);
    EXPECT_EQ(std::count(Log.Log.begin(), Log.Log.end(), "changed 2 0>3"), 0);
    EXPECT_EQ(Log.Log.front(), "changing 1 3>0");
}

TEST_F(ListViewTest, ShiftAndControlClicksSelectRangesAndToggle) {
    HWND lv = MakeList(LVS_REPORT, 6);
    ClickRow(lv, 1);
    VclTestKeyState(VK_SHIFT, true);
    ClickRow(lv, 4);
    VclTestKeyState(VK_SHIFT, false);
    EXPECT_EQ(SendMessage(lv, LVM_GETSELECTEDCOUNT, 0, 0), 4);
    VclTestKeyState(VK_CONTROL, true);
    ClickRow(lv, 2);
    VclTestKeyState(VK_CONTROL, false);
    EXPECT_EQ(Selected(lv, 2), 0u);
    EXPECT_EQ(SendMessage(lv, LVM_GETSELECTEDCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 2);
    // The keyboard moves the focus and the selection.
    SetFocus(lv);
    VclTestKey(VK_DOWN);
    Application->ProcessMessages();
    EXPECT_EQ(SendMessage(lv, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    EXPECT_EQ(Selected(lv, 3), static_cast<UINT>(LVIS_SELECTED));
    VclTestKey(VK_END);
    Application->ProcessMessages();
    EXPECT_EQ(Selected(lv, 5), static_cast<UINT>(LVIS_SELECTED));

    // A row the program selected and focused, clicked, then a shift-click: the range runs from it.
    HWND other = MakeList(LVS_REPORT, 6);
    LVITEM it{};
    it.stateMask = it.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessage(other, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&it));
    ClickRow(other, 1);
    VclTestKeyState(VK_SHIFT, true);
    ClickRow(other, 3);
    VclTestKeyState(VK_SHIFT, false);
    EXPECT_EQ(SendMessage(other, LVM_GETSELECTEDCOUNT, 0, 0), 3);
    EXPECT_EQ(Selected(other, 2), static_cast<UINT>(LVIS_SELECTED));
}

TEST_F(ListViewTest, LabelEditBeginsAndEndsWithTheParentsVerdict) {
    HWND lv = MakeList(LVS_REPORT | LVS_EDITLABELS, 3);
    Log.Answer = [](NMHDR* nm) -> LRESULT { return nm->code == LVN_ENDLABELEDIT ? 1 : 0; };
    Log.Log.clear();
    HWND edit = reinterpret_cast<HWND>(SendMessage(lv, LVM_EDITLABEL, 1, 0));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(lv, LVM_GETEDITCONTROL, 0, 0)), edit);
    EXPECT_EQ(GetParent(edit), lv) << "the editor is a real child window";
    EXPECT_EQ(GetFocus(), edit);
    VclTestKey('N', 'N');
    VclTestKey('e', 'e');
    VclTestKey('w', 'w');
    VclTestKey(VK_RETURN, '\r');
    Application->ProcessMessages();
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(Log.Log, (std::vector<std::string>{"beginedit", "endedit 'New'"}));
    EXPECT_EQ(Text(lv, 1), "New");

    // Escape ends without a text; the row keeps its own.
    Log.Log.clear();
    edit = reinterpret_cast<HWND>(SendMessage(lv, LVM_EDITLABEL, 2, 0));
    VclTestKey('x', 'x');
    VclTestKey(VK_ESCAPE, 27);
    Application->ProcessMessages();
    EXPECT_EQ(Log.Log, (std::vector<std::string>{"beginedit", "endedit none"}));
    EXPECT_EQ(Text(lv, 2), "Row2");

    // Refused at the start: no editor.
    Log.Answer = [](NMHDR* nm) -> LRESULT { return nm->code == LVN_BEGINLABELEDIT ? 1 : 0; };
    EXPECT_EQ(SendMessage(lv, LVM_EDITLABEL, 0, 0), 0);
    EXPECT_EQ(SendMessage(lv, LVM_GETEDITCONTROL, 0, 0), 0);
}

// A second click on a selected row's label edits it once the double-click time has passed,
// unless the focus went elsewhere meanwhile (an editor of the parent's own opened).
TEST_F(ListViewTest, TheDelayedLabelEditWaitsForTheFocusToStay) {
    HWND lv = MakeList(LVS_REPORT | LVS_EDITLABELS, 3);
    HWND other = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 310, 100, 20, Parent, nullptr,
                                nullptr, nullptr);
    for (bool focusLeaves : {false, true}) {
        ClickRow(lv, 1);
        ClickRow(lv, 1);
        if (focusLeaves) SetFocus(other);
        VclTestAdvanceClock(GetDoubleClickTime() + 10);
        Application->ProcessMessages();
        HWND edit = reinterpret_cast<HWND>(SendMessage(lv, LVM_GETEDITCONTROL, 0, 0));
        EXPECT_EQ(edit != nullptr, !focusLeaves) << (focusLeaves ? "the focus left" : "the focus stayed");
        if (edit) SendMessage(lv, LVM_CANCELEDITLABEL, 0, 0);
        if (edit) Application->ProcessMessages();
    }
}

TEST_F(ListViewTest, CustomDrawRunsItsStagesAsAsked) {
    HWND lv = MakeList(LVS_REPORT, 2);
    Log.LogCustomDraw = true;
    Log.Answer = [](NMHDR* nm) -> LRESULT {
        if (nm->code != NM_CUSTOMDRAW) return 0;
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
        switch (cd->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
        case CDDS_ITEMPREPAINT:
            return cd->nmcd.dwItemSpec == 0 ? CDRF_NOTIFYSUBITEMDRAW | CDRF_NOTIFYPOSTPAINT
                                            : CDRF_SKIPDEFAULT;
        default:
            return CDRF_DODEFAULT;
        }
    };
    Log.Log.clear();
    InvalidateRect(lv, nullptr, TRUE);
    UpdateWindow(lv);
    EXPECT_EQ(Log.Log, (std::vector<std::string>{"prepaint", "item 0", "sub 0.0", "sub 0.1", "itempost 0",
                                                 "item 1", "postpaint"}));
    // Without item drawing asked, only the control's own stages.
    Log.Answer = nullptr;
    Log.Log.clear();
    InvalidateRect(lv, nullptr, TRUE);
    UpdateWindow(lv);
    EXPECT_EQ(Log.Log, (std::vector<std::string>{"prepaint"}));
}

TEST_F(ListViewTest, HeaderDividerDragTracksAndTheParentCanRefuse) {
    HWND lv = MakeList(LVS_REPORT, 1);
    HWND hd = reinterpret_cast<HWND>(SendMessage(lv, LVM_GETHEADER, 0, 0));
    ASSERT_NE(hd, nullptr);
    RECT r;
    SendMessage(hd, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    POINT p{r.Right, (r.Top + r.Bottom) / 2};
    ClientToScreen(hd, &p);
    auto drag = [&](int Dx) {
        VclTestAdvanceClock(2000);
        VclTestMouseMove(p.X, p.Y);
        VclTestButton(true, p.X, p.Y);
        VclTestMouseMove(p.X + Dx / 2, p.Y);
        VclTestMouseMove(p.X + Dx, p.Y);
        VclTestButton(false, p.X + Dx, p.Y);
        Application->ProcessMessages();
    };
    Log.Log.clear();
    drag(30);
    std::vector<std::string> want{"begintrack", "track",      "hdchanging", "hdchanged",
                                  "track",      "hdchanging", "hdchanged",  "endtrack 130"};
    EXPECT_EQ(Log.Log, want);
    EXPECT_EQ(SendMessage(lv, LVM_GETCOLUMNWIDTH, 0, 0), 130);

    // Refused at the start: no tracking at all.
    Log.Answer = [](NMHDR* nm) -> LRESULT { return nm->code == HDN_BEGINTRACK ? 1 : 0; };
    Log.Log.clear();
    p.X += 30;
    drag(-50);
    EXPECT_EQ(Log.Log, (std::vector<std::string>{"begintrack"}));
    EXPECT_EQ(SendMessage(lv, LVM_GETCOLUMNWIDTH, 0, 0), 130);

    // Refused at the end: the width goes back.
    Log.Answer = [](NMHDR* nm) -> LRESULT { return nm->code == HDN_TRACK ? 1 : 0; };
    Log.Log.clear();
    drag(-50);
    EXPECT_EQ(Log.Log.back(), "endtrack 130");
    EXPECT_EQ(SendMessage(lv, LVM_GETCOLUMNWIDTH, 0, 0), 130);
}

TEST_F(ListViewTest, HeaderClickReportsTheColumnAndLeavesTheOrderToTheOwner) {
    HWND lv = MakeList(LVS_REPORT, 3);
    HWND hd = reinterpret_cast<HWND>(SendMessage(lv, LVM_GETHEADER, 0, 0));
    RECT r;
    SendMessage(hd, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(hd, &p);
    Log.Log.clear();
    VclTestClick(p.X, p.Y);
    Application->ProcessMessages();
    EXPECT_EQ(Log.Log, (std::vector<std::string>{"hdclick", "columnclick 1"}));
    EXPECT_EQ(Text(lv, 0), "Row0") << "rows keep their order until the owner sorts";
    auto descending = +[](LPARAM a, LPARAM b, LPARAM) -> int { return static_cast<int>(b - a); };
    EXPECT_TRUE(SendMessage(lv, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(descending)));
    EXPECT_EQ(Text(lv, 0), "Row2");
}

TEST_F(ListViewTest, OwnerDataSelectionShiftsOnInsertAndDelete) {
    HWND lv = MakeList(LVS_REPORT | LVS_OWNERDATA, 0);
    SendMessage(lv, LVM_SETITEMCOUNT, 1000000, 0);
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0), 1000000);
    LVITEM st;
    st.stateMask = LVIS_SELECTED;
    st.state = LVIS_SELECTED;
    SendMessage(lv, LVM_SETITEMSTATE, 10, reinterpret_cast<LPARAM>(&st));
    SendMessage(lv, LVM_SETITEMSTATE, 500000, reinterpret_cast<LPARAM>(&st));
    st.stateMask = st.state = LVIS_FOCUSED;
    SendMessage(lv, LVM_SETITEMSTATE, 20, reinterpret_cast<LPARAM>(&st));
    auto selected = [&] {
        std::vector<int> s;
        for (int i = -1; (i = static_cast<int>(
                              SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0;)
            s.push_back(i);
        return s;
    };
    EXPECT_EQ(selected(), (std::vector<int>{10, 500000}));

    LVITEM ins;
    ins.iItem = 5;
    EXPECT_EQ(SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)), 5);
    EXPECT_EQ(selected(), (std::vector<int>{11, 500001}));
    EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 21);
    EXPECT_TRUE(SendMessage(lv, LVM_DELETEITEM, 0, 0));
    EXPECT_EQ(selected(), (std::vector<int>{10, 500000}));
    EXPECT_TRUE(SendMessage(lv, LVM_DELETEITEM, 10, 0));
    EXPECT_EQ(selected(), (std::vector<int>{499999}));
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0), 999999);
    EXPECT_EQ(SendMessage(lv, LVM_GETSELECTEDCOUNT, 0, 0), 1);

    // Selecting all of a million rows costs one range and one notification.
    Log.Log.clear();
    st.stateMask = st.state = LVIS_SELECTED;
    SendMessage(lv, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&st));
    EXPECT_EQ(SendMessage(lv, LVM_GETSELECTEDCOUNT, 0, 0), 999999);
    EXPECT_EQ(Log.Log, (std::vector<std::string>{"changed -1 0>2"}));
    // A smaller count drops the marks past its end.
    SendMessage(lv, LVM_SETITEMCOUNT, 100, LVSICF_NOINVALIDATEALL);
    EXPECT_EQ(SendMessage(lv, LVM_GETSELECTEDCOUNT, 0, 0), 100);
}

TEST_F(ListViewTest, OwnerDataTextsComeFromTheOwnerForVisibleRowsOnly) {
    int asked = 0, highest = -1;
    Log.Answer = [&](NMHDR* nm) -> LRESULT {
        if (nm->code == LVN_GETDISPINFO) {
            auto* di = reinterpret_cast<NMLVDISPINFO*>(nm);
            ++asked;
            highest = std::max(highest, di->item.iItem);
            if (di->item.mask & LVIF_TEXT)
                snprintf(di->item.pszText, static_cast<size_t>(di->item.cchTextMax), "R%d", di->item.iItem);
        }
        return 0;
    };
    HWND lv = MakeList(LVS_REPORT | LVS_OWNERDATA, 0);
    SendMessage(lv, LVM_SETITEMCOUNT, 1000000, 0);
    UpdateWindow(lv);
    EXPECT_GT(asked, 0);
    EXPECT_LT(highest, 40) << "only the rows on the screen are asked for";
    EXPECT_EQ(Text(lv, 123456, 1), "R123456");
    SendMessage(lv, LVM_ENSUREVISIBLE, 999999, FALSE);
    EXPECT_GT(SendMessage(lv, LVM_GETTOPINDEX, 0, 0), 999000);
}

TEST_F(ListViewTest, ScrollingGoesThroughTheScrollBarAndEndsAnEdit) {
    HWND lv = MakeList(LVS_REPORT | LVS_EDITLABELS, 100);
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(lv, SB_VERT, &si));
    EXPECT_EQ(si.nMax, 99);
    EXPECT_GT(si.nPage, 5u);
    SendMessage(lv, LVM_EDITLABEL, 0, 0);
    EXPECT_TRUE(SendMessage(lv, LVM_SCROLL, 0, 40));
    EXPECT_GT(GetScrollPos(lv, SB_VERT), 0);
    EXPECT_EQ(SendMessage(lv, LVM_GETEDITCONTROL, 0, 0), 0) << "scrolling ends the edit";
    SendMessage(lv, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(GetScrollPos(lv, SB_VERT), 100 - static_cast<int>(si.nPage));
    EXPECT_FALSE(SendMessage(lv, LVM_SCROLL, 0, 40)) << "nothing left to scroll";
    EXPECT_TRUE(SendMessage(lv, LVM_ENSUREVISIBLE, 0, FALSE));
    EXPECT_EQ(SendMessage(lv, LVM_GETTOPINDEX, 0, 0), 0);
}

TEST_F(ListViewTest, GroupsShowTheirRowsUnderTitles) {
    HWND lv = MakeList(LVS_REPORT, 4);
    for (int g = 0; g < 2; ++g) {
        LVGROUP grp;
        grp.mask = LVGF_GROUPID | LVGF_HEADER;
        grp.iGroupId = g;
        grp.pszHeader = g ? "Second" : "First";
        EXPECT_EQ(SendMessage(lv, LVM_INSERTGROUP, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&grp)),
                  g);
        EXPECT_EQ(SendMessage(lv, LVM_INSERTGROUP, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&grp)),
                  -1)
            << "an identifier is used once";
    }
    for (int r = 0; r < 4; ++r) {
        LVITEM it;
        it.mask = LVIF_GROUPID;
        it.iItem = r;
        it.iGroupId = r % 2;
        SendMessage(lv, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it));
    }
    EXPECT_EQ(SendMessage(lv, LVM_ENABLEGROUPVIEW, TRUE, 0), 1);
    EXPECT_EQ(SendMessage(lv, LVM_ENABLEGROUPVIEW, TRUE, 0), 0);
    RECT r0, r2, r1;
    r0.Left = r2.Left = r1.Left = LVIR_BOUNDS;
    SendMessage(lv, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r0));
    SendMessage(lv, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r2));
    SendMessage(lv, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r1));
    int h = r0.Bottom - r0.Top;
    EXPECT_EQ(r2.Top, r0.Top + h) << "rows of group 0 follow each other";
    EXPECT_EQ(r1.Top, r2.Top + 2 * h) << "group 1's title stands between";
    LVGROUP st;
    st.mask = LVGF_STATE;
    st.stateMask = st.state = LVGS_COLLAPSED;
    SendMessage(lv, LVM_SETGROUPINFO, 1, reinterpret_cast<LPARAM>(&st));
    EXPECT_EQ(SendMessage(lv, LVM_GETGROUPSTATE, 1, LVGS_COLLAPSED), static_cast<LRESULT>(LVGS_COLLAPSED));
    EXPECT_TRUE(SendMessage(lv, LVM_HASGROUP, 1, 0));
    SendMessage(lv, LVM_REMOVEGROUP, 1, 0);
    EXPECT_EQ(SendMessage(lv, LVM_GETGROUPCOUNT, 0, 0), 1);
    RECT work[2] = {{0, 0, 200, 100}, {200, 0, 400, 100}};
    SendMessage(lv, LVM_SETWORKAREAS, 2, reinterpret_cast<LPARAM>(work));
    UINT n = 0;
    SendMessage(lv, LVM_GETNUMBEROFWORKAREAS, 0, reinterpret_cast<LPARAM>(&n));
    EXPECT_EQ(n, 2u);
}

TEST_F(ListViewTest, InsertMarkAndCheckBoxes) {
    HWND lv = MakeList(LVS_REPORT, 3);
    LVINSERTMARK m;
    m.iItem = 1;
    m.dwFlags = LVIM_AFTER;
    SendMessage(lv, LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&m));
    LVINSERTMARK got;
    SendMessage(lv, LVM_GETINSERTMARK, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.iItem, 1);
    EXPECT_EQ(got.dwFlags, LVIM_AFTER);
    RECT mr;
    EXPECT_EQ(SendMessage(lv, LVM_GETINSERTMARKRECT, 0, reinterpret_cast<LPARAM>(&mr)), 1);
    RECT b;
    b.Left = LVIR_BOUNDS;
    SendMessage(lv, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&b));
    POINT p{10, b.Top + 2};
    SendMessage(lv, LVM_INSERTMARKHITTEST, reinterpret_cast<WPARAM>(&p), reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.iItem, 2);
    EXPECT_EQ(got.dwFlags, 0u);

    SendMessage(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK),
              static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(1)));
    LVHITTESTINFO h;
    RECT icon;
    icon.Left = LVIR_ICON;
    SendMessage(lv, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&icon));
    POINT c{icon.Left - 8, (icon.Top + icon.Bottom) / 2};
    h.pt = c;
    SendMessage(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&h));
    EXPECT_EQ(h.flags, LVHT_ONITEMSTATEICON);
    ClientToScreen(lv, &c);
    VclTestAdvanceClock(2000);
    VclTestClick(c.X, c.Y);
    Application->ProcessMessages();
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK),
              static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(2)));
    EXPECT_EQ(Selected(lv, 0), 0u) << "the check box toggles without selecting";
}

TEST_F(ListViewTest, BadArgumentsGetAClearAnswer) {
    HWND lv = MakeList(LVS_REPORT, 2);
    char buf[8];
    LVITEM it;
    it.mask = LVIF_TEXT;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    for (int bad : {-5, 2, 1 << 30}) {
        it.iItem = bad;
        EXPECT_FALSE(SendMessage(lv, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it))) << bad;
        EXPECT_FALSE(SendMessage(lv, LVM_DELETEITEM, static_cast<WPARAM>(bad), 0)) << bad;
        EXPECT_EQ(SendMessage(lv, LVM_GETITEMSTATE, static_cast<WPARAM>(bad), LVIS_SELECTED), 0) << bad;
    }
    EXPECT_FALSE(SendMessage(lv, LVM_GETITEM, 0, 0));
    EXPECT_EQ(SendMessage(lv, LVM_INSERTITEM, 0, 0), -1);
    // A text longer than the buffer is cut and ended.
    std::string longText(5000, 'x');
    LVITEM set;
    set.mask = LVIF_TEXT;
    set.pszText = longText.data();
    set.iItem = 0;
    EXPECT_TRUE(SendMessage(lv, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&set)));
    it.iItem = 0;
    EXPECT_TRUE(SendMessage(lv, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it)));
    EXPECT_EQ(std::string(buf), "xxxxxxx");
    set.iSubItem = 1 << 30;
    EXPECT_FALSE(SendMessage(lv, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&set)));
    // An index far past the end appends.
    LVITEM ins;
    ins.iItem = 1 << 30;
    EXPECT_EQ(SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)), 2);
    SendMessage(lv, LVM_SETITEMCOUNT, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(SendMessage(lv, LVM_GETCOLUMNWIDTH, 77, 0), 0);
    EXPECT_FALSE(SendMessage(lv, LVM_DELETECOLUMN, 77, 0));
}

TEST_F(ListViewTest, IconViewLaysOutCellsAndTheKeysMoveAcrossThem) {
    HWND lv = MakeList(LVS_ICON, 12, 0);
    RECT a, b;
    a.Left = b.Left = LVIR_BOUNDS;
    SendMessage(lv, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&a));
    SendMessage(lv, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(b.Top, a.Top);
    EXPECT_EQ(b.Left, a.Right) << "rows of cells from the left";
    int perRow = 400 / (a.Right - a.Left);
    RECT below;
    below.Left = LVIR_BOUNDS;
    SendMessage(lv, LVM_GETITEMRECT, static_cast<WPARAM>(perRow), reinterpret_cast<LPARAM>(&below));
    EXPECT_EQ(below.Top, a.Bottom);
    LVHITTESTINFO h;
    RECT icon;
    icon.Left = LVIR_ICON;
    SendMessage(lv, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&icon));
    h.pt = POINT{(icon.Left + icon.Right) / 2, (icon.Top + icon.Bottom) / 2};
    EXPECT_EQ(SendMessage(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&h)), 1);
    EXPECT_EQ(h.flags, LVHT_ONITEMICON);
    ClickRow(lv, 0);
    VclTestKey(VK_RIGHT);
    Application->ProcessMessages();
    EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    VclTestKey(VK_DOWN);
    Application->ProcessMessages();
    EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1 + perRow);
    // A row placed by hand stays there and is found there.
    SendMessage(lv, LVM_SETITEMPOSITION, 0, MAKELPARAM(300, 200));
    POINT p;
    SendMessage(lv, LVM_GETITEMPOSITION, 0, reinterpret_cast<LPARAM>(&p));
    EXPECT_EQ(p, (POINT{300, 200}));
    icon.Left = LVIR_ICON;
    SendMessage(lv, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&icon));
    EXPECT_GE(icon.Top, 200);
    h.pt = POINT{(icon.Left + icon.Right) / 2, (icon.Top + icon.Bottom) / 2};
    EXPECT_EQ(SendMessage(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&h)), 0);
}

TEST_F(ListViewTest, DestroyingTheWindowReportsItsRowsGoing) {
    HWND lv = MakeList(LVS_REPORT, 3);
    Log.Log.clear();
    DestroyWindow(lv);
    EXPECT_EQ(Log.Log, (std::vector<std::string>{"deleteall", "delete", "delete", "delete"}));
}

TEST_F(ListViewTest, HotTrackingAsksTheOwnerAndHeaderDragReordersColumns) {
    HWND lv = MakeList(LVS_REPORT, 3, 3);
    RECT r;
    r.Left = LVIR_LABEL;
    SendMessage(lv, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    POINT p{r.Left + 5, (r.Top + r.Bottom) / 2};
    ClientToScreen(lv, &p);
    Hook = [](UINT Msg, WPARAM, LPARAM L) -> LRESULT {
        return Msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(L)->code == LVN_HOTTRACK ? 1 : 0;
    };
    VclTestMouseMove(p.X, p.Y);
    Application->ProcessMessages();
    EXPECT_EQ(SendMessage(lv, LVM_GETHOTITEM, 0, 0), -1) << "the owner kept the hot row";
    Hook = [](UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
    VclTestMouseMove(p.X + 1, p.Y);
    Application->ProcessMessages();
    EXPECT_EQ(SendMessage(lv, LVM_GETHOTITEM, 0, 0), 1);

    // With header drag and drop, dragging column 0 past column 1 changes the order only.
    SendMessage(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_HEADERDRAGDROP, LVS_EX_HEADERDRAGDROP);
    HWND hd = reinterpret_cast<HWND>(SendMessage(lv, LVM_GETHEADER, 0, 0));
    RECT h0, h1;
    SendMessage(hd, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&h0));
    SendMessage(hd, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&h1));
    POINT from{(h0.Left + h0.Right) / 2, (h0.Top + h0.Bottom) / 2}, to{h1.Right - 10, from.Y};
    ClientToScreen(hd, &from);
    ClientToScreen(hd, &to);
    VclTestAdvanceClock(2000);
    VclTestMouseMove(from.X, from.Y);
    VclTestButton(true, from.X, from.Y);
    VclTestMouseMove(from.X + 20, from.Y);
    VclTestMouseMove(to.X, to.Y);
    VclTestButton(false, to.X, to.Y);
    Application->ProcessMessages();
    int order[3] = {};
    ASSERT_TRUE(SendMessage(lv, LVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(order[1], 0);
    EXPECT_EQ(order[2], 2);
    RECT c0;
    c0.Top = 0;
    c0.Left = LVIR_BOUNDS;
    SendMessage(lv, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&c0));
    EXPECT_EQ(c0.Left, 100) << "column 0's cells follow its header";
}

TEST_F(ListViewTest, APauseOverARowAsksForItsTip) {
    HWND lv = MakeList(LVS_REPORT, 3);
    SendMessage(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_INFOTIP, LVS_EX_INFOTIP);
    int asked = -1;
    Hook = [&](UINT Msg, WPARAM, LPARAM L) -> LRESULT {
        if (Msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(L)->code == LVN_GETINFOTIP) {
            auto* tip = reinterpret_cast<NMLVGETINFOTIP*>(L);
            asked = tip->iItem;
            EXPECT_GT(tip->cchTextMax, 0);
        }
        return 0;
    };
    RECT r;
    r.Left = LVIR_LABEL;
    SendMessage(lv, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
    POINT p{r.Left + 5, (r.Top + r.Bottom) / 2};
    ClientToScreen(lv, &p);
    VclTestMouseMove(p.X, p.Y);
    Application->ProcessMessages();
    EXPECT_EQ(asked, -1) << "not before the pause";
    VclTestAdvanceClock(500);
    Application->ProcessMessages();
    EXPECT_EQ(asked, 2);
}
