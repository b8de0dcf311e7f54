// On a real display (Xvfb in CI): a diagram panel in editing mode with one selected item turned
// by 30 degrees, checked on the screen's pixels and saved as screens/diagram.png.
#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "dvd/Diagrams.h"
#include "rtl/Resources.h"
#include "vcl/Forms.h"

#include "XCursorProbe.h"
#include "tests/common/ScreenTestUtil.h"
#include "tests/controls/ScreenProbe.h"

using namespace dvd;

const TResourceEntry* VcResources_program(size_t& Count);

namespace {

class TGreenItem : public TDiagramItem {
public:
    using TDiagramItem::TDiagramItem;
    void PaintItem(GpGraphics* G) override {
        GpSolidFill* b = nullptr;
        GdipCreateSolidFill(0xFF2EA043, &b);
        GdipFillRectangleI(G, b, 0, 0, Width(), Height());
        GdipDeleteBrush(b);
    }
};
} // namespace

TEST(DiagramScreen, SelectedRotatedItemWithItsHandles) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
    TScreenProbe probe;
    ASSERT_TRUE(probe.Open());
    ASSERT_TRUE(AppStartup(TAppDisplay::X11, true));
    InitDiagramCursors();
    {
        TForm form(nullptr);
        form.SetBorderStyle(bsNone);
        form.SetBounds(140, 140, 420, 320);
        auto* panel = new TDiagramPanel(&form);
        panel->SetParent(&form);
        panel->SetBorderStyle(bsNone);
        panel->SetBounds(0, 0, 420, 320);
        panel->SetColor(clWhite);
        panel->SetPageWidth(420);
        panel->SetPageHeight(320);
        panel->SetOption(dpoEditing, true);
        auto* item = new TGreenItem(panel);
        item->SetParent(panel);
        item->SetBounds(130, 130, 160, 60); // centre (210, 160)
        item->SetAngle(30);
        panel->FocusItem(item);
        form.Show();
        TPoint o = form.ClientOrigin();
        auto at = [&](double X, double Y) {
            return probe.Pixel(o.X + int(std::floor(X)), o.Y + int(std::floor(Y)));
        };
        // A point of the item's own coordinates on the screen.
        auto turned = [&](double X, double Y) {
            TPointF p = RotatePoint({130 + X, 130 + Y}, {210, 160}, 30);
            return std::make_pair(p.X, p.Y);
        };
        const uint32_t green = 0x2EA043, white = 0xFFFFFF;
        auto [sx, sy] = turned(79.5, -8); // on the rotate handle's stem (a smoothed 1-pixel line)
        auto reddish = [](uint32_t c) { return (c >> 16) > 0xC0 && ((c >> 8) & 0xFF) < 0xA0; };
        // Wait for the whole picture: the item, the space its turn left and its handle.
        bool shown =
            PumpUntil([&] { return at(210, 160) == green && at(133, 187) == white && reddish(at(sx, sy)); });
        std::filesystem::create_directories(VC_SCREENS_DIR);
        EXPECT_TRUE(probe.SavePng(o.X, o.Y, 420, 320, std::string(VC_SCREENS_DIR) + "/diagram.png"));
        ASSERT_TRUE(shown) << "the item shows";
        auto [cx, cy] = turned(150, 50); // inside, near the turned bottom-right corner
        EXPECT_EQ(at(cx, cy), green);
        EXPECT_EQ(at(133, 187), white) << "the unrotated bottom-left corner lies outside the turned item";
        EXPECT_TRUE(reddish(at(sx, sy))) << std::hex << at(sx, sy);
        auto [hx, hy] = turned(79.5, -20); // inside the rotate handle's white circle (smoothed edges)
        uint32_t h = at(hx, hy);
        EXPECT_TRUE((h & 0xFF) > 0xD0 && ((h >> 8) & 0xFF) > 0xD0) << std::hex << h;
        form.Hide();
    }
    DoneDiagramCursors();
    AppShutdown();
}

TEST(DiagramScreen, RotateCursorsComeFromTheProgramResourcesThroughXcursor) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
    RegisterResources(&VcResources_program);
    ASSERT_TRUE(AppStartup(TAppDisplay::X11, true));
    InitDiagramCursors();
    ASSERT_NE(crDiagramRotate, crDefault);
    ASSERT_NE(crDiagramRotating, crDefault);
    EXPECT_NE(crDiagramRotate, crDiagramRotating);
    {
        TForm form(nullptr);
        form.SetBorderStyle(bsNone);
        form.SetBounds(200, 200, 120, 100);
        form.SetCursor(crDiagramRotating);
        form.Show();
        TPoint o = form.ClientOrigin();
        TShownCursor c;
        bool shown = PumpUntil(
            [&] { return ShownCursorAt(o.X + 60, o.Y + 50, c) && c.Width == 32 && c.Height == 32; });
        ASSERT_TRUE(shown) << c.Width << "x" << c.Height;
        EXPECT_EQ(c.HotX, 16);
        EXPECT_EQ(c.HotY, 16);
        EXPECT_EQ(c.Centre >> 24, 0xFFu) << "the middle dot is opaque";
        form.Hide();
    }
    DoneDiagramCursors();
    EXPECT_EQ(crDiagramRotate, crDefault);
    AppShutdown();
}
