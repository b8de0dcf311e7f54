// On a real display (Xvfb in CI): a window with three progress bars at 0, 50 and 100 percent
// drawn from the Default skin, checked on the screen's pixels and saved as screens/progressbar.png.
#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "controls/FSProgressBar.h"
#include "skin/SkinEngine.h"
#include "vcl/Forms.h"

#include "ControlsScreenFixture.h"
#include "tests/common/ScreenTestUtil.h"

class ProgressBarScreen : public ControlsScreenTest {};

TEST_F(ProgressBarScreen, ThreeBarsFromTheDefaultSkin) {
    {
        TForm form(nullptr);
        Stage(form, 120, 120, 260, 110);
        TFSProgressBar* bars[3];
        const int positions[3] = {0, 50, 100};
        for (int i = 0; i < 3; ++i) {
            bars[i] = new TFSProgressBar(&form);
            bars[i]->SetParent(&form);
            bars[i]->SetBounds(20, 20 + i * 30, 220, 16);
            bars[i]->SetPosition(positions[i]);
        }
        form.Show();
        TPoint o = form.ClientOrigin();
        auto at = [&](int bar, int x) { return Probe.Pixel(o.X + 20 + x, o.Y + 20 + bar * 30 + 8); };
        const uint32_t accent = 0x2F6FEB, track = 0xE4E7EC, window = 0xF5F6F8;
        bool shown = PumpUntil([&] { return at(2, 110) == accent; });
        std::filesystem::create_directories(VC_SCREENS_DIR);
        EXPECT_TRUE(Probe.SavePng(o.X, o.Y, 260, 110, std::string(VC_SCREENS_DIR) + "/progressbar.png"));
        ASSERT_TRUE(shown) << "the full bar shows";
        EXPECT_EQ(at(0, 5), track) << "0%: all track";
        EXPECT_EQ(at(0, 215), track);
        EXPECT_EQ(at(1, 100), accent) << "50%: accent up to the middle";
        EXPECT_EQ(at(1, 120), track);
        EXPECT_EQ(at(2, 5), accent) << "100%: all accent";
        EXPECT_EQ(at(2, 214), accent);
        EXPECT_EQ(Probe.Pixel(o.X + 130, o.Y + 20 + 1), window) << "the window shows around the 8 px bar";
        form.Hide();
    }
}
