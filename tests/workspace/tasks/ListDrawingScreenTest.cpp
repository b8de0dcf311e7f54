// On the real display: the main window's task list after 150 files were added. Every row is
// drawn alike (the same ink for the same kind of text, no row darker or bolder than the next),
// while the list scrolls by the keys. The screenshot MainForm_150rows.png shows it. Skipped
// without DISPLAY.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/MediaFixtures.h"
#include "controls/FSTreeListView.h"
#include "rtl/StringList.h"
#include "tests/common/ScreenTestUtil.h"
#include "tests/platform/rtl/TestFiles.h"
#include "tests/platform/vcl/VclTestInput.h"
#include "tests/workspace/common/MainWindowTestEnv.h"
#include "tests/workspace/services/PrjTestEnv.h"
#include "vcl/CommCtrl.h"
#include "win/WinApi.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/tasks/TaskListItem.h"

namespace {

// The darkness of a row's source text: the sum over its label of how far each pixel is from
// the row's own background (its first pixel).
int64_t Ink(TFSTreeListView* List, TFSListItem* Row) {
    const TRect r = Row->DisplayRect(LVIR_LABEL);
    const HWND h = List->Handle();
    const uint32_t back = VclTestPixel(h, r.Right - 2, r.Top + 2);
    auto level = [](uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); };
    int64_t ink = 0;
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            ink += std::abs(static_cast<int>(level(back)) - static_cast<int>(level(VclTestPixel(h, x, y))));
    return ink;
}

// The unselected rows in view carry about the same ink.
void ExpectRowsAlike(TFSTreeListView* List, const char* When) {
    SCOPED_TRACE(When);
    std::vector<int64_t> ink;
    for (int i = 0; i < List->Items()->Count(); ++i) {
        TFSListItem* row = List->Items()->GetItem(i);
        const TRect r = row->DisplayRect(LVIR_BOUNDS);
        if (r.Bottom <= 0) continue;
        if (r.Bottom > List->ClientHeight()) break;
        if (!row->Selected()) ink.push_back(Ink(List, row));
    }
    ASSERT_GE(ink.size(), 6u) << "rows are shown";
    const auto [least, most] = std::minmax_element(ink.begin(), ink.end());
    ASSERT_GT(*least, 0) << "the rows have text";
    EXPECT_LT(static_cast<double>(*most) / static_cast<double>(*least), 1.3)
        << "one row is drawn much darker than another (bold or drawn twice)";
}

TEST(ListDrawingScreen, HundredFiftyRowsAreDrawnAlike) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
    TTestFolder dir("vc-list-drawing");
    TEnvGuard home("HOME", dir.Path().c_str());
    const std::string clip = media::test::FixturePath(media::test::TFixture::Mp4);
    ASSERT_FALSE(clip.empty());
    TStringList names;
    // Names of one width: "clip 100.mp4" to "clip 249.mp4".
    for (int i = 100; i < 250; ++i) {
        std::string to = dir / ("clip " + std::to_string(i) + ".mp4");
        std::filesystem::copy_file(clip, to);
        names.Add(to);
    }
    TMainWindowEnv env;
    ASSERT_NO_FATAL_FAILURE(env.Start(TMainWindowEnvOptions::OnScreen(), dir.Path()));
    ASSERT_NO_FATAL_FAILURE(env.ShowProgramWindow());
    ASSERT_TRUE(PumpUntil([] { return MainForm->HandleAllocated() && IsWindowVisible(MainForm->Handle()); }));
    MainForm->AddFileList(&names, 0, 0);
    TFSTreeListView* list = MainForm->lvFileList;
    ASSERT_EQ(list->Items()->Count(), 150);
    Pump(500);
    EXPECT_TRUE(Shot("MainForm_150rows.png"));
    ExpectRowsAlike(list, "after adding");
    // The user walks down the list by the keys and back up: rows are painted again and again.
    const TRect first = list->Items()->GetItem(0)->DisplayRect(LVIR_LABEL);
    ASSERT_TRUE(ClickAt(list, first.Left + 4, (first.Top + first.Bottom) / 2));
    ASSERT_TRUE(PumpUntil([&] { return list->Items()->GetItem(0)->Selected(); }));
    ASSERT_TRUE(RunTool({"xdotool", "key", "--delay", "20", "--repeat", "30", "Down"}));
    ASSERT_TRUE(RunTool({"xdotool", "key", "--delay", "20", "--repeat", "30", "Up"}));
    ASSERT_TRUE(PumpUntil([&] { return list->Items()->GetItem(0)->Selected(); }));
    Pump(500);
    ExpectRowsAlike(list, "after the keys");
}

// Two rows, the first unticked by a click on its box: its Destination cell stays empty on the
// screen while the ticked row's shows its output name. The header's columns are drawn at their
// widths. The screenshot MainForm_unticked_row.png shows it.
TEST(ListDrawingScreen, AnUntickedRowShowsNoDestination) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
    TTestFolder dir("vc-list-unticked");
    TEnvGuard home("HOME", dir.Path().c_str());
    const std::string clip = media::test::FixturePath(media::test::TFixture::Mp4);
    ASSERT_FALSE(clip.empty());
    TStringList names;
    for (const char* name : {"first.mp4", "second.mp4"}) {
        std::filesystem::copy_file(clip, dir / name);
        names.Add(dir / name);
    }
    TMainWindowEnv env;
    ASSERT_NO_FATAL_FAILURE(env.Start(TMainWindowEnvOptions::OnScreen(), dir.Path()));
    ASSERT_NO_FATAL_FAILURE(env.ShowProgramWindow());
    ASSERT_TRUE(PumpUntil([] { return MainForm->HandleAllocated() && IsWindowVisible(MainForm->Handle()); }));
    MainForm->AddFileList(&names, 0, 0);
    TFSTreeListView* list = MainForm->lvFileList;
    ASSERT_EQ(list->Items()->Count(), 2);
    auto* unticked = dynamic_cast<TFSTreeListItem*>(list->Items()->GetItem(0));
    TFSListItem* ticked = list->Items()->GetItem(1);
    ASSERT_TRUE(unticked && unticked->Checked() && ticked->Checked());
    const TRect box = list->CellLayout(unticked).Check;
    ASSERT_FALSE(box.IsEmpty());
    ASSERT_TRUE(ClickAt(list, (box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2));
    ASSERT_TRUE(PumpUntil([&] { return !unticked->Checked(); })) << "the click unticks the row";
    // A cell's pixels as the screen shows them, and how many of them differ from its first.
    auto inked = [&](TFSListItem* Row, int Column) {
        const TRect cell = list->SubItemRect(Row->GetIndex(), Column, LVIR_BOUNDS);
        const TPoint at = list->ClientToScreen(TPoint{cell.Left + 1, cell.Top + 1});
        const std::string rgb =
            ScreenPixels(at.X, at.Y, cell.Width() - 2, cell.Height() - 2, TSampleDepth::Eight);
        int n = 0;
        for (size_t i = 3; i + 2 < rgb.size(); i += 3)
            n += rgb.compare(i, 3, rgb, 0, 3) != 0;
        return n;
    };
    // The screen is read until the row is drawn as unticked, or the time runs out.
    EXPECT_TRUE(PumpUntil([&] { return Painted(list->Handle()) && inked(unticked, tcOutput) == 0; }))
        << "the unticked row's Destination cell is empty";
    EXPECT_TRUE(Shot("MainForm_unticked_row.png"));
    EXPECT_GT(inked(ticked, tcOutput), 20) << "the ticked row shows its output name";
    EXPECT_GT(inked(unticked, tcProfile), 5) << "the unticked row keeps its other cells";

    // The header's items as drawn, at the list's widths (their titles fit: MainWindowScreenTest).
    const HWND header = reinterpret_cast<HWND>(SendMessage(list->Handle(), LVM_GETHEADER, 0, 0));
    ASSERT_NE(header, nullptr);
    const int widths[] = {169, 115, 109, 115, 52};
    for (int i = 0; i < 5; ++i) {
        RECT r{};
        ASSERT_TRUE(SendMessage(header, HDM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r)));
        EXPECT_EQ(r.Right - r.Left, widths[i]) << list->Columns()->Items(i)->Caption();
    }
}

} // namespace
