// On a real display (Xvfb in CI): a form with an edit, a combo box and a list box is typed into
// and clicked by xdotool; screenshots land in the case's shots folder. Skipped without DISPLAY.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "win/WinSystem.h"

#include "tests/common/ScreenTestUtil.h"

TEST(StdControlsScreen, FormWithControlsIsTypedIntoAndClicked) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
    ASSERT_TRUE(AppStartup(TAppDisplay::Auto, true));
    {
        TForm form(nullptr);
        form.SetCaption("Standard controls");
        form.SetBounds(200, 150, 420, 260);
        auto* edit = new TEdit(&form);
        edit->SetParent(&form);
        edit->SetBounds(10, 10, 200, 0);
        auto* combo = new TComboBox(&form);
        combo->SetStyle(csDropDownList);
        combo->SetParent(&form);
        combo->SetBounds(220, 10, 180, 24);
        for (const char* s : {"MP4 video", "AVI video", "Audio only"})
            combo->Items()->Add(s);
        combo->SetItemIndex(0);
        auto* list = new TListBox(&form);
        list->SetParent(&form);
        list->SetBounds(10, 50, 390, 160);
        for (const char* s : {"first.mp4", "second.avi", "third.mkv", "fourth.mov"})
            list->Items()->Add(s);
        form.Show();
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(form.Handle()) != 0; }));
        Pump(300);

        ASSERT_TRUE(ClickAt(edit, 20, 8));
        ASSERT_TRUE(PumpUntil([&] { return edit->Focused(); }));
        ASSERT_TRUE(RunTool({"xdotool", "type", "--delay", "20", "Hello edit"}));
        ASSERT_TRUE(PumpUntil([&] { return edit->GetText() == "Hello edit"; })) << edit->GetText();
        // The shift state is read when the key is handled, so the shift is held across it.
        ASSERT_TRUE(RunTool({"xdotool", "keydown", "shift"}));
        Pump(300);
        ASSERT_TRUE(RunTool({"xdotool", "key", "Home"}));
        Pump(300);
        ASSERT_TRUE(RunTool({"xdotool", "keyup", "shift"}));
        ASSERT_TRUE(PumpUntil([&] { return edit->SelLength() == 10; }));

        int rowHeight = static_cast<int>(SendMessage(list->Handle(), LB_GETITEMHEIGHT, 0, 0));
        ASSERT_TRUE(ClickAt(list, 30, rowHeight + rowHeight / 2));
        ASSERT_TRUE(PumpUntil([&] { return list->ItemIndex() == 1; }))
            << list->ItemIndex() << " row " << rowHeight << " focus " << list->Focused();

        ASSERT_TRUE(ClickAt(combo, 20, 10));
        ASSERT_TRUE(PumpUntil([&] { return combo->DroppedDown(); }));
        Pump(300);
        EXPECT_TRUE(Shot("stdctl_combo_dropped.png"));
        RECT item{};
        SendMessage(combo->ListHandle(), LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
        POINT o{0, 0};
        ClientToScreen(combo->ListHandle(), &o);
        ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(o.X + 10),
                             std::to_string(o.Y + item.Top + 3), "click", "1"}));
        ASSERT_TRUE(PumpUntil([&] { return combo->ItemIndex() == 2 && !combo->DroppedDown(); }));
        Pump(300);
        EXPECT_TRUE(Shot("stdctl_form.png"));
        // Dropped by a click, walked by the keys: Up, Return.
        ASSERT_TRUE(ClickAt(combo, 20, 10));
        ASSERT_TRUE(PumpUntil([&] { return combo->DroppedDown(); }));
        Pump(300);
        ASSERT_TRUE(RunTool({"xdotool", "key", "--delay", "100", "Up", "Return"}));
        EXPECT_TRUE(PumpUntil([&] { return combo->ItemIndex() == 1 && !combo->DroppedDown(); }))
            << combo->ItemIndex() << (combo->DroppedDown() ? " dropped" : "");

        // A cursor made from pixels goes to the display through Xcursor.
        std::vector<uint32_t> pixels(16 * 16, 0xFF00A000);
        HCURSOR cur = CreateImageCursor(16, 16, 8, 8, pixels.data());
        ASSERT_NE(cur, nullptr);
        SetCursor(cur);
        Pump(300);
        EXPECT_TRUE(DestroyCursor(cur));

        // The open dialog on the display: shown, photographed, cancelled by Escape.
        static bool shot = false;
        SetDialogShownHook([](TForm* Dialog) {
            Pump(300);
            shot = Shot("stdctl_open_dialog.png");
            RunTool(
                {"xdotool", "key", "--window", std::to_string(WinNativeWindow(Dialog->Handle())), "Escape"});
            PumpUntil([&] { return Dialog->ModalResult() != mrNone; });
            if (Dialog->ModalResult() == mrNone) Dialog->SetModalResult(mrAbort);
        });
        TOpenDialog open(nullptr);
        open.Filter = "All files (*.*)|*.*";
        open.InitialDir = VC_PROGRAM_DIR;
        EXPECT_FALSE(open.Execute());
        SetDialogShownHook(nullptr);
        EXPECT_TRUE(shot);
    }
    AppShutdown();
}
