// Menu handles, a tracked pop-up menu driven by keys and the mouse, and the system menu.
#include "WinTestUtil.h"

namespace {
void Key(UINT vk, char32_t ch = 0) {
    WinInjectKey(vk, true, ch);
    WinInjectKey(vk, false, 0);
}
} // namespace

TEST_F(WinTest, MenuItemsAnswerStatesAndRefuseBadPositions) {
    HMENU m = CreatePopupMenu();
    ASSERT_TRUE(AppendMenu(m, MF_STRING, 10, "&Open"));
    ASSERT_TRUE(AppendMenu(m, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenu(m, MF_STRING | MF_GRAYED, 11, "&Save"));
    ASSERT_TRUE(InsertMenu(m, 0, MF_BYPOSITION, 9, "&New"));
    EXPECT_EQ(GetMenuItemCount(m), 4);
    EXPECT_EQ(GetMenuItemID(m, 0), 9u);
    EXPECT_EQ(GetMenuState(m, 11, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(m, 11, MF_BYCOMMAND | MF_ENABLED), static_cast<DWORD>(MF_GRAYED));
    EXPECT_EQ(CheckMenuItem(m, 10, MF_CHECKED), 0u);
    EXPECT_EQ(GetMenuState(m, 1, MF_BYPOSITION) & MF_CHECKED, MF_CHECKED);
    for (UINT bad : {99u, 0xFFFFFFFFu})
        EXPECT_EQ(GetMenuState(m, bad, MF_BYPOSITION), 0xFFFFFFFFu);
    EXPECT_EQ(GetMenuItemID(m, -3), 0xFFFFFFFFu);
    EXPECT_EQ(EnableMenuItem(m, 77, MF_GRAYED), 0xFFFFFFFFu);
    EXPECT_FALSE(DeleteMenu(m, 50, MF_BYPOSITION));
    char text[16] = {};
    EXPECT_EQ(GetMenuString(m, 9, text, sizeof(text), MF_BYCOMMAND), 4);
    EXPECT_STREQ(text, "&New");
    EXPECT_TRUE(DestroyMenu(m));
    EXPECT_FALSE(DestroyMenu(m));
    EXPECT_EQ(GetMenuItemCount(m), -1);
    EXPECT_FALSE(AppendMenu(m, MF_STRING, 1, "x")) << "a freed menu takes nothing";
}

TEST_F(WinTest, TrackedMenuTakesKeysSkipsGrayItemsAndClosesOnAnOutsidePress) {
    HWND w = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    SetFocus(w);
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, 1, "&One");
    AppendMenu(m, MF_STRING | MF_GRAYED, 2, "&Two");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, 3, "T&hree");
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_EQ(TrackPopupMenuEx(m, TPM_RETURNCMD, 150, 150, w, nullptr), 3);
    ASSERT_EQ(GetFocus(), w) << "the menu never takes the focus";
    Key('H', 'h');
    EXPECT_EQ(TrackPopupMenuEx(m, TPM_RETURNCMD, 150, 150, w, nullptr), 3) << "the letter after & chooses";
    // Pressed on the window under the menu, away from it.
    WinInjectMouseMove(120, 280);
    WinInjectMouseButton(TWinMouseButton::Left, true, 120, 280);
    WinInjectMouseButton(TWinMouseButton::Left, false, 120, 280);
    EXPECT_EQ(TrackPopupMenuEx(m, TPM_RETURNCMD, 150, 150, w, nullptr), 0);
    // A click on the first row; without TPM_RETURNCMD the choice is posted as WM_COMMAND.
    WinInjectMouseMove(160, 155);
    WinInjectMouseButton(TWinMouseButton::Left, true, 160, 155);
    WinInjectMouseButton(TWinMouseButton::Left, false, 160, 155);
    Rec.Log.clear();
    EXPECT_TRUE(TrackPopupMenuEx(m, 0, 150, 150, w, nullptr));
    Pump();
    ASSERT_EQ(Rec.Count(w, WM_COMMAND), 1u);
    EXPECT_EQ(Rec.MessagesOf(w, {WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_UNINITMENUPOPUP, WM_EXITMENULOOP}),
              (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_UNINITMENUPOPUP, WM_EXITMENULOOP}));
    DestroyMenu(m);
}

TEST_F(WinTest, SystemMenuGraysByStateAndItsChoiceArrivesAsSysCommand) {
    HWND w = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    SetFocus(w);
    HMENU sys = GetSystemMenu(w, FALSE);
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(GetSystemMenu(w, FALSE), sys) << "one copy per window";
    EXPECT_EQ(GetMenuItemCount(sys), 7);
    EXPECT_EQ(GetMenuDefaultItem(sys, FALSE, 0), static_cast<UINT>(SC_CLOSE));
    ShowWindow(w, SW_MAXIMIZE);
    Key(VK_ESCAPE);
    SendMessage(w, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    EXPECT_EQ(Rec.Count(w, WM_INITMENU), 1u);
    EXPECT_NE(GetMenuState(sys, SC_MOVE, MF_BYCOMMAND) & MF_GRAYED, 0u) << "a maximized window does not move";
    EXPECT_EQ(GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    Rec.Log.clear();
    Key('C', 'c');
    SendMessage(w, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    Pump();
    bool closeSeen = false;
    for (const TLogEntry& e : Rec.Log)
        closeSeen |= e.Msg == WM_SYSCOMMAND && (e.WParam & 0xFFF0) == SC_CLOSE;
    EXPECT_TRUE(closeSeen);
    EXPECT_FALSE(IsWindow(w)) << "Close closed it";
    EXPECT_EQ(GetSystemMenu(reinterpret_cast<HWND>(uintptr_t{0x1234}), FALSE), nullptr);
}
