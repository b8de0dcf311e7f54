// The tab control (selection with its veto, hit test, highlight, scroll arrows when the tabs
// overflow) and the tool bar (commands, check groups, drop-downs, hot item).
#include <cstring>
#include <string>
#include <vector>

#include "TestParent.h"
#include "VclFixture.h"
#include "vcl/CommCtrl.h"

namespace {

class ComCtlTest : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        InitCommonControls();
        ParentHook() = &Hook;
        Parent = MakeTestParent();
    }
    void TearDown() override {
        DestroyWindow(Parent);
        ParentHook() = nullptr;
        VclTest::TearDown();
    }
    void Click(HWND Wnd, POINT P) {
        ClientToScreen(Wnd, &P);
        VclTestAdvanceClock(2000);
        VclTestClick(P.X, P.Y);
        Application->ProcessMessages();
    }
    static POINT Middle(const RECT& R) { return POINT{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
    std::vector<std::string> Log;
    std::function<LRESULT(NMHDR*)> Answer;
    TParentHook Hook = [this](UINT Msg, WPARAM W, LPARAM L) -> LRESULT {
        if (Msg == WM_COMMAND) {
            Log.push_back("command " + std::to_string(LOWORD(W)));
            return 0;
        }
        if (Msg != WM_NOTIFY) return 0;
        auto* nm = reinterpret_cast<NMHDR*>(L);
        if (nm->code == TCN_SELCHANGING) Log.push_back("selchanging");
        if (nm->code == TCN_SELCHANGE) Log.push_back("selchange");
        if (nm->code == TBN_DROPDOWN)
            Log.push_back("dropdown " + std::to_string(reinterpret_cast<NMTOOLBAR*>(nm)->iItem));
        if (nm->code == TBN_HOTITEMCHANGE)
            Log.push_back("hot " + std::to_string(reinterpret_cast<NMTBHOTITEM*>(nm)->idNew));
        return Answer ? Answer(nm) : 0;
    };
    HWND Parent = nullptr;
};

std::vector<UINT>* GSpied = nullptr;
WNDPROC GOldTabProc = nullptr;
LRESULT CALLBACK_SpyProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (GSpied && Msg == WM_HSCROLL) GSpied->push_back(HIWORD(WParam));
    return CallWindowProc(GOldTabProc, Wnd, Msg, WParam, LParam);
}

} // namespace

TEST_F(ComCtlTest, TabSelectionIsAskedForAndTold) {
    HWND tab = CreateWindowEx(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 200, Parent, nullptr,
                              nullptr, nullptr);
    for (const char* t : {"One", "Two", "Three"}) {
        TCITEM it;
        it.mask = TCIF_TEXT;
        it.pszText = const_cast<char*>(t);
        SendMessage(tab, TCM_INSERTITEM, 99, reinterpret_cast<LPARAM>(&it));
    }
    EXPECT_EQ(SendMessage(tab, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 0);
    RECT r;
    ASSERT_TRUE(SendMessage(tab, TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r)));
    TCHITTESTINFO h;
    h.pt = Middle(r);
    EXPECT_EQ(SendMessage(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&h)), 2);
    EXPECT_EQ(h.flags, TCHT_ONITEMLABEL);
    Click(tab, Middle(r));
    EXPECT_EQ(Log, (std::vector<std::string>{"selchanging", "selchange"}));
    EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 2);

    Answer = [](NMHDR* nm) -> LRESULT { return nm->code == TCN_SELCHANGING ? 1 : 0; };
    Log.clear();
    SendMessage(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    Click(tab, Middle(r));
    EXPECT_EQ(Log, (std::vector<std::string>{"selchanging"}));
    EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 2) << "refused";

    EXPECT_TRUE(SendMessage(tab, TCM_HIGHLIGHTITEM, 1, TRUE));
    TCITEM st;
    st.mask = TCIF_STATE;
    st.dwStateMask = TCIS_HIGHLIGHTED;
    SendMessage(tab, TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&st));
    EXPECT_EQ(st.dwState, TCIS_HIGHLIGHTED);
    // The page area lies under the strip and back again.
    RECT page{0, 0, 400, 200};
    SendMessage(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
    EXPECT_GT(page.Top, r.Bottom);
    SendMessage(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&page));
    EXPECT_EQ(page, (RECT{0, 0, 400, 200}));
    // Bad indexes.
    EXPECT_FALSE(SendMessage(tab, TCM_GETITEMRECT, 7, reinterpret_cast<LPARAM>(&r)));
    EXPECT_EQ(SendMessage(tab, TCM_SETCURSEL, static_cast<WPARAM>(-3), 0), -1);
    EXPECT_FALSE(SendMessage(tab, TCM_DELETEITEM, 3, 0));
    EXPECT_TRUE(SendMessage(tab, TCM_DELETEITEM, 2, 0));
    EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 1);
}

// A tab's width follows its text and its font, however often the strip was laid out before.
TEST_F(ComCtlTest, TabWidthsFollowTheirTextAndFont) {
    HWND tab = CreateWindowEx(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 200, Parent, nullptr,
                              nullptr, nullptr);
    auto put = [&](int I, const char* Text, UINT Msg) {
        TCITEM it;
        it.mask = TCIF_TEXT;
        it.pszText = const_cast<char*>(Text);
        SendMessage(tab, Msg, I, reinterpret_cast<LPARAM>(&it));
    };
    put(0, "Crop", TCM_INSERTITEM);
    put(1, "Effect", TCM_INSERTITEM);
    auto width = [&](int I) {
        RECT r{};
        SendMessage(tab, TCM_GETITEMRECT, I, reinterpret_cast<LPARAM>(&r));
        return r.Right - r.Left;
    };
    const int crop = width(0), effect = width(1);
    EXPECT_EQ(width(0), crop) << "laid out again alike";
    put(0, "Crop and zoom of the picture", TCM_SETITEM);
    EXPECT_GT(width(0), crop) << "a longer text";
    EXPECT_EQ(width(1), effect);
    put(0, "Crop", TCM_SETITEM);
    EXPECT_EQ(width(0), crop) << "the first text again";
    LOGFONT lf{};
    lf.lfHeight = 40;
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    HFONT large = CreateFontIndirect(&lf);
    SendMessage(tab, WM_SETFONT, reinterpret_cast<WPARAM>(large), TRUE);
    EXPECT_GT(width(0), crop) << "a larger font";
    EXPECT_GT(width(1), effect);
    DestroyWindow(tab);
    DeleteObject(large);
}

TEST_F(ComCtlTest, TabScrollArrowsAppearWhenTabsOverflowAndScrollThroughHScroll) {
    HWND tab = CreateWindowEx(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 150, Parent, nullptr,
                              nullptr, nullptr);
    TCITEM it;
    it.mask = TCIF_TEXT;
    it.pszText = const_cast<char*>("Tab");
    SendMessage(tab, TCM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
    RECT first;
    SendMessage(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    // One tab fits: a click at the strip's right end is no arrow.
    TCHITTESTINFO h;
    h.pt = POINT{292, Middle(first).Y};
    EXPECT_EQ(SendMessage(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&h)), -1);
    for (int i = 1; i < 20; ++i) {
        std::string t = "Long tab " + std::to_string(i);
        it.pszText = t.data();
        SendMessage(tab, TCM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
    }
    std::vector<UINT> scrolls;
    GSpied = &scrolls;
    GOldTabProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(tab, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&CALLBACK_SpyProc)));
    RECT before;
    SendMessage(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&before));
    // The right arrow is the last 16 pixels of the strip, left of a 2-pixel margin.
    POINT right{300 - 2 - 8, Middle(first).Y};
    Click(tab, right);
    Click(tab, right);
    EXPECT_EQ(scrolls, (std::vector<UINT>{1, 2})) << "each arrow click scrolls by one tab through WM_HSCROLL";
    RECT after;
    SendMessage(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&after));
    EXPECT_LT(after.Left, before.Left);
    POINT left{300 - 2 - 16 - 8, Middle(first).Y};
    Click(tab, left);
    EXPECT_EQ(scrolls.back(), 1u);
    // The keyboard brings the last tab into view.
    SetFocus(tab);
    VclTestKey(VK_END);
    Application->ProcessMessages();
    EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 19);
    RECT last;
    SendMessage(tab, TCM_GETITEMRECT, 19, reinterpret_cast<LPARAM>(&last));
    EXPECT_LE(last.Right, 300 - 2 - 32);
    SetWindowLongPtr(tab, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(GOldTabProc));
    GSpied = nullptr;
}

TEST_F(ComCtlTest, ToolBarButtonsCommandCheckGroupAndDropDown) {
    HWND tb = CreateWindowEx(0, TOOLBARCLASSNAME, "", WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST, 0,
                             0, 400, 30, Parent, nullptr, nullptr, nullptr);
    SendMessage(tb, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    TBBUTTON b[6];
    const char* names[6] = {"Push", "", "Check", "Left", "Right", "Menu"};
    Byte styles[6] = {BTNS_BUTTON, BTNS_SEP, BTNS_CHECK, BTNS_CHECKGROUP, BTNS_CHECKGROUP, BTNS_DROPDOWN};
    for (int i = 0; i < 6; ++i) {
        b[i].idCommand = 100 + i;
        b[i].fsStyle = styles[i];
        b[i].fsState = TBSTATE_ENABLED;
        b[i].iString = names[i];
        b[i].iBitmap = -1;
    }
    SendMessage(tb, TB_ADDBUTTONS, 6, reinterpret_cast<LPARAM>(b));
    SendMessage(tb, TB_AUTOSIZE, 0, 0);
    EXPECT_EQ(SendMessage(tb, TB_BUTTONCOUNT, 0, 0), 6);
    auto rect = [&](int i) {
        RECT r;
        SendMessage(tb, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        return r;
    };
    Click(tb, Middle(rect(0)));
    EXPECT_EQ(Log.back(), "command 100");
    Click(tb, Middle(rect(2)));
    EXPECT_TRUE(SendMessage(tb, TB_ISBUTTONCHECKED, 102, 0));
    Click(tb, Middle(rect(3)));
    Click(tb, Middle(rect(4)));
    EXPECT_FALSE(SendMessage(tb, TB_ISBUTTONCHECKED, 103, 0)) << "one checked button per group";
    EXPECT_TRUE(SendMessage(tb, TB_ISBUTTONCHECKED, 104, 0));
    Click(tb, Middle(rect(4)));
    EXPECT_TRUE(SendMessage(tb, TB_ISBUTTONCHECKED, 104, 0)) << "a group keeps its checked button";

    Log.clear();
    RECT m = rect(5);
    Click(tb, POINT{m.Right - 4, Middle(m).Y});
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "dropdown 105"), 1);
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "command 105"), 0) << "the arrow opens without a command";
    Log.clear();
    Click(tb, POINT{m.Left + 4, Middle(m).Y});
    EXPECT_EQ(Log.back(), "command 105") << "the button part is a plain button";

    SendMessage(tb, TB_ENABLEBUTTON, 100, FALSE);
    Log.clear();
    Click(tb, Middle(rect(0)));
    EXPECT_TRUE(std::find(Log.begin(), Log.end(), "command 100") == Log.end());
    EXPECT_EQ(SendMessage(tb, TB_COMMANDTOINDEX, 104, 0), 4);
    EXPECT_EQ(SendMessage(tb, TB_COMMANDTOINDEX, 999, 0), -1);
    EXPECT_FALSE(SendMessage(tb, TB_DELETEBUTTON, 9, 0));
    POINT sep = Middle(rect(1));
    EXPECT_EQ(SendMessage(tb, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&sep)), -2)
        << "separators answer negative";

    // The hot button follows the mouse unless the parent refuses.
    Answer = [](NMHDR* nm) -> LRESULT { return nm->code == TBN_HOTITEMCHANGE ? 1 : 0; };
    POINT p = Middle(rect(2));
    ClientToScreen(tb, &p);
    VclTestMouseMove(p.X, p.Y);
    Application->ProcessMessages();
    EXPECT_EQ(SendMessage(tb, TB_GETHOTITEM, 0, 0), -1);
    Answer = nullptr;
    VclTestMouseMove(p.X + 1, p.Y);
    Application->ProcessMessages();
    EXPECT_EQ(SendMessage(tb, TB_GETHOTITEM, 0, 0), 2);
}

TEST_F(ComCtlTest, MultiLineTabsWrapAndATransparentToolBarShowsItsParent) {
    HWND tab = CreateWindowEx(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE | TCS_MULTILINE, 0, 0, 200, 200,
                              Parent, nullptr, nullptr, nullptr);
    for (int i = 0; i < 8; ++i) {
        std::string t = "Tab number " + std::to_string(i);
        TCITEM it;
        it.mask = TCIF_TEXT;
        it.pszText = t.data();
        SendMessage(tab, TCM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
    }
    EXPECT_GT(SendMessage(tab, TCM_GETROWCOUNT, 0, 0), 1);
    RECT last;
    SendMessage(tab, TCM_GETITEMRECT, 7, reinterpret_cast<LPARAM>(&last));
    EXPECT_LE(last.Right, 200) << "no tab runs past the control";
    DestroyWindow(tab);

    // The parent erases red; a transparent bar lets it through where no button stands.
    HWND tb = CreateWindowEx(0, TOOLBARCLASSNAME, "", WS_CHILD | WS_VISIBLE | TBSTYLE_TRANSPARENT, 0, 0, 400,
                             30, Parent, nullptr, nullptr, nullptr);
    ParentEraseColor() = RGB(255, 0, 0);
    InvalidateRect(tb, nullptr, TRUE);
    UpdateWindow(tb);
    EXPECT_EQ(VclTestPixel(tb, 390, 15), 0xFF0000u);
    SetWindowLong(tb, GWL_STYLE, static_cast<LONG>(WS_CHILD | WS_VISIBLE));
    InvalidateRect(tb, nullptr, TRUE);
    UpdateWindow(tb);
    EXPECT_NE(VclTestPixel(tb, 390, 15), 0xFF0000u);
    ParentEraseColor() = CLR_INVALID;
}
