// On the real display (Xvfb in CI): the main window of the program, with its skin and English
// texts, previews a generated clip added through the window's own add method. A double click on the
// row plays it; after two seconds the window is saved as MainForm_preview.png among its shots; the
// snapshot button then saves the frame shown, checked against the clip's frame of that time. Space
// pauses and resumes, a double click on the view enters full screen and Escape leaves it, and a
// snapshot that cannot be written is told in a message box. Skipped without DISPLAY.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "common/MediaFixtures.h"
#include "controls/FSButton.h"
#include "controls/FSPanel.h"
#include "controls/FSSkinButton.h"
#include "controls/FSTrackBar.h"
#include "controls/FSTreeListView.h"
#include "controls/QZMsgBox.h"
#include "engine/MediaLibs.h"
#include "engine/MediaPlayer.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"
#include "rtl/StringList.h"
#include "skin/SkinEngine.h"
#include "tests/common/ScreenTestUtil.h"
#include "tests/platform/rtl/TestFiles.h"
#include "tests/platform/vcl/VclTestInput.h"
#include "tests/workspace/common/MainWindowTestEnv.h"
#include "tests/workspace/preview/PreviewTestUtil.h"
#include "vcl/Application.h"
#include "vcl/Label.h"
#include "win/WinApi.h"
#include "win/WinSystem.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/preview/MediaPlayView.h"
#include "workspace/preview/PreviewPlayback.h"
#include "workspace/services/PrjUtils.h"
#include "workspace/start/ProgramStart.h"

namespace {

using workspace::TSnapshotResult;

using previewtest::MeanDiff;
using previewtest::ReadAll;

bool XKey(TCustomForm* Form, const char* Key) {
    return RunTool({"xdotool", "key", "--window", std::to_string(WinNativeWindow(Form->Handle())), Key});
}

// The loop runs while the tool clicks, as it does in the program: the first press is handled
// (selecting the row, showing its frame) before the second arrives.
bool DoubleClickAt(TControl* C, int X, int Y, int DelayMs) {
    TPoint s = C->ClientToScreen(TPoint{X, Y});
    pid_t pid = SpawnTool({"xdotool", "mousemove", std::to_string(s.X), std::to_string(s.Y), "click",
                           "--repeat", "2", "--delay", std::to_string(DelayMs), "1"});
    if (pid <= 0) return false;
    int status = 0;
    if (!PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// 320x240 test pattern at 25 frames a second with a tone, long enough to be still playing when
// the test ends, however loaded the machine.
std::string Clip() {
    return media::test::GeneratedFile("mainwin-preview-30s.mp4",
                                      {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=30", "-f",
                                       "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=30",
                                       "-ac", "2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                                       "yuv420p", "-c:a", "aac", "-shortest"});
}

class MainWindowPreviewScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.Ok());
        Env.Start(TMainWindowEnvOptions::OnScreen(), Dir.Path());
        if (HasFatalFailure() || IsSkipped()) return;
        MainConfig.WriteString("System", "SnapshotPath", Dir / "shots");
        MainConfig.WriteString("System", "SnapshotFormat", "bmp");
        ASSERT_NO_FATAL_FAILURE(Env.ShowProgramWindow());
        PumpUntil([] { return MainForm->HandleAllocated() && IsWindowVisible(MainForm->Handle()); });
        Pump(300);
    }
    void TearDown() override {
        if (!Env.Running()) return;
        if (TMsgBoxForm* box = CurrentMsgBox()) box->SetModalResult(mrOk);
        Env.Stop();
    }

    // Adds the file as the open-file dialog would and waits for its row.
    TFSListItem* AddTask(const std::string& File) {
        TStringList names;
        names.Add(File);
        MainForm->AddFileList(&names, 0, 0);
        TFSTreeListView* list = MainForm->lvFileList;
        if (!PumpUntil(
                [&] { return list->Items()->Count() > 0 && TMainForm::RowTask(list->Items()->GetItem(0)); }))
            return nullptr;
        return list->Items()->GetItem(0);
    }
    std::vector<uint8_t> ClipFrames(const std::string& clip, int first, int last) {
        std::string out = Dir / "frames.rgb";
        std::string sel = "select=between(n\\," + std::to_string(first) + "\\," + std::to_string(last) + ")";
        EXPECT_TRUE(RunTool({"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-i", clip, "-vf", sel,
                             "-vsync", "0", "-f", "rawvideo", "-pix_fmt", "rgb24", out}));
        return ReadAll(out);
    }
    std::vector<uint8_t> PictureAsRgb(const std::string& file) {
        std::string out = Dir / "picture.rgb";
        EXPECT_TRUE(RunTool({"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-i", file, "-f", "rawvideo",
                             "-pix_fmt", "rgb24", out}));
        return ReadAll(out);
    }

    TTestFolder Dir{"mainwin-preview"};
    TMainWindowEnv Env;
};

TEST_F(MainWindowPreviewScreen, ADoubleClickedRowPlaysAndItsSnapshotIsTheFrameShown) {
    const std::string clip = Clip();
    ASSERT_FALSE(clip.empty());
    TFSListItem* row = AddTask(clip);
    ASSERT_NE(row, nullptr) << "the window added the clip";
    TFSTreeListView* list = MainForm->lvFileList;
    const TRect r = row->DisplayRect(0);
    ASSERT_TRUE(DoubleClickAt(list, r.Left + r.Width() / 2, (r.Top + r.Bottom) / 2, 30));
    ASSERT_TRUE(PumpUntil([] { return MainForm->IsPlaying(); })) << "the double click plays the row";
    workspace::TMediaPlayerView* view = MainForm->PlayPanel;
    EXPECT_TRUE(view->Visible());
    EXPECT_EQ(MainForm->PreviewTask(), TMainForm::RowTask(row));
    EXPECT_EQ(MainForm->lblPreviewTitle->Caption(), "Playing: mainwin-preview-30s.mp4");
    EXPECT_EQ(MainForm->btnPlay->SkinName(), "Pause") << "the play button shows the pause face";
    EXPECT_EQ(MainForm->btnPlay->Hint(), "Pause");
    // The Audio Track menu's entries have captions.
    MainForm->pmFileListPopup(nullptr);
    ASSERT_EQ(MainForm->miAudioTrack->Count(), 1);
    EXPECT_NE(MainForm->miAudioTrack->Items(0)->Caption(), "");

    Pump(2000);
    ASSERT_TRUE(MainForm->IsPlaying());
    EXPECT_GT(MainForm->vtbPlayer->Position(), MainForm->vtbPlayer->Min()) << "the position bar moves";
    EXPECT_NE(MainForm->lblProgInfo->Caption(), "00:00:00/00:00:00");
    EXPECT_EQ(MainForm->lblProgInfo->Caption().substr(8), "/00:00:30");
    EXPECT_FALSE(MainForm->edtOutFileName->Visible() && IsWindowVisible(MainForm->edtOutFileName->Handle()))
        << "the double click opened no editor";
    EXPECT_TRUE(Shot("MainForm_preview.png"));

    // Space on the view pauses; the snapshot button saves the paused frame.
    view->SetFocus();
    ASSERT_TRUE(XKey(MainForm, "space"));
    ASSERT_TRUE(PumpUntil([] { return MainForm->IsPaused(); })) << "Space pauses";
    Pump(200);
    const double t = MainForm->Preview()->Player()->GetPlayedTime();
    ASSERT_TRUE(ClickAt(MainForm->btnSnapshot, MainForm->btnSnapshot->Width() / 2,
                        MainForm->btnSnapshot->Height() / 2));
    const std::string shotFile = Dir / "shots/mainwin-preview-30s.bmp";
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(shotFile); })) << "the snapshot button saves";
    Pump(200);
    const size_t size = 320 * 240 * 3;
    std::vector<uint8_t> shot = PictureAsRgb(shotFile);
    ASSERT_EQ(shot.size(), size);
    const int n = static_cast<int>(std::lround(t * 25));
    const int first = std::max(0, n - 3);
    std::vector<uint8_t> frames = ClipFrames(clip, first, n + 3);
    ASSERT_GE(frames.size(), size * 4);
    double best = 1e9;
    int bestIndex = -1;
    for (size_t i = 0; (i + 1) * size <= frames.size(); ++i) {
        const double d = MeanDiff(shot.data(), frames.data() + i * size, size);
        if (d < best) {
            best = d;
            bestIndex = first + static_cast<int>(i);
        }
    }
    EXPECT_LT(best, 4.0) << "the snapshot is a frame of the clip";
    EXPECT_LE(std::abs(bestIndex - n), 2) << "frame " << bestIndex << " at " << t << " s";

    ASSERT_TRUE(XKey(MainForm, "space"));
    ASSERT_TRUE(PumpUntil([] { return MainForm->IsPlaying(); })) << "Space resumes";

    // A double click on the view enters full screen; Escape leaves it, still playing.
    ASSERT_TRUE(DoubleClickAt(view, view->Width() / 2, view->Height() / 2, 60));
    ASSERT_TRUE(PumpUntil([&] { return view->FullScreen(); })) << "the double click enters full screen";
    // The panel goes when the mouse rests (a slow machine may take that long) and comes back
    // when it moves over the panel's place at the bottom: the mouse moves there as a user's
    // would until it shows.
    int nudge = 0;
    TFSPanel* panel = MainForm->CtlPanel;
    EXPECT_TRUE(
        PumpUntil([&] {
            const TPoint s =
                panel->ClientToScreen(TPoint{panel->Width() / 2 + (++nudge % 2) * 8, panel->Height() / 2});
            RunTool({"xdotool", "mousemove", std::to_string(s.X), std::to_string(s.Y)});
            return panel->Visible();
        }))
        << "the control panel shows across the bottom";
    // The volume button is drawn there: its speaker on the panel's ground, not a black square.
    TFSButton* volume = MainForm->btnCtlVolume;
    std::set<uint32_t> colours;
    for (int y = 0; y < volume->Height(); y += 2)
        for (int x = 0; x < volume->Width(); x += 2)
            colours.insert(VclTestPixel(volume->Handle(), x, y));
    EXPECT_GE(colours.size(), 2u) << "the volume button shows its face";
    EXPECT_FALSE(colours.count(0xFFFFFFFF)) << "read from the panel's picture";
    EXPECT_FALSE(colours.size() == 1 && *colours.begin() == 0) << "not a black square";
    const int at = MainForm->vtbCtlPlayer->Position();
    EXPECT_TRUE(PumpUntil([&] { return MainForm->vtbCtlPlayer->Position() > at; }))
        << "the full-screen position bar moves as the time runs";
    EXPECT_TRUE(Shot("MainForm_preview_fullscreen.png"));
    ASSERT_TRUE(XKey(MainForm, "Escape"));
    EXPECT_TRUE(PumpUntil([&] { return !view->FullScreen(); })) << "Escape leaves full screen";
    EXPECT_TRUE(view->Visible());

    // A snapshot that cannot be written is told, and nothing is left behind as if saved.
    std::filesystem::create_directory(Dir / "shots/mainwin-preview-30s_1.bmp");
    MainForm->Preview()->PausePreview();
    TSnapshotResult result = TSnapshotResult::Saved;
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        PumpUntil([] { return CurrentMsgBox() != nullptr; });
        if (TMsgBoxForm* box = CurrentMsgBox()) {
            Shot("MainForm_snapshot_failed.png");
            box->SetModalResult(mrOk);
        }
    });
    result = MainForm->TakeSnapshot();
    EXPECT_EQ(result, TSnapshotResult::WriteFailed);
    EXPECT_TRUE(std::filesystem::is_directory(Dir / "shots/mainwin-preview-30s_1.bmp"));

    ASSERT_TRUE(ClickAt(MainForm->btnStop, MainForm->btnStop->Width() / 2, MainForm->btnStop->Height() / 2));
    ASSERT_TRUE(PumpUntil([] { return !MainForm->IsPlaying() && !MainForm->IsPaused(); }));
    EXPECT_FALSE(view->Visible()) << "the empty view is hidden";
    EXPECT_EQ(MainForm->lblPreviewTitle->Caption(), "Playing: mainwin-preview-30s.mp4")
        << "the title names the row still chosen";
    EXPECT_EQ(MainForm->btnPlay->Hint(), "Play");
    EXPECT_EQ(MainForm->lblProgInfo->Caption(), "00:00:00/00:00:00");
}

} // namespace
