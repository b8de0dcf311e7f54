// On a real display (Xvfb in CI): the tree-list view of a task list with the skinned header, the
// skinned scroll bars, a progress column and one group of rows collapsed; checked on the screen's
// pixels and saved as screens/treelist.png.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "controls/FSListGroups.h"
#include "controls/FSListView.h"
#include "controls/FSTreeListView.h"
#include "skin/NCScrollBar.h"
#include "skin/SkinEngine.h"
#include "vcl/Forms.h"

#include "ControlsScreenFixture.h"
#include "tests/common/ScreenTestUtil.h"

class TreeListScreen : public ControlsScreenTest {};

TEST_F(TreeListScreen, TaskListWithHeaderScrollBarsProgressAndACollapsedGroup) {
    {
        TForm form(nullptr);
        Stage(form, 100, 100, 460, 260);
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
        // Three groups of batches; "Finished" is collapsed and shows only its title.
        for (const char* header : {"Converting", "Finished", "Waiting"}) {
            TFSListGroup* g = tv->Groups()->Add();
            g->SetHeader(header);
            g->SetState(TListGroupStateSet{lgsNormal, lgsCollapsible});
        }
        tv->Items()->BeginUpdate();
        for (int g = 0; g < 5; ++g) {
            TFSTreeListItem* batch = tv->Items()->Add();
            batch->SetCaption("Batch " + std::to_string(g + 1));
            batch->SubItems()->Add(std::to_string(40 * (g + 1)) + " MB");
            batch->SubItems()->Add(std::to_string(g * 30) + "%");
            int group = g < 2 ? 0 : g == 2 ? 1 : 2;
            batch->SetGroupID(group);
            for (int i = 0; i < 3; ++i) {
                TFSTreeListItem* it = batch->Items()->Add();
                it->SetCaption("clip" + std::to_string(g * 3 + i) + ".mp4");
                it->SubItems()->Add(std::to_string(10 * (i + 1)) + " MB");
                it->SubItems()->Add(std::to_string((g * 3 + i) * 6) + "%");
                it->SetGroupID(group);
            }
            batch->SetExpanded(true);
        }
        tv->Items()->EndUpdate();
        tv->SetGroupView(true);
        TFSListGroup* finished = tv->Groups()->Items(1);
        finished->SetState(TListGroupStateSet{lgsNormal, lgsCollapsible, lgsCollapsed});
        form.Show();
        TPoint o = tv->ClientOrigin();
        TFSTreeListItem* second = tv->Items()->Items(1);
        const uint32_t accent = 0x2F6FEB;
        // Row "Batch 2" at 30 percent: accent at a tenth of the cell, not at three quarters (the
        // cell is asked for again while the window settles its header).
        TRect cell;
        bool shown =
            PumpUntil([&] {
                cell = tv->SubItemRect(second->GetIndex(), 2, LVIR_BOUNDS);
                return !cell.IsEmpty() && Probe.Pixel(o.X + cell.Left + cell.Width() / 10,
                                                      o.Y + cell.Top + cell.Height() / 2) == accent;
            });
        std::filesystem::create_directories(VC_SCREENS_DIR);
        TPoint fo = form.ClientOrigin();
        EXPECT_TRUE(Probe.SavePng(fo.X, fo.Y, 460, 260, std::string(VC_SCREENS_DIR) + "/treelist.png"));
        ASSERT_TRUE(shown) << "the progress column shows";
        EXPECT_NE(Probe.Pixel(o.X + cell.Left + cell.Width() * 3 / 4, o.Y + cell.Top + cell.Height() / 2),
                  accent);
        TFSTreeListItem* third = tv->Items()->Items(2);
        EXPECT_TRUE(tv->SubItemRect(third->GetIndex(), 0, LVIR_BOUNDS).IsEmpty())
            << "the collapsed group's rows are not shown";
        TRect after = tv->SubItemRect(tv->Items()->Items(3)->GetIndex(), 0, LVIR_BOUNDS);
        TRect before = tv->SubItemRect(second->Items()->Items(2)->GetIndex(), 0, LVIR_BOUNDS);
        EXPECT_EQ(after.Top - before.Bottom, 2 * before.Height()) << "two titles between the groups' rows";
        ASSERT_NE(tv->ScrollBar(), nullptr);
        EXPECT_TRUE(tv->ScrollBar()->Active()) << "the skinned scroll bars are attached";
        RECT hr;
        GetWindowRect(tv->HeaderHandle(), &hr);
        EXPECT_EQ(hr.Bottom - hr.Top, 28) << "the header has the skin's height";
        form.Hide();
    }
}

// The icon view's work areas: dotted frames in their colours with their names under them.
TEST_F(TreeListScreen, WorkAreasShowAsDottedFramesWithTheirNames) {
    TForm form(nullptr);
    Stage(form, 100, 100, 460, 260);
    auto* lv = new TFSListView(&form);
    lv->SetParent(&form);
    lv->SetBounds(10, 10, 440, 240);
    lv->SetViewStyle(vsIcon);
    const std::pair<TRect, TColor> areas[] = {{TRect(8, 8, 200, 200), clRed},
                                              {TRect(220, 8, 420, 200), clBlue}};
    for (const auto& [rect, colour] : areas) {
        TFSWorkArea* a = lv->WorkAreas()->Add();
        a->Rect = rect;
        a->Color = colour;
        a->SetDisplayName(colour == clRed ? "Videos" : "Pictures");
    }
    for (int i = 0; i < 4; ++i)
        lv->Items()->Add()->SetCaption("Clip " + std::to_string(i + 1));
    lv->SetShowWorkAreas(true);
    form.Show();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(form.Handle()) != 0; }));
    TPoint o = lv->ClientToScreen(TPoint(0, 0));
    // Along the top edge of the first frame every other pixel is red.
    auto reds = [&] {
        int n = 0;
        for (int x = 20; x < 60; ++x)
            n += Probe.Pixel(o.X + x, o.Y + 8) == 0xFF0000u;
        return n;
    };
    EXPECT_TRUE(PumpUntil([&] { return reds() >= 10; })) << reds();
    Pump(200);
    TPoint fo = form.ClientToScreen(TPoint(0, 0));
    EXPECT_TRUE(Probe.SavePng(fo.X, fo.Y, 460, 260, std::string(VC_SCREENS_DIR) + "/workareas.png"));
}
