// The edit, list box and combo box windows driven by messages and synthetic input.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "VclFixture.h"
#include "vcl/StdWindows.h"

namespace {
std::vector<UINT>* GCodes = nullptr;
std::vector<UINT>* GOwnerDraw = nullptr;

LRESULT HostProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_COMMAND && GCodes && LParam) GCodes->push_back(HIWORD(WParam));
    if (Msg == WM_MEASUREITEM && GOwnerDraw) {
        GOwnerDraw->push_back(Msg);
        reinterpret_cast<MEASUREITEMSTRUCT*>(LParam)->itemHeight = 21;
        return TRUE;
    }
    if (Msg == WM_DRAWITEM && GOwnerDraw) {
        GOwnerDraw->push_back(Msg);
        return TRUE;
    }
    return DefWindowProc(Wnd, Msg, WParam, LParam);
}

class StdWindowsTest : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        RegisterStdWindowClasses();
        WNDCLASS wc{};
        if (!GetClassInfo(nullptr, "StdHost", &wc)) {
            wc.lpfnWndProc = HostProc;
            wc.lpszClassName = "StdHost";
            RegisterClass(&wc);
        }
        Host = CreateWindowEx(0, "StdHost", "host", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
        GCodes = &Codes;
        GOwnerDraw = &OwnerDraw;
    }
    void TearDown() override {
        GCodes = nullptr;
        GOwnerDraw = nullptr;
        DestroyWindow(Host);
        VclTest::TearDown();
    }
    HWND Make(const char* Class, DWORD Style, int X = 10, int Y = 10, int W = 200, int H = 24) {
        return CreateWindowEx(0, Class, "", WS_CHILD | WS_VISIBLE | Style, X, Y, W, H, Host,
                              reinterpret_cast<HMENU>(uintptr_t{7}), nullptr, nullptr);
    }
    static void Pump() { Application->ProcessMessages(); }
    static void Key(UINT Vk, char32_t Ch = 0) {
        VclTestKey(Vk, Ch);
        Pump();
    }
    static void Type(const std::string& Text) {
        for (char c : Text)
            Key(static_cast<UINT>(c >= 'a' && c <= 'z' ? c - 32 : c), static_cast<unsigned char>(c));
    }
    static void WithKey(UINT Vk, UINT Key, char32_t Ch = 0) {
        VclTestKeyState(Vk, true);
        Pump();
        VclTestKey(Key, Ch);
        Pump();
        VclTestKeyState(Vk, false);
        Pump();
    }
    static std::string Text(HWND W) {
        char buf[256] = {};
        GetWindowText(W, buf, sizeof(buf));
        return buf;
    }
    static std::pair<int, int> Sel(HWND E) {
        DWORD s = 0, e = 0;
        SendMessage(E, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        return {static_cast<int>(s), static_cast<int>(e)};
    }
    static void SetClipboardBytes(const void* Data, size_t Size, UINT Format) {
        OpenClipboard(nullptr);
        EmptyClipboard();
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, Size);
        std::memcpy(GlobalLock(h), Data, Size);
        GlobalUnlock(h);
        SetClipboardData(Format, h);
        CloseClipboard();
    }
    HWND Host = nullptr;
    std::vector<UINT> Codes, OwnerDraw;
};
} // namespace

TEST_F(StdWindowsTest, EditSelectsWithKeysAndMouseAndUndoesOneStepBothWays) {
    HWND e = Make(EditClassName, ES_AUTOHSCROLL);
    SetFocus(e);
    Type("hello world");
    EXPECT_EQ(Text(e), "hello world");
    EXPECT_EQ(Sel(e), std::make_pair(11, 11));
    WithKey(VK_SHIFT, VK_LEFT);
    WithKey(VK_SHIFT, VK_LEFT);
    EXPECT_EQ(Sel(e), std::make_pair(9, 11)) << "shift extends from the anchor";
    VclTestKeyState(VK_SHIFT, true);
    VclTestKeyState(VK_CONTROL, true);
    Pump();
    Key(VK_LEFT);
    VclTestKeyState(VK_CONTROL, false);
    VclTestKeyState(VK_SHIFT, false);
    Pump();
    EXPECT_EQ(Sel(e), std::make_pair(6, 11)) << "control moves by words";
    Type("X");
    EXPECT_EQ(Text(e), "hello X");
    EXPECT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
    SendMessage(e, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(e), "hello world");
    EXPECT_EQ(Sel(e), std::make_pair(6, 11)) << "undo brings the selection back";
    SendMessage(e, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(e), "hello X") << "a second undo redoes";

    // A press and a drag with the mouse select from the press to the pointer.
    SendMessage(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("abcdefgh"));
    LPARAM start = SendMessage(e, EM_POSFROMCHAR, 2, 0), end = SendMessage(e, EM_POSFROMCHAR, 6, 0);
    POINT o{0, 0};
    ClientToScreen(e, &o);
    VclTestMouseMove(o.X + GET_X_LPARAM(start), o.Y + 5);
    VclTestButton(true, o.X + GET_X_LPARAM(start), o.Y + 5);
    Pump();
    VclTestMouseMove(o.X + GET_X_LPARAM(end), o.Y + 5);
    VclTestButton(false, o.X + GET_X_LPARAM(end), o.Y + 5);
    Pump();
    EXPECT_EQ(Sel(e), std::make_pair(2, 6));
}

TEST_F(StdWindowsTest, EditCutCopyPasteGoThroughTheClipboard) {
    HWND e = Make(EditClassName, ES_AUTOHSCROLL);
    SetFocus(e);
    SendMessage(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("one two"));
    SendMessage(e, EM_SETSEL, 0, 3);
    WithKey(VK_CONTROL, 'X', 24);
    EXPECT_EQ(Text(e), " two");
    SendMessage(e, EM_SETSEL, 4, 4);
    WithKey(VK_CONTROL, 'V', 22);
    EXPECT_EQ(Text(e), " twoone");
    SendMessage(e, EM_SETSEL, 1, 4);
    WithKey(VK_CONTROL, 'C', 3);
    SendMessage(e, EM_SETSEL, 0, 0);
    SendMessage(e, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(e), "two twoone");

    // A password edit never gives its text away.
    HWND p = Make(EditClassName, ES_PASSWORD, 10, 40);
    SendMessage(p, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("secret"));
    SendMessage(p, EM_SETSEL, 0, -1);
    SendMessage(p, WM_COPY, 0, 0);
    SendMessage(e, EM_SETSEL, 0, -1);
    SendMessage(e, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(e), "two");
}

TEST_F(StdWindowsTest, EditPastesBinaryAndBrokenTextSafely) {
    HWND e = Make(EditClassName, ES_AUTOHSCROLL);
    // UTF-16 units with no terminator, a NUL, control characters, a lone surrogate and a line break.
    const char16_t units[] = {u'a', 0x0001, u'b', 0xD800, u'c', u'\r', u'\n', u'd', 0, u'e'};
    SetClipboardBytes(units, sizeof(units), CF_UNICODETEXT);
    SendMessage(e, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(e), "ab\xEF\xBF\xBD"
                       "c")
        << "stops at the line break, drops controls, marks the lone half";
    const char bytes[] = "x\xFF\xFEy";
    SetClipboardBytes(bytes, sizeof(bytes), CF_TEXT);
    SendMessage(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    SendMessage(e, WM_PASTE, 0, 0);
    std::string t = Text(e);
    EXPECT_EQ(t.front(), 'x');
    EXPECT_EQ(t.back(), 'y');
    EXPECT_EQ(t.find('\xFF'), std::string::npos) << "invalid bytes never reach the text";
    // Binary data of odd length in the Unicode format is read no further than its block.
    std::vector<unsigned char> blob(4097, 0x41);
    SetClipboardBytes(blob.data(), blob.size(), CF_UNICODETEXT);
    SendMessage(e, EM_SETSEL, 0, -1);
    SendMessage(e, WM_PASTE, 0, 0);
    EXPECT_EQ(GetWindowTextLength(e), 2048 * 3) << "2048 units of U+4141, three bytes each";
}

TEST_F(StdWindowsTest, EditHonoursLimitReadOnlyNumbersAndOddArguments) {
    HWND e = Make(EditClassName, ES_AUTOHSCROLL);
    SetFocus(e);
    SendMessage(e, EM_LIMITTEXT, 5, 0);
    Codes.clear();
    Type("abcdefg");
    EXPECT_EQ(Text(e), "abcde");
    EXPECT_NE(std::find(Codes.begin(), Codes.end(), EN_MAXTEXT), Codes.end());
    Codes.clear();
    Type("z");
    EXPECT_EQ(Codes, std::vector<UINT>{EN_MAXTEXT}) << "a refused key changes nothing";

    SendMessage(e, EM_SETREADONLY, TRUE, 0);
    Type("q");
    WithKey(VK_CONTROL, 'V', 22);
    Key(VK_BACK, 8);
    EXPECT_EQ(Text(e), "abcde");
    SendMessage(e, EM_SETREADONLY, FALSE, 0);

    HWND n = Make(EditClassName, ES_NUMBER, 10, 40);
    SetFocus(n);
    Type("1a2");
    EXPECT_EQ(Text(n), "12");

    // Selection and position requests outside the text are clamped or refused.
    SendMessage(e, EM_SETSEL, static_cast<WPARAM>(-7), 99999);
    EXPECT_EQ(Sel(e), std::make_pair(5, 5));
    SendMessage(e, EM_SETSEL, 0, -1);
    EXPECT_EQ(Sel(e), std::make_pair(0, 5));
    EXPECT_EQ(SendMessage(e, EM_POSFROMCHAR, 100, 0), -1);
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 5, 0), -1);
    char small[3] = {};
    EXPECT_EQ(GetWindowText(e, small, 3), 2);
    EXPECT_STREQ(small, "ab");

    // A very long text set by the program is kept whole and stays usable.
    std::string big(200000, 'w');
    SendMessage(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(big.c_str()));
    EXPECT_EQ(GetWindowTextLength(e), 200000);
    SendMessage(e, EM_SETSEL, 199990, 200000);
    EXPECT_EQ(Sel(e), std::make_pair(199990, 200000));
}

TEST_F(StdWindowsTest, EditSendsChangeNotificationsInOrder) {
    HWND e = Make(EditClassName, ES_AUTOHSCROLL);
    Codes.clear();
    SetFocus(e);
    Type("a");
    SetFocus(Host);
    EXPECT_EQ(Codes, (std::vector<UINT>{EN_SETFOCUS, EN_UPDATE, EN_CHANGE, EN_KILLFOCUS}));
    EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
}

TEST_F(StdWindowsTest, CaretFollowsTheEditAndBlinksWithTheClock) {
    HWND e = Make(EditClassName, ES_AUTOHSCROLL);
    SendMessage(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("abc"));
    SetFocus(e);
    Pump();
    EXPECT_EQ(GetCaretOwner(), e);
    SendMessage(e, EM_SETSEL, 3, 3);
    POINT p{};
    GetCaretPos(&p);
    EXPECT_EQ(p.X, GET_X_LPARAM(SendMessage(e, EM_POSFROMCHAR, 3, 0)));
    UpdateWindow(e);
    uint32_t on = VclTestPixel(e, p.X, p.Y + 2);
    VclTestAdvanceClock(GetCaretBlinkTime() + 1);
    Pump();
    uint32_t off = VclTestPixel(e, p.X, p.Y + 2);
    EXPECT_EQ(on ^ off, 0xFFFFFFu) << "the blink inverts the caret's pixels";
    SetFocus(Host);
    EXPECT_EQ(GetCaretOwner(), nullptr);
    EXPECT_FALSE(ShowCaret(e));
    UINT blink = GetCaretBlinkTime();
    SetCaretBlinkTime(250);
    EXPECT_EQ(GetCaretBlinkTime(), 250u);
    SetCaretBlinkTime(blink);
}

TEST_F(StdWindowsTest, ListBoxAnswersBadIndicesAndKeepsSortedItems) {
    HWND l = Make(ListBoxClassName, LBS_SORT | LBS_NOTIFY | WS_VSCROLL, 10, 10, 150, 100);
    for (const char* s : {"pear", "Apple", "fig"})
        SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    char buf[32] = {};
    SendMessage(l, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
    EXPECT_STREQ(buf, "Apple");
    EXPECT_EQ(SendMessage(l, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("PEAR")),
              2);
    for (WPARAM bad :
         {static_cast<WPARAM>(-5), WPARAM{3}, WPARAM{0x7FFFFFFF}, static_cast<WPARAM>(INTPTR_MIN)}) {
        EXPECT_EQ(SendMessage(l, LB_GETTEXTLEN, bad, 0), LB_ERR);
        EXPECT_EQ(SendMessage(l, LB_DELETESTRING, bad, 0), LB_ERR);
        EXPECT_EQ(SendMessage(l, LB_SETCURSEL, bad, 0), LB_ERR);
        EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, bad, 0), LB_ERR);
    }
    EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), LB_ERR);
    // A very long item is kept whole and drawn cut.
    std::string huge(2000000, 'h');
    LRESULT at = SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(huge.c_str()));
    EXPECT_EQ(SendMessage(l, LB_GETTEXTLEN, static_cast<WPARAM>(at), 0), 2000000);
    UpdateWindow(l);
    SendMessage(l, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
    SetFocus(l);
    Codes.clear();
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);
    Key(VK_END);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(std::count(Codes.begin(), Codes.end(), LBN_SELCHANGE), 3);
    SendMessage(l, LB_RESETCONTENT, 0, 0);
    Key(VK_DOWN);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), LB_ERR) << "an empty list has no selection";
}

TEST_F(StdWindowsTest, ListBoxExtendedSelectionAndDatalessCounts) {
    HWND l = Make(ListBoxClassName, LBS_EXTENDEDSEL, 10, 10, 150, 100);
    for (int i = 0; i < 6; ++i)
        SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(i).c_str()));
    SetFocus(l);
    Key(VK_DOWN);
    WithKey(VK_SHIFT, VK_DOWN);
    WithKey(VK_SHIFT, VK_DOWN);
    EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), 3);
    int items[8] = {};
    EXPECT_EQ(SendMessage(l, LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(items)), 3);
    EXPECT_EQ(items[0], 0);
    EXPECT_EQ(items[2], 2);

    HWND d = Make(ListBoxClassName, LBS_NODATA | LBS_OWNERDRAWFIXED | LBS_MULTIPLESEL | WS_VSCROLL, 10, 120,
                  150, 100);
    EXPECT_EQ(SendMessage(d, LB_SETCOUNT, 1000000, 0), 0);
    EXPECT_EQ(SendMessage(d, LB_GETCOUNT, 0, 0), 1000000);
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(d, SB_VERT, &si));
    EXPECT_EQ(si.nMax, 999999) << "the bar hidden while the list was empty comes back";
    EXPECT_EQ(SendMessage(d, LB_SETCOUNT, static_cast<WPARAM>(-1), 0), LB_ERRSPACE);
    EXPECT_EQ(SendMessage(d, LB_SETCOUNT, WPARAM{1} << 40, 0), LB_ERRSPACE);
    EXPECT_EQ(SendMessage(d, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x")), LB_ERR);
    SendMessage(d, LB_SETSEL, TRUE, 999999);
    EXPECT_EQ(SendMessage(d, LB_GETSEL, 999999, 0), 1);
    SendMessage(d, LB_SETTOPINDEX, 999990, 0);
    OwnerDraw.clear();
    UpdateWindow(d);
    EXPECT_FALSE(OwnerDraw.empty()) << "the visible rows are drawn by the owner";
    EXPECT_LE(OwnerDraw.size(), 20u) << "only the visible rows";
}

TEST_F(StdWindowsTest, ComboNotifiesInTheSystemOrderWhenPickingWithTheMouse) {
    HWND c = Make(ComboBoxClassName, CBS_DROPDOWNLIST, 10, 10, 150, 24);
    for (const char* s : {"red", "green", "blue"})
        SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    COMBOBOXINFO info{};
    SendMessage(c, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_NE(info.hwndList, nullptr);
    POINT o{0, 0};
    ClientToScreen(c, &o);
    Codes.clear();
    VclTestClick(o.X + 20, o.Y + 10);
    Pump();
    ASSERT_TRUE(IsWindowVisible(info.hwndList));
    EXPECT_EQ(Codes, (std::vector<UINT>{CBN_SETFOCUS, CBN_DROPDOWN}));
    RECT item{};
    SendMessage(info.hwndList, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    POINT lo{0, 0};
    ClientToScreen(info.hwndList, &lo);
    Codes.clear();
    VclTestMouseMove(lo.X + 5, lo.Y + item.Top + 2);
    VclTestClick(lo.X + 5, lo.Y + item.Top + 2);
    Pump();
    EXPECT_EQ(Codes, (std::vector<UINT>{CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    EXPECT_FALSE(IsWindowVisible(info.hwndList));
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Text(c), "green");
}

TEST_F(StdWindowsTest, ComboPopupClosesOnAnOutsideClickAndKeysStepTheSelection) {
    HWND c = Make(ComboBoxClassName, CBS_DROPDOWN, 10, 10, 150, 24);
    for (const char* s : {"one", "two", "three"})
        SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessage(c, CB_SETCURSEL, 0, 0);
    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    Codes.clear();
    POINT o{0, 0};
    ClientToScreen(Host, &o);
    VclTestClick(o.X + 350, o.Y + 250);
    Pump();
    EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(Codes, (std::vector<UINT>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 0);

    COMBOBOXINFO info{};
    SendMessage(c, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
    SetFocus(info.hwndItem);
    Codes.clear();
    Key(VK_DOWN);
    EXPECT_EQ(Codes, std::vector<UINT>{CBN_SELCHANGE});
    EXPECT_EQ(Text(c), "two");
    Codes.clear();
    Key(VK_END);
    Type("s");
    EXPECT_EQ(Codes, (std::vector<UINT>{CBN_EDITUPDATE, CBN_EDITCHANGE}));
    EXPECT_EQ(Text(c), "twos");
    // Escape in the open list gives the old selection back.
    WithKey(VK_MENU, VK_DOWN);
    Key(VK_DOWN);
    Key(VK_ESCAPE, 27);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
}

// The editable combo's text shows selected only while its edit has the focus.
TEST_F(StdWindowsTest, ComboEditHidesItsSelectionWithoutFocus) {
    HWND c = Make(ComboBoxClassName, CBS_DROPDOWN, 10, 10, 150, 24);
    SendMessage(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("some folder"));
    COMBOBOXINFO info{};
    SendMessage(c, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
    HWND e = info.hwndItem;
    ASSERT_NE(e, nullptr);
    auto selected = [&] {
        UpdateWindow(e);
        RECT r{};
        GetClientRect(e, &r);
        int n = 0;
        for (int y = 0; y < r.Bottom; ++y)
            for (int x = 0; x < r.Right; ++x)
                n += VclTestPixel(e, x, y) == 0xB3D7FFu;
        return n;
    };
    SetFocus(e);
    SendMessage(c, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    Pump();
    EXPECT_GT(selected(), 50) << "focused: the selection shows";
    SetFocus(Host);
    Pump();
    EXPECT_EQ(selected(), 0) << "unfocused: the selection hides";
    EXPECT_EQ(LOWORD(SendMessage(c, CB_GETEDITSEL, 0, 0)), 0) << "hidden, not dropped";
    EXPECT_GT(HIWORD(SendMessage(c, CB_GETEDITSEL, 0, 0)), 0);
}

TEST_F(StdWindowsTest, EmptyAndOwnerDrawnCombos) {
    HWND c = Make(ComboBoxClassName, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 10, 10, 150, 24);
    EXPECT_NE(std::find(OwnerDraw.begin(), OwnerDraw.end(), WM_MEASUREITEM), OwnerDraw.end());
    EXPECT_EQ(SendMessage(c, CB_GETITEMHEIGHT, 0, 0), 21);
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 5, 0), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXTLEN, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_DELETESTRING, static_cast<WPARAM>(-1), 0), CB_ERR);
    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0)) << "an empty list still drops";
    SendMessage(c, CB_SHOWDROPDOWN, FALSE, 0);
    SendMessage(c, CB_ADDSTRING, 0, 42);
    SendMessage(c, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(SendMessage(c, CB_GETITEMDATA, 0, 0), 42);
    OwnerDraw.clear();
    UpdateWindow(c);
    EXPECT_EQ(OwnerDraw, std::vector<UINT>{WM_DRAWITEM}) << "the selection field is drawn by the owner";
}

namespace {
WNDPROC GEditProc = nullptr;
// A part drawn beside the text: the client area gives up 20 pixels at the right, which answer
// HTOBJECT so that the mouse there arrives as non-client messages.
LRESULT ButtonEditProc(HWND W, UINT Msg, WPARAM WParam, LPARAM LParam) {
    LRESULT r = CallWindowProc(GEditProc, W, Msg, WParam, LParam);
    if (Msg == WM_NCCALCSIZE) reinterpret_cast<RECT*>(LParam)->Right -= 20;
    if (Msg == WM_NCHITTEST) {
        RECT wr{};
        GetWindowRect(W, &wr);
        if (GET_X_LPARAM(LParam) >= wr.Right - 22) return HTOBJECT;
    }
    if (Msg == WM_NCLBUTTONDOWN && WParam == HTOBJECT && GCodes) GCodes->push_back(0xB7);
    return r;
}
} // namespace

TEST_F(StdWindowsTest, EditNonClientAreaCanBeTakenOverBySubclassing) {
    HWND e = Make(EditClassName, ES_AUTOHSCROLL, 10, 10, 200, 24);
    GEditProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ButtonEditProc)));
    SetWindowPos(e, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    RECT c{};
    GetClientRect(e, &c);
    EXPECT_EQ(c.Right, 180);
    SetFocus(e);
    Type("still types");
    EXPECT_EQ(Text(e), "still types");
    RECT wr{};
    GetWindowRect(e, &wr);
    Codes.clear();
    VclTestClick(wr.Right - 5, wr.Top + 10);
    Pump();
    EXPECT_EQ(Codes, std::vector<UINT>{0xB7}) << "the button area gets non-client presses";
    EXPECT_EQ(Sel(e), std::make_pair(11, 11)) << "and the text keeps its caret";
}

TEST_F(StdWindowsTest, DropDownListIsAnnouncedToTheComboAsItsChildList) {
    std::vector<std::pair<WPARAM, HWND>> notes;
    static std::vector<std::pair<WPARAM, HWND>>* GNotes = nullptr;
    GNotes = &notes;
    static WNDPROC old = nullptr;
    // Subclassing the class procedure for the creation: the notice arrives during WM_CREATE.
    WNDCLASS wc{};
    GetClassInfo(nullptr, ComboBoxClassName, &wc);
    old = wc.lpfnWndProc;
    wc.lpszClassName = "WatchedCombo";
    wc.lpfnWndProc = [](HWND W, UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
        if (Msg == WM_PARENTNOTIFY && GNotes) GNotes->push_back({WParam, reinterpret_cast<HWND>(LParam)});
        return CallWindowProc(old, W, Msg, WParam, LParam);
    };
    RegisterClass(&wc);
    HWND c = Make("WatchedCombo", CBS_DROPDOWNLIST);
    COMBOBOXINFO info{};
    SendMessage(c, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.front().first, MAKEWPARAM(WM_CREATE, 1000));
    EXPECT_EQ(notes.front().second, info.hwndList);
    GNotes = nullptr;
}

TEST_F(StdWindowsTest, MultiLineEditMovesByLinesAndScrollsThroughItsScrollBar) {
    HWND e = Make(EditClassName, ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL, 10, 10, 200, 60);
    SetFocus(e);
    Type("one");
    Key(VK_RETURN, '\r');
    Type("two");
    EXPECT_EQ(Text(e), "one\r\ntwo");
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 2);
    Key(VK_UP);
    EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 0);
    Key(VK_END);
    EXPECT_EQ(Sel(e), std::make_pair(3, 3));
    std::string many;
    for (int i = 0; i < 50; ++i)
        many += "line " + std::to_string(i) + "\r\n";
    SendMessage(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(many.c_str()));
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(e, SB_VERT, &si));
    EXPECT_EQ(si.nMax, 50);
    Codes.clear();
    SendMessage(e, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_GT(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    EXPECT_EQ(Codes, std::vector<UINT>{EN_VSCROLL});
    GetScrollInfo(e, SB_VERT, &si);
    EXPECT_EQ(si.nPos, SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0)) << "the bar follows";
    SendMessage(e, EM_LINESCROLL, 0, INTPTR_MAX);
    EXPECT_LE(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 50) << "an absurd scroll stops at the end";
}

TEST_F(StdWindowsTest, EditMenuCopiesAndGraysWhatCannotBeDone) {
    HWND e = Make(EditClassName, ES_AUTOHSCROLL);
    HWND other = Make(EditClassName, ES_AUTOHSCROLL, 10, 40);
    SendMessage(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("menu text"));
    SetFocus(e);
    SendMessage(e, EM_SETSEL, 0, 4);
    // Undo is gray: the first key lands on Cut, the second on Copy.
    // Queued for the menu's own loop, not pumped here.
    VclTestKey(VK_DOWN);
    VclTestKey(VK_DOWN);
    VclTestKey(VK_RETURN);
    SendMessage(e, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(e), -1);
    EXPECT_EQ(Text(e), "menu text") << "copy leaves the text";
    SendMessage(other, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(other), "menu");
    // A read-only edit: Cut, Paste and Delete are gray, so two keys reach Select All.
    SendMessage(e, EM_SETREADONLY, TRUE, 0);
    SetFocus(e);
    // Queued for the menu's own loop, not pumped here.
    VclTestKey(VK_DOWN);
    VclTestKey(VK_DOWN);
    VclTestKey(VK_RETURN);
    SendMessage(e, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(e), -1);
    EXPECT_EQ(Sel(e), std::make_pair(0, 9));
}

TEST_F(StdWindowsTest, SimpleComboShowsItsListUnderTheEditAndFollowsIt) {
    HWND c = Make(ComboBoxClassName, CBS_SIMPLE, 10, 10, 150, 120);
    for (const char* s : {"alpha", "beta", "gamma"})
        SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    COMBOBOXINFO info{};
    SendMessage(c, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_NE(info.hwndItem, c) << "an edit child";
    EXPECT_EQ(GetParent(info.hwndList), c) << "the list is a child, always shown";
    EXPECT_TRUE(IsWindowVisible(info.hwndList));
    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0)) << "nothing drops";
    RECT item{};
    SendMessage(info.hwndList, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    POINT o{0, 0};
    ClientToScreen(info.hwndList, &o);
    Codes.clear();
    VclTestClick(o.X + 5, o.Y + item.Top + 2);
    Pump();
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Text(c), "gamma");
    EXPECT_NE(std::find(Codes.begin(), Codes.end(), CBN_SELCHANGE), Codes.end());
}

TEST_F(StdWindowsTest, DropDownComboKeepsTheFieldsHeightAndGivesTheRestToItsList) {
    HWND c = Make(ComboBoxClassName, CBS_DROPDOWNLIST, 10, 10, 150, 200);
    for (int i = 0; i < 30; ++i)
        SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(i).c_str()));
    RECT r{};
    GetWindowRect(c, &r);
    int field = r.Bottom - r.Top;
    EXPECT_LT(field, 40) << "the window is the field";
    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    COMBOBOXINFO info{};
    SendMessage(c, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
    RECT lr{};
    GetWindowRect(info.hwndList, &lr);
    EXPECT_GT(lr.Bottom - lr.Top, 200 - field - 40) << "the asked height went to the list";
    EXPECT_LE(lr.Bottom - lr.Top, 200 - field + 2);
    SendMessage(c, CB_SHOWDROPDOWN, FALSE, 0);
    SetWindowPos(c, nullptr, 0, 0, 150, 90, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(c, &r);
    EXPECT_EQ(r.Bottom - r.Top, field) << "a later size is also the list's";
}
