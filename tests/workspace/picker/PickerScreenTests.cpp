// On a real display (Xvfb in CI): the format edit with its picker open over the shipped
// catalogue, saved as screens/ProfilePicker_open.png, and "MP4" chosen by clicks of xdotool
// the way a test of the whole program does it. Skipped without DISPLAY.
#include "controls/FSSkinButton.h"
#include "skin/SkinEngine.h"
#include "tests/common/ScreenTestUtil.h"
#include "vcl/Forms.h"
#include "workspace/ProfileEdit.h"

#include "ScreenProbe.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace workspace;

namespace {

class PickerScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
        ASSERT_TRUE(Probe.Open());
        ASSERT_TRUE(AppStartup(TAppDisplay::X11, true));
        Started = true;
        InitSkinEngine();
        SkinEngine->SetSkinFolder(std::string(VC_PROGRAM_DIR) + "/Skin/Default");
        for (const char* f : {"Controls", "Pictures", "SkinForm"})
            SkinEngine->LoadSkinFile(f);
        Form = new TForm(nullptr);
        Form->SetBorderStyle(bsNone);
        Form->SetColor(TColor(0x00F8F6F5));
        Form->SetBounds(100, 420, 640, 120);
        Edit = new TQZProfileEdit(Form);
        Edit->SetParent(Form);
        Edit->SetSkinName("ComboBox");
        Edit->SetBounds(16, 16, 320, 26);
        Edit->Font()->SetName("DejaVu Sans");
        Edit->Font()->SetSize(9);
        Pane = Edit->Pane();
        ConfigureMainWindowPane(Pane);
        Pane->LoadProfiles(std::string(VC_PROGRAM_DIR) + "/profile.dat", std::string(VC_PROGRAM_DIR) + "/format.dat",
                           std::string(VC_PROGRAM_DIR) + "/NoUserFormats.dat");
        Edit->OnSelectItem = MakeEvent<&PickerScreenTest::Selected>(this);
        Form->Show();
        Pump(200);
    }
    void TearDown() override {
        delete Form;
        if (Started) {
            FinalizeSkinEngine();
            AppShutdown();
        }
    }
    void Selected(TObject*) { ++Selects; }

    TScreenProbe Probe;
    bool Started = false;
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
    EXPECT_EQ(Probe.Pixel(c.X, c.Y), 0xDCE8FDu);
    TPoint h = Pane->ClientToScreen(TPoint{row.Right - 4, row.Top + 3});
    EXPECT_EQ(Probe.Pixel(h.X, h.Y), 0xF0F3F7u);
}

// The way a test of the whole program picks "MP4": the picker's window is found by its name
// "ProfilePane"; the category "General Video" is the second row of the column at the left
// (rows of CategoryPitch() from Margin() down), and "MP4 Video (H.264)" the first format row
// at the top of the format area, right of the column.
TEST_F(PickerScreenTest, MP4IsChosenByClicks) {
    Pane->SetCurrentID(20); // an audio format: its own category opens
    ASSERT_TRUE(ClickAt(Edit, 100, 13));
    ASSERT_TRUE(PumpUntil([&] { return Pane->Visible(); }));
    Pump(200);
    TRect general = Pane->CategoryRect(Pane->Categories()->IndexOfID(2));
    EXPECT_EQ(general.Top, Pane->Margin() + Pane->CategoryPitch());
    ASSERT_TRUE(ClickAt(Pane, general.Left + 40, (general.Top + general.Bottom) / 2));
    ASSERT_TRUE(PumpUntil([&] { return Pane->GetActiveCategory()->ID == 2; }));
    TRect first = Pane->ItemRect(0);
    EXPECT_EQ(first.Top, Pane->Margin());
    EXPECT_EQ(first.Left, Pane->CategoryColumnWidth() + Pane->Margin());
    ASSERT_TRUE(ClickAt(Pane, first.Left + 80, first.Top + 20));
    ASSERT_TRUE(PumpUntil([&] { return Selects == 1; }));
    EXPECT_FALSE(Pane->Visible());
    EXPECT_EQ(Pane->GetCurrentID(), 1);
    EXPECT_EQ(Pane->GetCurrentItem()->Format, ".mp4");
    EXPECT_EQ(Edit->GetText(), "MP4 Video (H.264)");
}

} // namespace
