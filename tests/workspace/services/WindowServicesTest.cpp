#include <gtest/gtest.h>

#include "engine/WindowNoSaver.h"
#include "vcl/Forms.h"
#include "win/WinApi.h"
#include "win/WinSystem.h"
#include "workspace/services/DeviceChange.h"
#include "workspace/services/PrjUtils.h"

namespace {

struct TSeen {
    HWND Wnd;
    WPARAM Event;
    std::string Drive;
};
std::vector<TSeen> Seen;

LRESULT Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DEVICECHANGE) {
        Seen.push_back(
            {w, wp, DriveLetterFromVolumeBroadcast(reinterpret_cast<const shell::DEV_BROADCAST_HDR*>(lp))});
        return TRUE;
    }
    return DefWindowProc(w, msg, wp, lp);
}

} // namespace

TEST(DeviceChange, EveryTopLevelWindowGetsTheMessage) {
    WinStartup(TWinBackendKind::Headless);
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "DeviceChangeProbe";
    RegisterClass(&wc);
    HWND shown = CreateWindowEx(0, "DeviceChangeProbe", "a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 50, 50,
                                nullptr, nullptr, nullptr, nullptr);
    HWND hidden = CreateWindowEx(0, "DeviceChangeProbe", "b", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr,
                                 nullptr, nullptr, nullptr);
    HWND child = CreateWindowEx(0, "DeviceChangeProbe", "", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, shown, nullptr,
                                nullptr, nullptr);
    Seen.clear();
    BroadcastDeviceChange({shell::DBT_DEVICEREMOVECOMPLETE, "/media/u/STICK", "/dev/sdb1", false});
    ASSERT_EQ(Seen.size(), 2u);
    for (const TSeen& s : Seen) {
        EXPECT_TRUE(s.Wnd == shown || s.Wnd == hidden);
        EXPECT_NE(s.Wnd, child);
        EXPECT_EQ(s.Event, shell::DBT_DEVICEREMOVECOMPLETE);
        EXPECT_EQ(s.Drive, "/media/u/STICK");
    }
    WinShutdown();
}

TEST(ShowWindowNoSaver, ShowsAndHides) {
    WinStartup(TWinBackendKind::Headless);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "NoSaverProbe";
    RegisterClass(&wc);
    HWND w = CreateWindowEx(0, "NoSaverProbe", "a", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr,
                            nullptr, nullptr);
    engine::ShowWindowNoSaver(w, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_TRUE(IsZoomed(w));
    engine::ShowWindowNoSaver(w, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(w));
    WinShutdown();
}

TEST(EnableControlsExcept, ListedControlsKeepTheirStateWithEverythingInside) {
    ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
    {
        TWinControl parent(nullptr);
        auto* a = new TWinControl(&parent);
        auto* a1 = new TControl(&parent);
        auto* b = new TWinControl(&parent);
        auto* b1 = new TControl(&parent);
        auto* c = new TControl(&parent);
        a->SetParent(&parent);
        a1->SetParent(a);
        b->SetParent(&parent);
        b1->SetParent(b);
        c->SetParent(&parent);
        EnableControlsExcept(&parent, false, {b});
        EXPECT_FALSE(a->Enabled());
        EXPECT_FALSE(a1->Enabled());
        EXPECT_FALSE(c->Enabled());
        EXPECT_TRUE(b->Enabled());
        EXPECT_TRUE(b1->Enabled());
        EXPECT_TRUE(ControlInList(b, {a, b}));
        EXPECT_FALSE(ControlInList(c, {a, b}));
        EnableControlsExcept(&parent, true, {});
        EXPECT_TRUE(a1->Enabled());
    }
    AppShutdown();
}
