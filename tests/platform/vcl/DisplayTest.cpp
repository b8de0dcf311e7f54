// On a real display (Xvfb in CI): an exception nobody handles is shown in a message window,
// which the keyboard closes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "vcl/Forms.h"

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
