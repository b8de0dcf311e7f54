// The player on a real display: a clip plays into a window; a screenshot after a second of the
// clip differs from the first picture, and both show the test pattern. Skipped without DISPLAY.
#include "PlayerTestUtil.h" // before Xlib, whose macros clash with gtest
#include "tests/common/ScreenRead.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <set>

using namespace engine;
using namespace playertest;

namespace {

struct TShot {
    std::vector<uint32_t> Pixels;
    double Mean() const {
        double s = 0;
        for (uint32_t p : Pixels)
            s += ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255);
        return Pixels.empty() ? 0 : s / (3.0 * Pixels.size());
    }
    size_t Colours() const { return std::set<uint32_t>(Pixels.begin(), Pixels.end()).size(); }
};

TShot Grab(Display* d, int x, int y, int w, int h) {
    TShot s;
    XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, w, h, AllPlanes, ZPixmap);
    if (!img) return s;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            s.Pixels.push_back(static_cast<uint32_t>(XGetPixel(img, i, j)) & 0xFFFFFF);
    XDestroyImage(img);
    return s;
}

// The furthest the player said it had played (its position messages; the last one comes with the
// clip's end, before it stops).
struct TPlayed {
    double Furthest = 0;
    void Position(TMediaPlayer*, double Played, double) { Furthest = std::max(Furthest, Played); }
};

} // namespace

TEST(PlayerX11Test, AClipPlaysIntoAWindow) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY";
    Display* probe = nullptr;
    for (int i = 0; i < 40 && !(probe = XOpenDisplay(nullptr)); ++i)
        poll(nullptr, 0, 25);
    ASSERT_TRUE(probe);
    ASSERT_EQ(WinStartup(TWinBackendKind::X11), TWinBackendKind::X11);
    SetMediaLibraryFolder(VC_PROGRAM_DIR);
    std::string clip = FourSecondClip();
    ASSERT_FALSE(clip.empty());
    WNDCLASS wc;
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = "PlayerX11Host";
    RegisterClass(&wc);
    HWND host = CreateWindowEx(0, "PlayerX11Host", "player", WS_POPUP | WS_VISIBLE, 60, 60, 320, 240, nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_TRUE(host);
    {
        TMediaPlayer p;
        TPlayed played;
        p.OnPosition = MakeEvent<&TPlayed::Position>(&played);
        ASSERT_TRUE(p.OpenFile(clip, 0, nullptr, nullptr));
        ASSERT_NE(p.CreateView(host, RECT{0, 0, 320, 240}, nullptr, 1), 0u);
        p.Play();
        ASSERT_TRUE(PumpUntil([&] { return Grab(probe, 60, 60, 320, 240).Mean() > 30; }));
        TShot first = Grab(probe, 60, 60, 320, 240);
        SaveScreen(std::string(VC_PROGRAM_DIR) + "/../player_x11_1.png");
        // A second of the clip played, by the player's own clock, however busy the machine (held
        // from the processors for seconds, it may play on to the clip's end meanwhile).
        PumpUntil([&] { return played.Furthest >= 1.0; });
        EXPECT_TRUE(p.State() == psPlaying || played.Furthest >= 3.9) << "stopped before the clip's end";
        // The picture moves on: a later frame reaches the screen (one the machine had no time
        // to show yet comes while the clip plays on).
        TShot second;
        auto changed = [&] {
            size_t n = 0;
            for (size_t i = 0; i < std::min(first.Pixels.size(), second.Pixels.size()); ++i)
                n += first.Pixels[i] != second.Pixels[i];
            return n;
        };
        PumpUntil([&] {
            second = Grab(probe, 60, 60, 320, 240);
            return changed() > 100u || p.State() != psPlaying;
        });
        SaveScreen(std::string(VC_PROGRAM_DIR) + "/../player_x11_2.png");
        EXPECT_GT(first.Mean(), 30);
        EXPECT_GT(second.Mean(), 30);
        EXPECT_GT(first.Colours(), 8u); // bars and gradients, not one flat colour
        ASSERT_EQ(first.Pixels.size(), second.Pixels.size());
        EXPECT_GT(changed(), 100u) << "played " << played.Furthest << " s";
        EXPECT_GE(played.Furthest, 1.0);
    }
    DestroyWindow(host);
    WinShutdown();
    SetMediaLibraryFolder("");
    XCloseDisplay(probe);
}
