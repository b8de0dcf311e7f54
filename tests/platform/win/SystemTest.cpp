// Metrics, colours, system parameters, atoms and properties, the clipboard and cursors.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "WinTestUtil.h"

TEST_F(WinTest, ClassicMetricsAndColours) {
    struct TCase {
        int Index, Value;
    };
    for (TCase c :
         {TCase{SM_CXSCREEN, 1024}, TCase{SM_CYSCREEN, 768}, TCase{SM_CXVSCROLL, 16}, TCase{SM_CYHSCROLL, 16},
          TCase{SM_CYCAPTION, 19}, TCase{SM_CYSMCAPTION, 15}, TCase{SM_CXFRAME, 4}, TCase{SM_CXDLGFRAME, 3},
          TCase{SM_CXEDGE, 2}, TCase{SM_CYMENU, 19}, TCase{SM_CXHTHUMB, 16}, TCase{SM_CXCURSOR, 32}})
        EXPECT_EQ(GetSystemMetrics(c.Index), c.Value) << c.Index;
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0xB3, 0xD7, 0xFF));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHTTEXT), RGB(0x1F, 0x23, 0x28));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWFRAME), RGB(0xB8, 0xBF, 0xCA));
    EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
}

TEST_F(WinTest, WorkAreaAndAnimationSettings) {
    RECT r;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0));
    EXPECT_EQ(r, Rect(0, 0, 1024, 740));
    ANIMATIONINFO ai;
    ai.iMinAnimate = 0;
    SystemParametersInfo(SPI_SETANIMATION, sizeof ai, &ai, 0);
    ai.iMinAnimate = 7;
    SystemParametersInfo(SPI_GETANIMATION, sizeof ai, &ai, 0);
    EXPECT_EQ(ai.iMinAnimate, 0);
    ai.iMinAnimate = 1;
    SystemParametersInfo(SPI_SETANIMATION, sizeof ai, &ai, 0);
}

TEST_F(WinTest, PropertiesByNameAndAtom) {
    HWND w = MakeTop(WS_POPUP, 0, 0, 1, 1);
    ATOM a = GlobalAddAtom("FS_HOOK_WNDPROP");
    ASSERT_GE(a, 0xC000);
    EXPECT_EQ(GlobalFindAtom("fs_hook_wndprop"), a);
    int payload = 0;
    ASSERT_TRUE(SetProp(w, MAKEINTATOM(a), &payload));
    EXPECT_EQ(GetProp(w, "FS_HOOK_WNDPROP"), &payload);
    EXPECT_EQ(GetProp(w, "other"), nullptr);
    EXPECT_EQ(RemoveProp(w, MAKEINTATOM(a)), &payload);
    EXPECT_EQ(GetProp(w, MAKEINTATOM(a)), nullptr);
    char name[64];
    EXPECT_EQ(GlobalGetAtomName(a, name, sizeof name), std::strlen("FS_HOOK_WNDPROP"));
    EXPECT_STREQ(name, "FS_HOOK_WNDPROP");
}

TEST_F(WinTest, RegisteredMessagesAndFormatsAreStablePerName) {
    UINT m = RegisterWindowMessage("OLEUI_MSG_HELP");
    EXPECT_GE(m, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage("oleui_msg_help"), m);
    EXPECT_NE(RegisterWindowMessage("OLEUI_MSG_BROWSE"), m);
    UINT f = RegisterClipboardFormat("Preferred DropEffect");
    EXPECT_EQ(RegisterClipboardFormat("Preferred DropEffect"), f);
    char name[64];
    EXPECT_GT(GetClipboardFormatName(f, name, sizeof name), 0);
    EXPECT_STREQ(name, "Preferred DropEffect");
    EXPECT_EQ(GetClipboardFormatName(CF_TEXT, name, sizeof name), 0);
}

TEST_F(WinTest, ClipboardTextInBothForms) {
    HWND w = MakeTop(WS_POPUP, 0, 0, 1, 1);
    ASSERT_TRUE(OpenClipboard(w));
    EmptyClipboard();
    const char text[] = "caf\xC3\xA9";
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    std::memcpy(GlobalLock(h), text, sizeof text);
    GlobalUnlock(h);
    SetClipboardData(CF_TEXT, h);
    CloseClipboard();
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    ASSERT_TRUE(OpenClipboard(w));
    auto* u = static_cast<const char16_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)));
    ASSERT_TRUE(u);
    EXPECT_EQ(std::u16string(u), u"caf\u00E9");
    CloseClipboard();
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr); // closed
}

TEST_F(WinTest, CursorsFollowTheHitCode) {
    HWND w = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    Pump();
    EXPECT_NE(LoadCursor(nullptr, MAKEINTATOM(static_cast<ATOM>(IDC_SIZEWE))), nullptr);
    WinInjectMouseMove(101, 200); // left border
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, MAKEINTATOM(static_cast<ATOM>(IDC_SIZEWE))));
    WinInjectMouseMove(398, 298);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, MAKEINTATOM(static_cast<ATOM>(IDC_SIZENWSE))));
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p, Point(398, 298));
    (void)w;
}

TEST_F(WinTest, OneMonitorLayeredOpacityAndAnimationWithoutEffect) {
    MONITORINFO mi;
    ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint({5, 5}, MONITOR_DEFAULTTONEAREST), &mi));
    EXPECT_EQ(mi.rcMonitor, Rect(0, 0, 1024, 768));
    EXPECT_EQ(mi.rcWork, Rect(0, 0, 1024, 740));
    HWND w = MakeTop(WS_POPUP, 0, 0, 10, 10, "Recorder", WS_EX_LAYERED);
    ASSERT_TRUE(SetLayeredWindowAttributes(w, 0, 128, LWA_ALPHA));
    Byte alpha = 0;
    GetLayeredWindowAttributes(w, nullptr, &alpha, nullptr);
    EXPECT_EQ(alpha, 128);
    EXPECT_TRUE(AnimateWindow(w, 200, AW_BLEND | AW_ACTIVATE));
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(GetActiveWindow(), w);
    AnimateWindow(w, 200, AW_BLEND | AW_HIDE);
    EXPECT_FALSE(IsWindowVisible(w));
}

// Lists sort their rows in the user's language: "apple" before "Banana" in English, where byte
// order puts every capital first; in the C language, byte order.
TEST_F(WinTest, TextsCompareInTheUsersLanguage) {
    char dir[] = "/tmp/vc-locale-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string made = std::string(dir) + "/en_US.UTF-8";
    std::string cmd = "localedef -i en_US -f UTF-8 " + made + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) {
        std::system(("rm -rf " + std::string(dir)).c_str());
        GTEST_SKIP() << "localedef could not make an English language here";
    }
    auto keep = [](const char* name) {
        const char* v = getenv(name);
        return std::pair<std::string, bool>(v ? v : "", v != nullptr);
    };
    auto put = [](const char* name, const std::pair<std::string, bool>& v) {
        if (v.second)
            setenv(name, v.first.c_str(), 1);
        else
            unsetenv(name);
    };
    auto path = keep("LOCPATH"), all = keep("LC_ALL");
    setenv("LOCPATH", dir, 1);
    setenv("LC_ALL", "en_US.UTF-8", 1);
    EXPECT_LT(lstrcmpA("apple", "Banana"), 0);
    EXPECT_GT(lstrcmpA("cherry", "Banana"), 0);
    EXPECT_LT(lstrcmpA("\xC3\xA9t\xC3\xA9", "zoo"), 0); // "été" among the e's, not after z
    EXPECT_NE(lstrcmpA("a", "A"), 0);
    EXPECT_EQ(lstrcmpA("same", "same"), 0);
    setenv("LC_ALL", "C", 1);
    EXPECT_GT(lstrcmpA("apple", "Banana"), 0);
    EXPECT_GT(lstrcmpA("\xC3\xA9t\xC3\xA9", "zoo"), 0);
    setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1); // not on the machine: byte order, no throw
    EXPECT_GT(lstrcmpA("apple", "Banana"), 0);
    put("LOCPATH", path);
    put("LC_ALL", all);
    std::system(("rm -rf " + std::string(dir)).c_str());
}
