// On a real display (Xvfb in CI): an exception nobody handles is shown in a message window,
// which the keyboard closes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gdi/Bitmap.h"
#include "vcl/Forms.h"
#include "win/WinSystem.h"

namespace {
struct TCloser {
    int Seen = 0;
    std::string Text;
    void Idle(TObject*, bool& Done) {
        Done = false;
        TCustomForm* f = Screen->ActiveForm();
        if (!f || !f->FormState.Contains(fsModal) || !f->ActiveControl()) return;
        ++Seen;
        Text = f->Caption();
        HWND h = f->ActiveControl()->Handle();
        PostMessage(h, WM_KEYDOWN, VK_ESCAPE, 1);
        PostMessage(h, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0000001));
    }
};
} // namespace

TEST(VclDisplay, UnhandledExceptionShowsAMessageWindow) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
    ASSERT_TRUE(AppStartup(TAppDisplay::Auto, true));
    Application->Title = "Title";
    TCloser closer;
    Application->OnIdle = MakeEvent<&TCloser::Idle>(&closer);
    try {
        throw EConvertError("not a number");
    } catch (...) {
        Application->HandleException(nullptr, std::current_exception());
    }
    EXPECT_GE(closer.Seen, 1);
    EXPECT_EQ(closer.Text, "Title");
    EXPECT_EQ(Screen->FormCount(), 0) << "the window is gone";
    AppShutdown();
}

// The desktop's task bar takes a window's icon from its _NET_WM_ICON: a form without an icon of
// its own hands over the program's.
TEST(VclDisplay, AFormHandsTheProgramsIconToTheDesktop) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
    ASSERT_TRUE(AppStartup(TAppDisplay::Auto, true));
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 16;
    bi.bmiHeader.biHeight = -16;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    ICONINFO info;
    info.hbmColor = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    info.hbmMask = CreateBitmap(16, 16, 1, 1, nullptr);
    ASSERT_TRUE(info.hbmColor && bits);
    auto* px = static_cast<uint32_t*>(bits);
    for (int i = 0; i < 256; ++i)
        px[i] = 0xFFFF0000u; // opaque red
    px[0] = 0;               // a transparent corner
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    ASSERT_TRUE(icon);
    Application->Icon()->SetHandle(icon);
    {
        TForm form(nullptr);
        form.SetBounds(10, 10, 200, 100);
        form.HandleNeeded();
        const uintptr_t id = WinNativeWindow(form.Handle());
        ASSERT_NE(id, 0u);
        std::string out;
        // The numbers, not xprop's picture of them.
        const std::string ask = "xprop -id " + std::to_string(id) + " -f _NET_WM_ICON 32c ' = $0+' _NET_WM_ICON";
        if (FILE* p = popen(ask.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
                out.append(buf, n);
            pclose(p);
        }
        EXPECT_EQ(out.rfind("_NET_WM_ICON(CARDINAL) = 16, 16, 0, ", 0), 0u) << out.substr(0, 200);
        EXPECT_NE(out.find(std::to_string(0xFFFF0000u)), std::string::npos) << "the red pixels, opaque";
    }
    Application->Icon()->SetHandle(nullptr);
    AppShutdown();
}
