// On a real display (Xvfb in CI): the tree-list view of a task list with the skinned header, the
// skinned scroll bars, a progress column and one group of rows collapsed; checked on the screen's
// pixels and saved as screens/treelist.png.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "controls/FSTreeListView.h"
#include "skin/NCScrollBar.h"
#include "skin/SkinEngine.h"
#include "vcl/Forms.h"

#include "ScreenProbe.h"
#include "tests/common/ScreenTestUtil.h"

TEST(TreeListScreen, TaskListWithHeaderScrollBarsProgressAndACollapsedGroup) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
    TScreenProbe probe;
    ASSERT_TRUE(probe.Open());
    ASSERT_TRUE(AppStartup(TAppDisplay::X11, true));
    InitSkinEngine();
    SkinEngine->SetSkinFolder(std::string(VC_PROGRAM_DIR) + "/Skin/Default");
    for (const char* f : {"Controls", "Pictures", "SkinForm"})
        ASSERT_TRUE(SkinEngine->LoadSkinFile(f));
    {
        TForm form(nullptr);
        form.SetBorderStyle(bsNone);
        form.SetColor(0xF8F6F5);
        form.SetBounds(100, 100, 460, 260);
        auto* tv = new TFSTreeListView(&form);
        tv->SetParent(&form);
        tv->SetBounds(10, 10, 440, 240);
        tv->SetShowSortMark(true);
        tv->SetProgressColumn(2);
        tv->SetProgressSkin("ProgressBar");
        for (auto [caption, width] : {std::pair{"Task", 200}, {"Size", 90}, {"Progress", 240}}) {
            TFSListColumn* c = tv->Columns()->Add();
            c->SetCaption(caption);
            c->SetWidth(width);
        }
        tv->Columns()->Items(0)->SetSortMark(smsAsc);
        tv->Items()->BeginUpdate();
        for (int g = 0; g < 4; ++g) {
            TFSTreeListItem* group = tv->Items()->Add();
            group->SetCaption("Batch " + std::to_string(g + 1));
            group->SubItems()->Add(std::to_string(40 * (g + 1)) + " MB");
            group->SubItems()->Add(std::to_string(g * 30) + "%");
            for (int i = 0; i < 4; ++i) {
                TFSTreeListItem* it = group->Items()->Add();
                it->SetCaption("clip" + std::to_string(g * 4 + i) + ".mp4");
                it->SubItems()->Add(std::to_string(10 * (i + 1)) + " MB");
                it->SubItems()->Add(std::to_string((g * 4 + i) * 6) + "%");
            }
            group->SetExpanded(g != 1); // the second group is collapsed
        }
        tv->Items()->EndUpdate();
        form.Show();
        TPoint o = tv->ClientOrigin();
        TFSTreeListItem* third = tv->Items()->Items(2);
        TRect cell = tv->SubItemRect(third->GetIndex(), 2, LVIR_BOUNDS);
        ASSERT_FALSE(cell.IsEmpty());
        const uint32_t accent = 0x2F6FEB;
        // Row "Batch 3" at 60 percent: accent at a quarter of the cell.
        bool shown = PumpUntil(
            [&] {
                return probe.Pixel(o.X + cell.Left + cell.Width() / 4, o.Y + cell.Top + cell.Height() / 2) ==
                       accent;
            },
            10);
        std::filesystem::create_directories(VC_SCREENS_DIR);
        TPoint fo = form.ClientOrigin();
        EXPECT_TRUE(probe.SavePng(fo.X, fo.Y, 460, 260, std::string(VC_SCREENS_DIR) + "/treelist.png"));
        ASSERT_TRUE(shown) << "the progress column shows";
        EXPECT_EQ(tv->Items()->GetCount(), 4 + 3 * 4) << "one group of four rows is collapsed";
        EXPECT_NE(probe.Pixel(o.X + cell.Left + cell.Width() * 3 / 4, o.Y + cell.Top + cell.Height() / 2),
                  accent);
        ASSERT_NE(tv->ScrollBar(), nullptr);
        EXPECT_TRUE(tv->ScrollBar()->Active()) << "the skinned scroll bars are attached";
        RECT hr;
        GetWindowRect(tv->HeaderHandle(), &hr);
        EXPECT_EQ(hr.Bottom - hr.Top, 28) << "the header has the skin's height";
        form.Hide();
    }
    FinalizeSkinEngine();
    AppShutdown();
}
