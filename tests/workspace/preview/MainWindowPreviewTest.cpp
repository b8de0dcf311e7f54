// The main window's preview on the headless window layer with the player's clock moved by hand:
// clips added through the window's own add method play from its buttons, and its bars, labels,
// volume, mute, deinterlacing, next and previous, full screen and snapshot formats follow.
#include "PreviewTestUtil.h"

#include "controls/FSButton.h"
#include "controls/FSPanel.h"
#include "controls/FSSkinButton.h"
#include "controls/FSTrackBar.h"
#include "controls/FSTreeListView.h"
#include "controls/QZMsgBox.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"
#include "rtl/StringList.h"
#include "skin/SkinEngine.h"
#include "tests/platform/rtl/TestFiles.h"
#include "tests/workspace/common/MainWindowTestEnv.h"
#include "vcl/Label.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/preview/PreviewPlayback.h"
#include "workspace/services/PrjUtils.h"
#include "workspace/start/ProgramStart.h"

#include <filesystem>

using namespace previewtest;

namespace {

class MainWindowPreview : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.Ok());
        TMainWindowEnvOptions options;
        options.HeadlessScreen = {0, 0, 1280, 1024};
        options.HeadlessWorkArea = {0, 0, 1280, 1000};
        ASSERT_NO_FATAL_FAILURE(Env.Start(options, Dir.Path()));
        MainConfig.WriteString("System", "SnapshotPath", Dir / "shots");
        ASSERT_TRUE(LoadPlayerWithManualClock());
        ASSERT_NO_FATAL_FAILURE(Env.ShowProgramWindow());
        Pump();
        Clips = {Clip(4), Clip(3)};
        TStringList names;
        for (const std::string& c : Clips) {
            ASSERT_FALSE(c.empty());
            names.Add(c);
        }
        MainForm->AddFileList(&names, 0, 0);
        TFSTreeListView* list = MainForm->lvFileList;
        ASSERT_TRUE(PumpUntil(
            [&] { return list->Items()->Count() == 2 && TMainForm::RowTask(list->Items()->GetItem(1)); }));
    }
    void TearDown() override { Env.Stop(); }
    TFSListItem* Row(int I) { return MainForm->lvFileList->Items()->GetItem(I); }
    engine::TMediaTask* RowTask(int I) { return TMainForm::RowTask(Row(I)); }
    void Select(int I) {
        for (int i = 0; i < MainForm->lvFileList->Items()->Count(); ++i)
            Row(i)->SetSelected(i == I);
        Row(I)->SetFocused(true);
        Pump();
    }
    void Advance(double seconds) { AdvancePlayer(seconds); }
    bool HasSkin(const char* Item) { return SkinEngine && SkinEngine->FindItem(Item); }

    TTestFolder Dir{"mainwin-preview-headless"};
    TMainWindowEnv Env;
    std::vector<std::string> Clips;
};

TEST_F(MainWindowPreview, ButtonsBarsAndLabelsFollowThePreview) {
    TMainForm* f = MainForm;
    Select(0);
    f->btnPlayClick(f->btnPlay);
    ASSERT_TRUE(f->IsPlaying());
    EXPECT_TRUE(f->PlayPanel->Visible());
    EXPECT_EQ(f->PreviewTask(), RowTask(0));
    EXPECT_EQ(f->lblPreviewTitle->Caption(), "Playing: " + RowTask(0)->Name);
    EXPECT_EQ(f->vtbPlayer->Max(), f->vtbPlayer->Width()) << "a step a pixel";
    if (HasSkin("Pause")) {
        EXPECT_EQ(f->btnPlay->SkinName(), "Pause");
    }

    // The clock waits while the first pictures are decoded: play on to a second played.
    engine::TMediaPlayer* player = f->Preview()->Player();
    ASSERT_TRUE(PumpUntil([&] {
        if (player->GetPlayedTime() >= 1.0) return true;
        Advance(0.05);
        return false;
    }));
    f->btnPlayClick(f->btnPlay);
    EXPECT_TRUE(f->IsPaused());
    EXPECT_NE(f->btnPlay->SkinName(), "Pause") << "the play face again (the language file may name its own)";
    Pump();
    const double played = player->GetPlayedTime();
    ASSERT_GE(played, 1.0);
    EXPECT_EQ(f->lblProgInfo->Caption(), "00:00:01/00:00:04");
    EXPECT_NEAR(f->vtbPlayer->Position(), f->vtbPlayer->Max() * played / 4, f->vtbPlayer->Max() / 20 + 1);

    // Seeking with the bar: the time follows the thumb; a paused preview stays paused.
    f->vtbPlayerTrackButtonDown(f->vtbPlayer);
    f->vtbPlayer->SetPosition(f->vtbPlayer->Max() / 2);
    EXPECT_EQ(f->lblProgInfo->Caption(), "00:00:02/00:00:04");
    f->vtbPlayerChange(f->vtbPlayer);
    EXPECT_FALSE(f->Preview()->Seeking());
    EXPECT_TRUE(f->IsPaused());
    EXPECT_NEAR(f->Preview()->Player()->GetPlayedTime(), 2.0, 0.1);

    // The two volume bars move together; mute keeps the bar's volume for later.
    f->tbVolume->SetPosition(60);
    f->tbVolumeChange(f->tbVolume);
    EXPECT_EQ(f->tbCtlVolume->Position(), 60);
    EXPECT_EQ(f->tbVolume->Hint(), "60");
    EXPECT_EQ(f->Preview()->Volume(), 60);
    f->btnCtlVolumeClick(f->btnVolume);
    EXPECT_EQ(f->btnVolume->Tag(), 1);
    EXPECT_EQ(f->btnCtlVolume->Tag(), 1);
    EXPECT_TRUE(f->Preview()->Muted());
    EXPECT_EQ(f->btnVolume->Hint(), GetLangString("INF_OpenVolume"));
    f->btnCtlVolumeClick(f->btnCtlVolume);
    EXPECT_EQ(f->btnVolume->Tag(), 0);
    EXPECT_FALSE(f->Preview()->Muted());
    EXPECT_EQ(f->Preview()->Volume(), 60);
    EXPECT_EQ(f->btnCtlVolume->Hint(), GetLangString("INF_CloseVolume"));

    // Deinterlacing: the clicked item is checked and the preview takes its mode.
    f->miEvenInterpolateClick(f->miOddInterpolate);
    EXPECT_EQ(f->Preview()->DeinterlaceMode(), 3);
    EXPECT_TRUE(f->miOddInterpolate->Checked());
    EXPECT_FALSE(f->miInterlaceNone->Checked());
    f->pmPlayPopup(f->pmPlay);
    EXPECT_TRUE(f->miFullScreen->Enabled());
    EXPECT_FALSE(f->miExitFullScreen->Enabled());

    // Next and previous play the neighbouring rows.
    f->btnPlayNextClick(f->btnNext);
    EXPECT_EQ(f->PreviewTask(), RowTask(1));
    EXPECT_TRUE(f->IsPlaying());
    EXPECT_TRUE(Row(1)->Selected());
    EXPECT_FALSE(Row(0)->Selected());
    f->btnPlayPrevClick(f->btnPrevious);
    EXPECT_EQ(f->PreviewTask(), RowTask(0));

    // The snapshot format items write the configuration and check one of the two.
    f->miBMPFormatClick(f->miBMPFormat);
    EXPECT_EQ(MainConfig.ReadString("System", "SnapshotFormat", ""), "bmp");
    EXPECT_TRUE(f->miBMPFormat->Checked());
    EXPECT_FALSE(f->miJPEGFormat->Checked());
    // A picture of the row must be shown before it can be taken: play on until one is (a loaded
    // machine decodes the first one late).
    engine::TMediaPlayer* again = f->Preview()->Player();
    ASSERT_TRUE(PumpUntil([&] {
        if (again->GetPlayedTime() >= 0.2) return true;
        Advance(0.05);
        return false;
    }));
    // A snapshot that fails shows its box: it is closed, so the test fails here and never waits.
    SetTimer(nullptr, 0, 2000, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        if (TMsgBoxForm* box = CurrentMsgBox()) box->SetModalResult(mrOk);
    });
    EXPECT_EQ(f->TakeSnapshot(), workspace::TSnapshotResult::Saved);
    EXPECT_TRUE(WideFileExists(Dir / ("shots/" + WideChangeFileExt(RowTask(0)->Name, ".bmp"))));
    f->miJPEGFormatClick(f->miJPEGFormat);
    EXPECT_EQ(MainConfig.ReadString("System", "SnapshotFormat", ""), "jpg");

    f->btnStopClick(f->btnStop);
    EXPECT_FALSE(f->PlayPanel->Visible()) << "the empty view is hidden";
    EXPECT_EQ(f->lblPreviewTitle->Caption(), "Playing: " + RowTask(0)->Name) << "the chosen row is named";
    EXPECT_EQ(f->PlayerState(), 0) << "the player goes with the stop";
    EXPECT_EQ(f->PreviewTask(), nullptr);
    EXPECT_EQ(f->lblProgInfo->Caption(), "00:00:00/00:00:00");
}

TEST_F(MainWindowPreview, FullScreenPlaysOnToTheNextRowThenLeaves) {
    TMainForm* f = MainForm;
    Select(0);
    f->PlaySelected();
    ASSERT_TRUE(f->IsPlaying());
    f->miFullScreenClick(f->miFullScreen);
    ASSERT_TRUE(f->PlayPanel->FullScreen());
    EXPECT_TRUE(f->CtlPanel->Visible());
    EXPECT_EQ(f->CtlPanel->Width(), f->PlayPanel->ClientWidth());
    EXPECT_EQ(f->CtlPanel->Top() + f->CtlPanel->Height(), f->PlayPanel->ClientHeight());

    // Space pauses and resumes through the view's keys.
    Word key = VK_SPACE;
    f->PlayPanelKeyDown(f->PlayPanel, key, {});
    EXPECT_TRUE(f->IsPaused());
    f->PlayPanelKeyDown(f->PlayPanel, key, {});
    EXPECT_TRUE(f->IsPlaying());

    // At the end the next row plays on in full screen.
    // The player's time starts with its first picture, which a loaded machine decodes late.
    f->btnPlayNext->SetEnabled(true);
    ASSERT_TRUE(WaitForPlayStart(f->Preview()->Player()));
    Advance(4.3);
    ASSERT_TRUE(PumpUntil([&] { return f->PreviewTask() == RowTask(1) && f->IsPlaying(); }));
    EXPECT_TRUE(f->PlayPanel->FullScreen());

    // With no next row the end leaves full screen.
    f->btnPlayNext->SetEnabled(false);
    ASSERT_TRUE(WaitForPlayStart(f->Preview()->Player()));
    Advance(3.3);
    ASSERT_TRUE(PumpUntil([&] { return !f->PlayPanel->FullScreen(); }));
    EXPECT_FALSE(f->CtlPanel->Visible());
    EXPECT_FALSE(f->PlayPanel->Visible());

    // Escape leaves full screen, keeping the preview.
    f->PlaySelected();
    f->SetFullScreen(true);
    ASSERT_TRUE(f->PlayPanel->FullScreen());
    key = VK_ESCAPE;
    f->PlayPanelKeyDown(f->PlayPanel, key, {});
    EXPECT_FALSE(f->PlayPanel->FullScreen());
    EXPECT_FALSE(f->CtlPanel->Visible());
    EXPECT_TRUE(f->IsPlaying());
    EXPECT_TRUE(f->PlayPanel->Visible());
}

} // namespace
