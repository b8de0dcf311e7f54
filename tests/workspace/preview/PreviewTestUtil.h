#pragma once
// A form on the headless window layer holding a preview view, injected mouse and keys, and a
// player over a generated clip (the player's clock moved by hand).
#include "common/MediaFixtures.h"
#include "engine/MediaPlayer.h"
#include "engine/MediaTables.h"
#include "rtl/DynLibs.h"
#include "tests/common/EventWait.h"
#include "vcl/Forms.h"
#include "win/WinSystem.h"
#include "workspace/preview/MPVCropControl.h"
#include "workspace/preview/MediaPlayView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace previewtest {

// 320x240 test pattern at 25 frames a second with a tone.
inline std::string Clip(int seconds = 4) {
    std::string d = std::to_string(seconds);
    return media::test::GeneratedFile(
        "preview-" + d + "s.mp4",
        {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=" + d, "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=44100:duration=" + d, "-ac", "2", "-c:v", "libx264", "-preset",
         "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

inline void Pump() {
    Application->ProcessMessages();
}

inline bool PumpUntil(const std::function<bool()>& done, int seconds = kEventWaitSeconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        Pump();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

class TTestClock : public IWinClock {
public:
    uint64_t NowMs() override { return Now.load(); }
    std::atomic<uint64_t> Now{100000};
};

inline std::atomic<double>& PlayerNow() {
    static std::atomic<double> now{50.0};
    return now;
}
inline double PlayerClock(void*) {
    return PlayerNow().load();
}

// Moves the player's clock in small steps, letting it catch up at each.
inline void AdvancePlayer(double seconds) {
    for (double done = 0; done < seconds - 1e-9; done += 0.02) {
        PlayerNow() = PlayerNow() + 0.02;
        for (int i = 0; i < 3; ++i) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 3, QS_ALLINPUT);
            Pump();
        }
    }
}

// Moves the clock on until the player's time has started, which it does with its first picture
// (or sound): a loaded machine decodes that late, and a snapshot before it has nothing to save.
// The bound is against a hang only.
inline bool WaitForPlayStart(engine::TMediaPlayer* player) {
    return PumpUntil(
        [&] {
            if (player->GetPlayedTime() > 0) return true;
            AdvancePlayer(0.02);
            return false;
        },
        60);
}

inline std::vector<uint8_t> ReadAll(const std::string& file) {
    std::ifstream f(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Mean absolute difference per channel of two RGB pictures of one size.
inline double MeanDiff(const uint8_t* a, const uint8_t* b, size_t n) {
    double s = 0;
    for (size_t i = 0; i < n; ++i)
        s += std::abs(int(a[i]) - int(b[i]));
    return n ? s / n : 1e9;
}

// Loads the player library with a clock of the test's.
inline bool LoadPlayerWithManualClock() {
    engine::SetMediaLibraryFolder(VC_PROGRAM_DIR);
    if (!engine::LoadPlayer(engine::PlayerTable)) return false;
    engine::LoadDataProcess();
    auto setClock = reinterpret_cast<void (*)(double (*)(void*), void*)>(
        GetProcAddress(engine::PlayerTable.Handle.load(), "VPSetClockSource"));
    if (!setClock) return false;
    setClock(&PlayerClock, nullptr);
    return true;
}

// A shown form at (100, 100) whose client area holds a view at (0, 0).
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        SetWinClock(&Clock);
        HeadlessSetScreen({0, 0, 1024, 768}, {0, 0, 1024, 740});
        Form = new TForm(nullptr);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(100, 100, 500, 400);
        View = new workspace::TMediaPlayerView(Form);
        View->SetParent(Form);
        View->SetBounds(0, 0, 400, 300);
        View->OnCropAreaChange = MakeEvent<&ViewTest::CropChanged>(this);
        Form->Show();
        Pump();
    }
    void TearDown() override {
        delete Form;
        SetWinClock(nullptr);
        AppShutdown();
    }
    void CropChanged(TObject*) { ++Changes; }

    TPoint Screen(TWinControl* c, int x, int y) { return c->ClientToScreen(TPoint{x, y}); }
    void Press(TWinControl* c, int x, int y) {
        TPoint p = Screen(c, x, y);
        WinInjectMouseMove(p.X, p.Y);
        WinInjectMouseButton(TWinMouseButton::Left, true, p.X, p.Y);
        Pump();
    }
    // Moves to a point given in the client coordinates of c as it stood at the press.
    void MoveTo(const TPoint& screen) {
        WinInjectMouseMove(screen.X, screen.Y);
        Pump();
    }
    void Release(const TPoint& screen) {
        WinInjectMouseButton(TWinMouseButton::Left, false, screen.X, screen.Y);
        Pump();
        Clock.Now += 1000; // the next press is no double click
    }
    // The modifier's own press counts as a key with the modifier held: the change it fires is
    // not counted.
    void Key(UINT vk, UINT modifier) {
        // One at a time: the key state is read while the key is handled.
        const int before = Changes;
        if (modifier) WinInjectKey(modifier, true);
        Pump();
        Changes = before;
        WinInjectKey(vk, true);
        Pump();
        WinInjectKey(vk, false);
        Pump();
        if (modifier) WinInjectKey(modifier, false);
        Pump();
    }
    TRect ViewRect() { return View->GetCropControl()->ViewRect(); }

    TTestClock Clock;
    TForm* Form = nullptr;
    workspace::TMediaPlayerView* View = nullptr;
    int Changes = 0;
};

} // namespace previewtest
