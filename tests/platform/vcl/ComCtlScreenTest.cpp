// On the real display (Xvfb in CI): a form with a tool bar, a tab control whose tabs overflow,
// a list view, a panel, a group box with a label and a scroll box, clicked and typed into by
// xdotool, with screenshots before and after in the case's shots folder. Skipped without DISPLAY.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/common/ScreenTestUtil.h"
#include "vcl/Forms.h"
#include "vcl/Label.h"
#include "vcl/ListView.h"
#include "vcl/Panels.h"
#include "vcl/TabControl.h"
#include "vcl/ToolBar.h"

TEST(ComCtlScreen, FormWithStandardControlsTakesClicksAndKeys) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
    ASSERT_TRUE(AppStartup(TAppDisplay::Auto, true));
    auto* form = new TForm(Application);
    form->SetCaption("Standard controls");
    form->SetBounds(60, 60, 760, 560);

    auto* bar = new TToolBar(form);
    bar->SetParent(form);
    bar->SetShowCaptions(true);
    bar->SetList(true);
    for (const char* c : {"New", "Open", "Save"}) {
        auto* b = new TToolButton(form);
        b->SetCaption(c);
        b->SetToolBar(bar);
    }
    auto* check = new TToolButton(form);
    check->SetCaption("Grid");
    check->SetStyle(tbsCheck);
    check->SetToolBar(bar);

    auto* tabs = new TTabControl(form);
    tabs->SetParent(form);
    tabs->SetBounds(8, 40, 360, 220);
    for (int i = 0; i < 12; ++i)
        tabs->Tabs()->Add("Page " + std::to_string(i + 1));
    auto* page = new TPanel(form);
    page->SetParent(tabs);
    page->SetAlign(alClient);
    page->SetCaption("Page area");

    auto* lv = new TListView(form);
    lv->SetParent(form);
    lv->SetBounds(380, 40, 360, 300);
    lv->SetViewStyle(vsReport);
    lv->SetRowSelect(true);
    lv->SetCheckboxes(true);
    lv->SetGridLines(true);
    for (const char* c : {"Name", "Size", "Kind"}) {
        TListColumn* col = lv->Columns()->Add();
        col->SetCaption(c);
        col->SetWidth(110);
    }
    for (int i = 0; i < 40; ++i) {
        TListItem* it = lv->Items()->Add();
        it->SetCaption("clip" + std::to_string(i) + ".mkv");
        it->SubItems()->Add(std::to_string(10 + i) + " MB");
        it->SubItems()->Add(i % 2 ? "Video" : "Audio");
    }

    auto* group = new TGroupBox(form);
    group->SetParent(form);
    group->SetCaption("Output");
    group->SetBounds(8, 270, 360, 120);
    auto* label = new TLabel(form);
    label->SetParent(group);
    label->SetCaption("Folder: /tmp/out");
    label->SetLeft(12);
    label->SetTop(30);

    auto* box = new TScrollBox(form);
    box->SetParent(form);
    box->SetBounds(8, 400, 360, 110);
    auto* tall = new TPanel(form);
    tall->SetParent(box);
    tall->SetBounds(4, 4, 300, 400);
    tall->SetCaption("Scrolled content");

    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return lv->HandleAllocated() && IsWindowVisible(lv->Handle()); }));
    Pump(300);
    EXPECT_TRUE(Shot("comctl-form.png"));

    // A click selects a row; F2 edits its caption; typing and Enter store the new one.
    TRect row = lv->Items()->Item(2)->DisplayRect(LVIR_LABEL);
    ASSERT_TRUE(ClickAt(lv, row.Left + 10, (row.Top + row.Bottom) / 2));
    ASSERT_TRUE(PumpUntil([&] { return lv->ItemIndex() == 2; }));
    ASSERT_TRUE(RunTool({"xdotool", "key", "F2"}));
    ASSERT_TRUE(PumpUntil([&] { return lv->IsEditing(); }));
    ASSERT_TRUE(RunTool({"xdotool", "type", "renamed"}));
    ASSERT_TRUE(RunTool({"xdotool", "key", "Return"}));
    ASSERT_TRUE(PumpUntil([&] { return lv->Items()->Item(2)->Caption() == "renamed"; }));

    // The check box of row 4 toggles.
    TRect icon = lv->Items()->Item(4)->DisplayRect(LVIR_ICON);
    ASSERT_TRUE(ClickAt(lv, icon.Left - 8, (icon.Top + icon.Bottom) / 2));
    ASSERT_TRUE(PumpUntil([&] { return lv->Items()->Item(4)->Checked(); }));

    // The tabs overflow: the right scroll arrow moves the strip, and a click picks a tab.
    TRect first = tabs->TabRect(1);
    ASSERT_TRUE(ClickAt(tabs, tabs->Width() - 2 - 8, (first.Top + first.Bottom) / 2));
    ASSERT_TRUE(PumpUntil([&] { return tabs->TabRect(1).Left < first.Left; }));
    TRect t = tabs->TabRect(3);
    ASSERT_TRUE(ClickAt(tabs, (t.Left + t.Right) / 2, (t.Top + t.Bottom) / 2));
    ASSERT_TRUE(PumpUntil([&] { return tabs->TabIndex() == 3; }));

    // The check button stays down after a click.
    TRect c = check->BoundsRect();
    ASSERT_TRUE(ClickAt(bar, (c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2));
    ASSERT_TRUE(PumpUntil([&] { return check->Down(); }));

    // The scroll box scrolls with its scroll bar's down arrow.
    RECT w;
    GetWindowRect(box->Handle(), &w);
    ASSERT_TRUE(RunTool(
        {"xdotool", "mousemove", std::to_string(w.Right - 10), std::to_string(w.Bottom - 10), "click", "1"}));
    ASSERT_TRUE(PumpUntil([&] { return box->VertScrollBar()->Position() > 0; }));

    Pump(300);
    EXPECT_TRUE(Shot("comctl-after-input.png"));
    delete form;
    AppShutdown();
}
