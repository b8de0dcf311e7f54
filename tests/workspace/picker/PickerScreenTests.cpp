// On a real display (Xvfb in CI): the format edit with its picker open over the shipped
// catalogue, saved as screens/ProfilePicker_open.png, and "MP4" chosen by clicks of xdotool
// the way a test of the whole program does it. Skipped without DISPLAY.
#include "controls/FSSkinButton.h"
#include "skin/SkinEngine.h"
#include "tests/common/PickerClicks.h"
#include "tests/common/ScreenTestUtil.h"
#include "vcl/Forms.h"
#include "workspace/picker/ProfileEdit.h"

#include "tests/controls/ControlsScreenFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace workspace;

namespace {

class PickerScreenTest : public ControlsScreenTest {
protected:
    void SetUp() override {
        ControlsScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Form = new TForm(nullptr);
        Stage(*Form, 100, 420, 640, 120);
        Edit = new TQZProfileEdit(Form);
        Edit->SetParent(Form);
        Edit->SetSkinName("ComboBox");
        Edit->SetBounds(16, 16, 320, 26);
        Edit->Font()->SetName("DejaVu Sans");
        Edit->Font()->SetSize(9);
        Pane = Edit->Pane();
        ConfigureMainWindowPane(Pane);
        Pane->LoadProfiles(std::string(VC_PROGRAM_DIR) + "/profile.dat",
                           std::string(VC_PROGRAM_DIR) + "/format.dat",
                           std::string(VC_PROGRAM_DIR) + "/NoUserFormats.dat");
        Edit->OnSelectItem = MakeEvent<&PickerScreenTest::Selected>(this);
        Form->Show();
        Pump(200);
    }
    void TearDown() override {
        delete Form;
        ControlsScreenTest::TearDown();
    }
    void Selected(TObject*) { ++Selects; }

    TForm* Form = nullptr;
    TQZProfileEdit* Edit = nullptr;
    TProfilePane* Pane = nullptr;
    int Selects = 0;
};

TEST_F(PickerScreenTest, ThePickerOpenAboveTheEdit) {
    Pane->SetCurrentID(1);
    ASSERT_TRUE(ClickAt(Edit, 100, 13));
    ASSERT_TRUE(PumpUntil([&] { return Pane->Visible(); }));
    Pump(300);
    // The pointer rests on the second row: the hot look beside the current one.
    TRect row = Pane->ItemRect(1);
    TPoint p = Pane->ClientToScreen(TPoint{row.Left + 120, (row.Top + row.Bottom) / 2});
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(p.X), std::to_string(p.Y)}));
    ASSERT_TRUE(PumpUntil([&] { return Pane->HotRow() == 1; }));
    Pump(400);
    EXPECT_EQ(Pane->Top() + Pane->Height(), Form->ClientToScreen(TPoint{0, 16}).Y);
    TPoint o = Pane->ClientToScreen(TPoint{-1, -1});
    std::filesystem::create_directories(VC_SCREENS_DIR);
    ASSERT_TRUE(Probe.SavePng(o.X - 8, o.Y - 8, Pane->Width() + 16, Pane->Height() + 60,
                              std::string(VC_SCREENS_DIR) + "/ProfilePicker_open.png"));
    // The current row is filled with the selection colour, the hot one with the hover colour.
    TRect cur = Pane->ItemRect(0);
    TPoint c = Pane->ClientToScreen(TPoint{cur.Right - 4, cur.Top + 3});
    EXPECT_EQ(Probe.Pixel(c.X, c.Y), 0xB3D7FFu);
    TPoint h = Pane->ClientToScreen(TPoint{row.Right - 4, row.Top + 3});
    EXPECT_EQ(Probe.Pixel(h.X, h.Y), 0xF0F3F7u);
}

TEST_F(PickerScreenTest, TheScrollBarWorksWhileThePickerHoldsTheMouse) {
    Pane->SetCurrentID(1);
    ASSERT_TRUE(ClickAt(Edit, 100, 13));
    ASSERT_TRUE(PumpUntil([&] { return Pane->Visible(); }));
    Pump(200);
    ASSERT_TRUE(Pane->ScrollBarShown());
    // The lower arrow of the bar, in the border area right of the client rectangle.
    TPoint arrow = Pane->ClientToScreen(TPoint{Pane->ClientRect().Right + 5, Pane->ClientRect().Bottom - 6});
    ASSERT_TRUE(
        RunTool({"xdotool", "mousemove", std::to_string(arrow.X), std::to_string(arrow.Y), "click", "1"}));
    ASSERT_TRUE(PumpUntil([&] { return Pane->ScrollPos() > 0; }));
    Pump(200);
    EXPECT_TRUE(Pane->Visible()) << "the scroll bar does not close the picker";
    EXPECT_EQ(Selects, 0);
    // A click outside closes it.
    TPoint outside = Form->ClientToScreen(TPoint{600, 100});
    ASSERT_TRUE(RunTool(
        {"xdotool", "mousemove", std::to_string(outside.X), std::to_string(outside.Y), "click", "1"}));
    ASSERT_TRUE(PumpUntil([&] { return !Pane->Visible(); }));
}

TEST_F(PickerScreenTest, TheLastRowShowsWholeAndEmptyPanesSaySo) {
    Pane->SetCurrentID(1);
    ASSERT_TRUE(ClickAt(Edit, 100, 13));
    ASSERT_TRUE(PumpUntil([&] { return Pane->Visible(); }));
    Pump(200);
    // The wheel down to the end of the list.
    TPoint mid = Pane->ClientToScreen(TPoint{Pane->ClientWidth() - 60, Pane->ClientHeight() / 2});
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(mid.X), std::to_string(mid.Y), "click",
                         "--repeat", "40", "--delay", "20", "5"}));
    ASSERT_TRUE(PumpUntil([&] { return Pane->ScrollPos() > 0; }));
    Pump(400);
    TPoint o = Pane->ClientToScreen(TPoint{-1, -1});
    std::filesystem::create_directories(VC_SCREENS_DIR);
    ASSERT_TRUE(Probe.SavePng(o.X - 8, o.Y - 8, Pane->Width() + 16, Pane->Height() + 16,
                              std::string(VC_SCREENS_DIR) + "/ProfilePicker_end.png"));
    workspace::TProfileCategory* c = Pane->GetActiveCategory();
    ASSERT_GT(c->Items.GetCount(), 0);
    const TRect last = Pane->ItemRect(c->Items.GetCount() - 1);
    EXPECT_LE(last.Bottom, Pane->ClientHeight()) << "the last row is not cut by the bottom edge";
    // Empty recent and custom categories say so.
    for (int id : {1, 98}) {
        SCOPED_TRACE(id);
        Pane->SetRecentList("");
        Pane->SetActiveCategory(Pane->Categories()->IndexOfID(id));
        ASSERT_EQ(Pane->GetActiveCategory()->Items.GetCount(), 0);
        Pump(300);
        const TRect area = Pane->ClientRect();
        int ink = 0;
        for (int y = 10; y < 60; ++y)
            for (int x = area.Right - 250; x < area.Right - 20; x += 2) {
                TPoint p = Pane->ClientToScreen(TPoint{x, y});
                ink += Probe.Pixel(p.X, p.Y) != 0xFFFFFFu;
            }
        EXPECT_GT(ink, 20) << "a word in the empty pane";
    }
    ASSERT_TRUE(Probe.SavePng(o.X - 8, o.Y - 8, Pane->Width() + 16, Pane->Height() + 16,
                              std::string(VC_SCREENS_DIR) + "/ProfilePicker_empty_custom.png"));
}

TEST_F(PickerScreenTest, RecentRowsShowTheirDeleteButton) {
    Pane->SetRecentList("1,2,21,");
    Pane->SetCurrentID(2);
    Pane->AddRecentFormat(); // the recent category lists it first
    Pane->SetActiveCategory(Pane->Categories()->IndexOfID(1));
    ASSERT_TRUE(ClickAt(Edit, 100, 13));
    ASSERT_TRUE(PumpUntil([&] { return Pane->Visible(); }));
    Pane->SetActiveCategory(Pane->Categories()->IndexOfID(1));
    Pump(200);
    TRect row = Pane->ItemRect(1);
    TPoint p = Pane->ClientToScreen(TPoint{row.Left + 120, (row.Top + row.Bottom) / 2});
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(p.X), std::to_string(p.Y)}));
    ASSERT_TRUE(PumpUntil([&] { return Pane->HotRow() == 1; }));
    Pump(400);
    ASSERT_TRUE(Pane->DeleteButton()->Visible());
    TPoint o = Pane->ClientToScreen(TPoint{-1, -1});
    std::filesystem::create_directories(VC_SCREENS_DIR);
    ASSERT_TRUE(Probe.SavePng(o.X - 8, o.Y - 8, Pane->Width() + 16, Pane->Height() + 16,
                              std::string(VC_SCREENS_DIR) + "/ProfilePicker_recent.png"));
    TAssociateSkinButton* del = Pane->DeleteButton();
    TPoint on = Pane->ClientToScreen(TPoint{del->Left() + del->Width() / 2, del->Top() + del->Height() / 2});
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(on.X), std::to_string(on.Y)}));
    ASSERT_TRUE(PumpUntil([&] { return del->Hot(); }));
    Pump(1200); // the hot look fades in
    TRect around(del->Left() - 40, row.Top - 4, del->Left() + del->Width() + 8, row.Bottom + 4);
    TPoint a = Pane->ClientToScreen(around.TopLeft());
    ASSERT_TRUE(Probe.SavePng(a.X, a.Y, around.Width(), around.Height(),
                              std::string(VC_SCREENS_DIR) + "/ProfilePicker_delete_hot.png"));
    ASSERT_TRUE(ClickAt(Pane, del->Left() + del->Width() / 2, del->Top() + del->Height() / 2));
    ASSERT_TRUE(PumpUntil([&] { return Pane->GetRecentList() == "2,21,"; }));
    EXPECT_TRUE(Pane->Visible());
    EXPECT_EQ(Selects, 0);
}

// The way a test of the whole program picks "MP4" (tests/common/PickerClicks.h): the picker's
// window found by its name, the category "General Video", then the first format row.
TEST_F(PickerScreenTest, MP4IsChosenByClicks) {
    Pane->SetCurrentID(20); // an audio format: its own category opens
    ASSERT_TRUE(ClickAt(Edit, 100, 13));
    ASSERT_TRUE(PumpUntil([&] { return Pane->Visible(); }));
    Pump(200);
    pickerclicks::TPickerWindow w;
    ASSERT_TRUE(pickerclicks::FindPicker(w));
    EXPECT_EQ(Pane->CategoryPitch(), pickerclicks::CategoryPitch);
    EXPECT_EQ(Pane->Margin(), pickerclicks::Margin);
    EXPECT_LT(Pane->CategoryColumnWidth(), 200);
    EXPECT_EQ(Pane->ClientToScreen(TPoint{0, 0}), (TPoint{w.X + 1, w.Y + 1}));
    ASSERT_TRUE(pickerclicks::ClickCategory(w, 1));
    ASSERT_TRUE(PumpUntil([&] { return Pane->GetActiveCategory()->ID == 2; }));
    ASSERT_TRUE(pickerclicks::ClickFirstFormat(w));
    ASSERT_TRUE(PumpUntil([&] { return Selects == 1; }));
    EXPECT_FALSE(Pane->Visible());
    EXPECT_EQ(Pane->GetCurrentID(), 1);
    EXPECT_EQ(Pane->GetCurrentItem()->Format, ".mp4");
    EXPECT_EQ(Edit->GetText(), "MP4 Video (H.264)");
}

} // namespace
