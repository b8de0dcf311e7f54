// On the real display (Xvfb in CI): a skinned form read from its form file, shaped round, over
// another window, with a skinned scroll bar on its list; its caption dragged by xdotool.
// Screenshots in the case's shots folder. Skipped without DISPLAY.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <signal.h>

#include "foundation/WideFileUtils.h"
#include "skin/FSHintWindow.h"
#include "skin/NCScrollBar.h"
#include "skin/SkinEngine.h"
#include "skin/SkinForm.h"
#include "tests/common/PrivateDisplay.h"
#include "tests/common/ScreenTestUtil.h"
#include "tests/common/WindowManager.h"
#include "vcl/Application.h"
#include "vcl/ListView.h"

// 0xRRGGBB of a screen pixel, read back from the X server (ScreenPixel.cpp).
uint32_t ScreenPixel(int X, int Y);
bool SetRootCardinals(const char* Name, const long* Values, int Count);

namespace {

class TScreenForm : public TSkinForm {
    VC_CLASS(TScreenForm, TSkinForm)
public:
    explicit TScreenForm(TComponent* Owner) : TSkinForm(Owner) {}
    int Minimises = 0; // the minimise commands handled
    void WndProc(TMessage& M) override {
        TSkinForm::WndProc(M);
        if (M.Msg == WM_SYSCOMMAND && (M.WParam & 0xFFF0) == SC_MINIMIZE) ++Minimises;
    }
};

} // namespace

VC_PUBLISH(TScreenForm) {}

namespace {

bool Near(uint32_t A, uint32_t B, int Tolerance = 12) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((A >> shift) & 255) - static_cast<int>((B >> shift) & 255)) > Tolerance)
            return false;
    return true;
}

} // namespace

// The whole scene; Suffix names the screenshots of one run.
void ShapedFormScene(const std::string& Suffix) {
    ASSERT_TRUE(AppStartup(TAppDisplay::Auto, true));
    InitSkinEngine();
    SkinEngine->SetSkinFolder(std::string(VC_PROGRAM_DIR) + "/Skin/Default");
    ASSERT_TRUE(SkinEngine->LoadSkinFile("SkinForm"));

    // What lies beneath: a plain red window.
    auto* under = new TForm(Application);
    under->SetBorderStyle(bsNone);
    under->SetColor(static_cast<TColor>(0x0000FF));
    under->SetBounds(80, 80, 560, 440);
    under->Show();

    std::string file = WideIncludeTrailingBackslash(GetAppFileNameW("")) + "TScreenForm.xfm";
    std::ofstream(file) << "<?xml version=\"1.0\"?>\n<xform><TScreenForm Name=\"ScreenForm\" Left=\"100\" "
                           "Top=\"100\" Width=\"520\" Height=\"400\" Caption=\"Skinned form\"/></xform>\n";
    auto* form = new TScreenForm(Application);
    form->ReadForm();
    std::filesystem::remove(file);
    EXPECT_EQ(form->FormFileName(), file);
    form->AfterConstruction();
    form->FormShape()->SetValue1(40);
    form->FormShape()->SetValue2(40);
    form->FormShape()->SetShapeType(fstRoundRect);

    auto* lv = new TListView(form);
    lv->SetParent(form);
    lv->SetBounds(12, 12, 300, 200);
    lv->SetViewStyle(vsReport);
    lv->Columns()->Add()->SetCaption("Name");
    for (int i = 0; i < 60; ++i)
        lv->Items()->Add()->SetCaption("clip" + std::to_string(i) + ".mkv");
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return lv->HandleAllocated() && IsWindowVisible(lv->Handle()); }));
    TNCScrollBar bars(lv, SkinEngine);
    bars.Attach(lv, TTrackThumb::Yes);
    RedrawWindow(lv->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_TRUE(form->IsSelfDrawn());

    // The scene is on the screen once the caption band and the red corner beneath show where
    // the window stands (a window manager may still be placing it, a busy server drawing it).
    RECT wr;
    PumpUntil([&] {
        GetWindowRect(form->Handle(), &wr);
        return Near(ScreenPixel(wr.Left + 200, wr.Top + 16), 0xF5F6F8) &&
               ScreenPixel(wr.Left + 1, wr.Top + 1) == 0xFF0000u;
    });
    EXPECT_TRUE(Shot("skinform-shaped" + Suffix + ".png"));
    // The caption band in the form's background colour; the corner outside the round region
    // shows the red window beneath.
    EXPECT_TRUE(Near(ScreenPixel(wr.Left + 200, wr.Top + 16), 0xF5F6F8))
        << std::hex << ScreenPixel(wr.Left + 200, wr.Top + 16);
    EXPECT_EQ(ScreenPixel(wr.Left + 1, wr.Top + 1), 0xFF0000u);
    EXPECT_NE(ScreenPixel(wr.Left + 30, wr.Top + 30), 0xFF0000u);
    // The list's vertical bar carries the skin's thumb colour.
    RECT lr;
    GetWindowRect(lv->Handle(), &lr);
    int thumb = 0;
    PumpUntil([&] {
        thumb = 0;
        for (int y = lr.Top; y < lr.Bottom; y += 2)
            thumb += Near(ScreenPixel(lr.Right - 8, y), 0xC1C7D0, 4);
        return thumb > 3;
    });
    EXPECT_GT(thumb, 3);

    // A drag of the caption moves the window.
    int sx = wr.Left + 200, sy = wr.Top + 16;
    // The press starts the form's move loop, so the whole gesture runs as one background tool.
    pid_t drag = SpawnTool({"xdotool",
                            "mousemove",
                            std::to_string(sx),
                            std::to_string(sy),
                            "mousedown",
                            "1",
                            "sleep",
                            "0.3",
                            "mousemove",
                            std::to_string(sx + 60),
                            std::to_string(sy + 40),
                            "sleep",
                            "0.3",
                            "mousemove",
                            std::to_string(sx + 120),
                            std::to_string(sy + 70),
                            "sleep",
                            "0.3",
                            "mouseup",
                            "1"});
    ASSERT_GT(drag, 0);
    EXPECT_TRUE(PumpUntil([&] {
        RECT now;
        GetWindowRect(form->Handle(), &now);
        return now.Left == wr.Left + 120 && now.Top == wr.Top + 70;
    }));
    int status = 0;
    waitpid(drag, &status, 0);
    Pump(200);
    EXPECT_TRUE(Shot("skinform-dragged" + Suffix + ".png"));

    // Sizing from the right and the bottom edge, by the mouse.
    auto gesture = [](int x, int y, int dx, int dy) {
        return SpawnTool({"xdotool",
                          "mousemove",
                          std::to_string(x),
                          std::to_string(y),
                          "mousedown",
                          "1",
                          "sleep",
                          "0.3",
                          "mousemove",
                          std::to_string(x + dx / 2),
                          std::to_string(y + dy / 2),
                          "sleep",
                          "0.3",
                          "mousemove",
                          std::to_string(x + dx),
                          std::to_string(y + dy),
                          "sleep",
                          "0.3",
                          "mouseup",
                          "1"});
    };
    RECT before;
    GetWindowRect(form->Handle(), &before);
    pid_t size = gesture(before.Right - 1, (before.Top + before.Bottom) / 2, 50, 0);
    EXPECT_TRUE(PumpUntil([&] {
        RECT now;
        GetWindowRect(form->Handle(), &now);
        return now.Right == before.Right + 50 && now.Left == before.Left;
    }));
    waitpid(size, &status, 0);
    GetWindowRect(form->Handle(), &before);
    // (The corners themselves lie outside the round region.)
    size = gesture((before.Left + before.Right) / 2, before.Bottom - 1, 0, 40);
    EXPECT_TRUE(PumpUntil([&] {
        RECT now;
        GetWindowRect(form->Handle(), &now);
        return now.Bottom == before.Bottom + 40 && now.Top == before.Top;
    }));
    waitpid(size, &status, 0);

    // The caption buttons: maximise, restore, minimise, close.
    auto click = [&](const TCaptionButton& b) {
        RECT now;
        GetWindowRect(form->Handle(), &now);
        return RunTool({"xdotool", "mousemove",
                        std::to_string(now.Left + (b.Bounds.Left + b.Bounds.Right) / 2),
                        std::to_string(now.Top + (b.Bounds.Top + b.Bounds.Bottom) / 2), "click", "1"});
    };
    Pump(100);
    ASSERT_TRUE(click(form->MaxButton));
    EXPECT_TRUE(PumpUntil([&] { return IsZoomed(form->Handle()); }));
    Pump(200);
    // Maximised means covering the work area, also after the window manager has answered.
    RECT work, now;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(form->Handle(), &now);
    EXPECT_TRUE(now.Left <= work.Left && now.Top <= work.Top && now.Right >= work.Right &&
                now.Bottom >= work.Bottom)
        << now.Left << "," << now.Top << " - " << now.Right << "," << now.Bottom;
    EXPECT_TRUE(Shot("skinform-maximised" + Suffix + ".png"));
    // A window manager may still be placing the maximised window: one more click if the first
    // landed before it settled.
    bool restored = false;
    for (int attempt = 0; attempt < 2 && !restored; ++attempt) {
        Pump(300);
        ASSERT_TRUE(click(form->RestoreButton));
        restored = PumpUntil([&] { return !IsZoomed(form->Handle()); });
    }
    EXPECT_TRUE(restored);
    Pump(100);
    ASSERT_TRUE(click(form->MinButton));
    if (Suffix.empty()) {
        // Without a window manager nothing could give a minimised window back: it stays.
        EXPECT_TRUE(PumpUntil([&] { return form->Minimises > 0; }));
        EXPECT_FALSE(IsIconic(form->Handle()));
        EXPECT_TRUE(IsWindowVisible(form->Handle()));
    } else {
        EXPECT_TRUE(PumpUntil([&] { return IsIconic(form->Handle()) != 0; }));
        ShowWindow(form->Handle(), SW_RESTORE);
        EXPECT_TRUE(PumpUntil([&] { return !IsIconic(form->Handle()); }));
    }
    Pump(200);
    ASSERT_TRUE(click(form->CloseButton));
    EXPECT_TRUE(PumpUntil([&] { return !form->Visible(); }));

    delete form;
    delete under;
    FinalizeSkinEngine();
    AppShutdown();
}

// The scenes run on displays of their own: the pointer and windows of tests running beside
// them, and a window manager of theirs managing those tests' windows, would get in the way.
TEST(SkinFormScreen, FormFromItsFileShapedSkinnedAndDraggedByTheCaption) {
    TPrivateDisplay display;
    ASSERT_TRUE(display.Ok()) << "a private Xvfb could not be started";
    ShapedFormScene("");
}

// The same with a small window manager running.
TEST(SkinFormScreen, TheSameUnderAWindowManager) {
    TPrivateDisplay display;
    ASSERT_TRUE(display.Ok()) << "a private Xvfb could not be started";
    TWindowManager wm;
    ASSERT_TRUE(wm.Ok()) << "openbox did not start";
    ShapedFormScene("-openbox");
}

namespace {
struct TClickCount {
    int Clicks = 0;
    void Click(TObject*) { ++Clicks; }
};
} // namespace

// A form's own caption button: a skin item of the form's choosing puts it left of the minimise
// button; it lights up under the mouse and a click reaches its handler.
TEST(SkinFormScreen, ACustomCaptionButtonShowsLightsAndClicks) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
    namespace fs = std::filesystem;
    const fs::path skin = fs::temp_directory_path() / ("custom-caption-" + std::to_string(getpid()));
    fs::remove_all(skin);
    fs::copy(std::string(VC_PROGRAM_DIR) + "/Skin/Default", skin, fs::copy_options::recursive);
    std::string states;
    for (int i = 0; i < 4; ++i)
        states += "<State Left=\"" + std::to_string(46 * i) + "\" Top=\"32\" Width=\"46\" Height=\"32\"/>";
    std::ofstream(skin / "CustomCaption.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Skin><Item name=\"CustomCaption\">"
           "<Part id=\"0\" RelPos=\"1\" X=\"139\" Y=\"1\" Width=\"46\" Height=\"32\" "
           "TransparentMode=\"Alpha\">"
           "<Graphic Name=\"Caption.png\"/>"
        << states << "</Part></Item></Skin>\n";

    ASSERT_TRUE(AppStartup(TAppDisplay::Auto, true));
    InitSkinEngine();
    SkinEngine->SetSkinFolder(skin.string());
    ASSERT_TRUE(SkinEngine->LoadSkinFile("SkinForm"));
    ASSERT_TRUE(SkinEngine->LoadSkinFile("CustomCaption"));
    auto* form = new TScreenForm(Application);
    form->SetBounds(120, 120, 460, 240);
    form->SetCaption("Custom caption button");
    form->AfterConstruction();
    TClickCount count;
    form->CustomButton.SetSkinName("CustomCaption(0)");
    form->CustomButton.OnClick = MakeEvent<&TClickCount::Click>(&count);
    form->CustomButton.Hint = "Customise";
    form->SetShowHint(true);
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(form->Handle()) != 0; }));
    Pump(300);
    ASSERT_TRUE(form->CustomButton.Visible());
    const TRect b = form->CustomButton.Bounds;
    EXPECT_EQ(b.Right, form->MinButton.Bounds.Left) << "left of the minimise button";
    RECT wr;
    GetWindowRect(form->Handle(), &wr);
    const int x = wr.Left + (b.Left + b.Right) / 2, y = wr.Top + (b.Top + b.Bottom) / 2;
    const uint32_t idle = ScreenPixel(x, y);
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}));
    EXPECT_TRUE(PumpUntil([&] { return form->CustomButton.Hot(); })) << "the mouse lights it";
    Pump(300);
    EXPECT_NE(ScreenPixel(x, y), idle) << "drawn in its hot state";
    // The mouse resting on it in the frame shows its hint, in the skinned hint window.
    ASSERT_TRUE(PumpUntil([&] {
        THintWindow* h = Application->HintWindow();
        return h && h->HandleAllocated() && IsWindowVisible(h->Handle()) && h->Caption() == "Customise";
    })) << "the frame button's hint shows";
    EXPECT_NE(dynamic_cast<TFSHintWindow*>(Application->HintWindow()), nullptr);
    EXPECT_TRUE(Shot("skinform-custom-button.png"));
    ASSERT_TRUE(RunTool({"xdotool", "click", "1"}));
    EXPECT_TRUE(PumpUntil([&] { return count.Clicks == 1; })) << "a click reaches its handler";

    delete form;
    FinalizeSkinEngine();
    AppShutdown();
    fs::remove_all(skin);
}

namespace {
std::atomic<DWORD> GFadeNow{5000};
DWORD FadeClock() {
    return GFadeNow.load();
}
} // namespace

// Halfway through the close button's fade to its hot look, held there by the skin's clock.
TEST(SkinFormScreen, TheCloseButtonFadesUnderTheMouse) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
    SetSkinTickSource(&FadeClock);
    ASSERT_TRUE(AppStartup(TAppDisplay::Auto, true));
    InitSkinEngine();
    SkinEngine->SetSkinFolder(std::string(VC_PROGRAM_DIR) + "/Skin/Default");
    ASSERT_TRUE(SkinEngine->LoadSkinFile("SkinForm"));
    auto* form = new TScreenForm(Application);
    form->SetBounds(140, 140, 420, 220);
    form->SetCaption("Caption button fade");
    form->AfterConstruction();
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(form->Handle()) != 0; }));
    Pump(300);
    const TCaptionButton& b = form->CloseButton;
    RECT wr;
    GetWindowRect(form->Handle(), &wr);
    const int x = wr.Left + (b.Bounds.Left + b.Bounds.Right) / 2, y = wr.Top + b.Bounds.Top + 3;
    const uint32_t normal = ScreenPixel(x, y);
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(PumpUntil([&] { return b.FadeAnimator() && b.FadeAnimator()->Running(); }));
    TSkinFadeAnimator* fade = b.FadeAnimator();
    GFadeNow += 15;
    ASSERT_TRUE(PumpUntil([&] { return fade->Step() == 1 && !fade->HasPendingChange(); }));
    Pump(200);
    const uint32_t half = ScreenPixel(x, y);
    EXPECT_TRUE(Shot("skinform-caption-fade.png"));
    for (int step : {2, 3}) {
        GFadeNow += 15;
        ASSERT_TRUE(PumpUntil([&] { return fade->Step() == step && !fade->HasPendingChange(); }));
    }
    Pump(200);
    const uint32_t hot = ScreenPixel(x, y);
    // Alpha 128 of 255: each channel about halfway between the two looks.
    for (int shift : {0, 8, 16}) {
        int n = (normal >> shift) & 255, h = (hot >> shift) & 255, m = (half >> shift) & 255;
        EXPECT_NEAR(m, (n + h) / 2, 4) << std::hex << normal << " " << half << " " << hot;
    }
    EXPECT_FALSE(Near(normal, hot)) << "the hot look differs";

    delete form;
    FinalizeSkinEngine();
    AppShutdown();
    SetSkinTickSource(nullptr);
}

// A panel along the bottom of the second desktop, which is the current one: the manager's work
// area says so. A form dragged to the screen's bottom edge, over the panel, stays where it was
// dropped; the left edge, free of panels, still docks.
TEST(SkinFormScreen, DockingLeavesAPanelsEdgeAlone) {
    TPrivateDisplay display;
    ASSERT_TRUE(display.Ok()) << "a private Xvfb could not be started";
    const long work[] = {0, 0, 1280, 1024, 0, 0, 1280, 984}, current = 1;
    ASSERT_TRUE(SetRootCardinals("_NET_WORKAREA", work, 8));
    ASSERT_TRUE(SetRootCardinals("_NET_CURRENT_DESKTOP", &current, 1));
    ASSERT_TRUE(AppStartup(TAppDisplay::Auto, true));
    RECT area{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0));
    EXPECT_EQ(area, TRect(0, 0, 1280, 984)) << "the current desktop's work area";

    InitSkinEngine();
    SkinEngine->SetSkinFolder(std::string(VC_PROGRAM_DIR) + "/Skin/Default");
    ASSERT_TRUE(SkinEngine->LoadSkinFile("SkinForm"));
    auto* form = new TScreenForm(Application);
    form->SetBounds(300, 200, 400, 300);
    form->SetCaption("Docking");
    form->SetAutoDock(true);
    form->AfterConstruction();
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(form->Handle()) != 0; }));
    Pump(300);
    struct TCase {
        int DropLeft, DropTop, WantLeft, WantTop;
        TAutoDockPos Pos;
    };
    const TCase cases[] = {
        {300, 1024 - 300 - 5, 300, 1024 - 300 - 5, dpNone}, // over the bottom panel
        {5, 200, 0, 200, dpLeft},
    };
    for (const TCase& c : cases) {
        RECT wr;
        GetWindowRect(form->Handle(), &wr);
        const int sx = wr.Left + 200, sy = wr.Top + 16;
        const int ex = sx + c.DropLeft - wr.Left, ey = sy + c.DropTop - wr.Top;
        pid_t drag = SpawnTool({"xdotool",
                                "mousemove",
                                std::to_string(sx),
                                std::to_string(sy),
                                "mousedown",
                                "1",
                                "sleep",
                                "0.3",
                                "mousemove",
                                std::to_string((sx + ex) / 2),
                                std::to_string((sy + ey) / 2),
                                "sleep",
                                "0.3",
                                "mousemove",
                                std::to_string(ex),
                                std::to_string(ey),
                                "sleep",
                                "0.3",
                                "mouseup",
                                "1"});
        ASSERT_GT(drag, 0);
        // Dropped where the mouse let go, or snapped to an edge.
        const int snappedTop = 1024 - 300;
        EXPECT_TRUE(PumpUntil([&] {
            RECT now;
            GetWindowRect(form->Handle(), &now);
            return (now.Left == c.WantLeft && now.Top == c.WantTop) || now.Top == snappedTop;
        }));
        int status = 0;
        waitpid(drag, &status, 0);
        Pump(100);
        RECT now;
        GetWindowRect(form->Handle(), &now);
        EXPECT_EQ(now.Left, c.WantLeft) << c.DropLeft << "," << c.DropTop;
        EXPECT_EQ(now.Top, c.WantTop) << c.DropLeft << "," << c.DropTop;
        EXPECT_EQ(form->DockPos, c.Pos) << c.DropLeft << "," << c.DropTop;
    }

    delete form;
    FinalizeSkinEngine();
    AppShutdown();
}
