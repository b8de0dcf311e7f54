// The clip editor's range over a task of the main window: the one-second minimum, typed times,
// the reset of a source without a known length and what closing writes into the task.
#include "EditorTestUtil.h"

#include "controls/FSMaskEdit.h"
#include "engine/MediaParallelEncode.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTaskSource.h"
#include "tests/common/ToolRun.h"
#include "vcl/Label.h"
#include "workspace/editors/VideoClipForm.h"

#include <fstream>
#include <sstream>

using namespace editortest;

namespace {

class VideoClipFormTest : public EditorTest {};

struct TRangeCase {
    TCutWhich Which;
    double End, Start;
    double WantStart, WantEnd;
};

TEST_F(VideoClipFormTest, RangeKeepsAtLeastOneSecond) {
    for (TRangeCase c : {TRangeCase{cwEnd, 3, 3, 3, 4},
                         {cwStart, 3, 3, 2, 3},
                         {cwEnd, 2.5, 2, 2, 3},
                         {cwStart, 1, 1, 0, 1},
                         {cwNone, 5, 2, 2, 5}}) {
        auto editor = Make<TVideoClipForm>(Task, Task);
        editor->SetCutRange(c.Which, c.End, c.Start);
        EXPECT_DOUBLE_EQ(editor->CutStart(), c.WantStart) << c.Which << " " << c.Start << "-" << c.End;
        EXPECT_DOUBLE_EQ(editor->CutEnd(), c.WantEnd) << c.Which << " " << c.Start << "-" << c.End;
    }
}

TEST_F(VideoClipFormTest, TypedTimesSetTheRangeAndOutOfRangeOnesAreRefused) {
    auto editor = Make<TVideoClipForm>(Task, Task);
    editor->meCutStart->SetEditText("00:00:02");
    editor->btnSetCutStartClick(nullptr);
    editor->meCutEnd->SetEditText("00:00:05");
    editor->btnSetCutEndClick(nullptr);
    EXPECT_DOUBLE_EQ(editor->CutStart(), 2);
    EXPECT_DOUBLE_EQ(editor->CutEnd(), 5);
    EXPECT_TRUE(editor->LastRefusal().empty());
    editor->meCutEnd->SetEditText("00:09:00");
    editor->btnSetCutEndClick(nullptr);
    EXPECT_FALSE(editor->LastRefusal().empty());
    EXPECT_DOUBLE_EQ(editor->CutEnd(), 5);
}

TEST_F(VideoClipFormTest, ResetWithoutAKnownLengthUsesTheSourcesOwnRange) {
    auto editor = Make<TVideoClipForm>(Task, Task);
    engine::TMediaTaskMediaSource* src = editor->WorkingTask()->GetSource();
    src->TotalTime = 0;
    src->StartTime = 1;
    src->EndTime = 4;
    editor->btnResetClipClick(nullptr);
    EXPECT_DOUBLE_EQ(editor->CutStart(), 0);
    EXPECT_DOUBLE_EQ(editor->CutEnd(), 4);
}

TEST_F(VideoClipFormTest, OkWritesTheRangeAndAnUnchangedCloseKeepsTheTasksOwn) {
    engine::TMediaTaskMediaSource* src = Task->GetSource();
    src->StartTime = 1.4;
    src->EndTime = 4.6;
    {
        auto editor = Make<TVideoClipForm>(Task, Task);
        bool canClose = true;
        editor->SkinFormCloseQuery(nullptr, canClose);
        EXPECT_TRUE(canClose);
    }
    EXPECT_DOUBLE_EQ(src->StartTime, 1.4); // not cut to whole seconds
    EXPECT_DOUBLE_EQ(src->EndTime, 4.6);

    auto editor = Make<TVideoClipForm>(Task, Task);
    editor->SetCutRange(cwStart, 5, 2);
    editor->btnOkClick(nullptr);
    bool canClose = true;
    editor->SkinFormCloseQuery(nullptr, canClose);
    EXPECT_TRUE(canClose);
    EXPECT_DOUBLE_EQ(src->StartTime, 2);
    EXPECT_DOUBLE_EQ(src->EndTime, 5);
    EXPECT_NEAR(Task->GetDuration(), 3, 1e-9);
}

// Plays the clip editor's preview on until the player's time reaches a point.
void PlayUntil(TVideoClipForm* Editor, double Seconds) {
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (Editor->Player()->GetPlayedTime() >= Seconds) return true;
            AdvancePlayer(0.02);
            return false;
        },
        60));
}

// The pictures of a file's video stream and the time of its first and last, as ffprobe reads
// them.
struct TPictures {
    int Count = 0;
    double First = -1, Last = -1;
};
TPictures ReadPictures(const std::string& File) {
    TPictures p;
    std::istringstream times(ToolOutput({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                         "packet=pts_time", "-of", "csv=p=0", File}));
    for (double t; times >> t;) {
        if (p.Count++ == 0 || t < p.First) p.First = t;
        p.Last = std::max(p.Last, t);
    }
    return p;
}

// Start and end set from the player's position are the times the editor shows, so the clip
// converted lasts what its length says, to a frame.
TEST_F(VideoClipFormTest, AClipCutFromThePlayerLastsWhatTheEditorShows) {
    auto editor = Make<TVideoClipForm>(Task, Task);
    editor->Show();
    ASSERT_TRUE(
        PumpUntil([&] { return editor->Player() && editor->Player()->State() == engine::psPlaying; }));
    ASSERT_TRUE(WaitForPlayStart(editor->Player()));
    ASSERT_NO_FATAL_FAILURE(PlayUntil(editor.get(), 1.3));
    editor->btnClipStartClick(nullptr);
    ASSERT_NO_FATAL_FAILURE(PlayUntil(editor.get(), 3.35));
    editor->btnClipEndClick(nullptr);
    EXPECT_EQ(editor->meCutStart->GetText(), "00:00:01");
    EXPECT_EQ(editor->meCutEnd->GetText(), "00:00:03");
    EXPECT_NE(editor->lblCutLength->Caption().find("00:00:02"), std::string::npos)
        << editor->lblCutLength->Caption();
    editor->btnOkClick(nullptr);
    bool canClose = true;
    editor->SkinFormCloseQuery(nullptr, canClose);
    editor.reset();
    Pump();
    EXPECT_NEAR(Task->GetDuration(), 2, 1e-9);

    engine::TMediaTaskMgr* mgr = MainForm->TaskMgr();
    mgr->OutputFolder = Dir.Path();
    Task->OutputName = "cut.mp4";
    engine::TMediaParallelEncodeTaskList list(mgr);
    ASSERT_TRUE(list.StartNextTasks());
    ASSERT_TRUE(PumpUntil([&] { return list.Finished(); }, 120));
    const TPictures p = ReadPictures(Task->GetOutputFileName());
    const double frame = 1.0 / 25;
    EXPECT_NEAR((p.Last - p.First) + frame, 2.0, frame / 2) << p.Count << " pictures";
    EXPECT_EQ(p.Count, 50);
}

// The clip editor's preview draws the task's subtitle only while its text layer is on, as the
// conversion does.
TEST_F(VideoClipFormTest, PreviewShowsTheSubtitleOnlyWithTheTextLayerOn) {
    const std::string srt = Dir / "big.srt";
    std::ofstream(srt) << "1\n00:00:00,000 --> 00:00:10,000\nWWWWWWWWWW WWWWWWWWWW\n";
    engine::TMediaTaskEditParams* edit = Task->GetEditParams();
    // The preview's picture at 1 s, read from the view once it is shown.
    auto pictureAt1s = [&](bool layerOn, const std::string& file) {
        edit->TextLayerEnabled = layerOn;
        edit->SubtitleFile = file;
        auto editor = Make<TVideoClipForm>(Task, Task);
        editor->Show();
        std::vector<uint32_t> px;
        EXPECT_TRUE(
            PumpUntil([&] { return editor->Player() && editor->Player()->State() == engine::psPlaying; }));
        if (!editor->Player()) return px;
        EXPECT_TRUE(WaitForPlayStart(editor->Player()));
        editor->Player()->Pause();
        Pump();
        editor->Player()->Seek(1.0, -1);
        Pump();
        TWinPaintTarget t;
        RECT rc{};
        if (GetWindowPaintTarget(editor->playWindow->Handle(), TWinArea::Client, t) && t.Surface) {
            GetClientRect(editor->playWindow->Handle(), &rc);
            for (int y = 0; y < rc.Bottom; ++y)
                for (int x = 0; x < rc.Right; ++x)
                    px.push_back(t.Surface->Pixel(t.Origin.X + x, t.Origin.Y + y) & 0xFFFFFF);
        }
        editor->Close();
        Pump();
        return px;
    };
    const std::vector<uint32_t> plain = pictureAt1s(false, ""), off = pictureAt1s(false, srt),
                                on = pictureAt1s(true, srt);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(off, plain) << "the layer is off: no subtitle";
    EXPECT_NE(on, plain) << "the layer is on: the subtitle is drawn";
}

} // namespace
