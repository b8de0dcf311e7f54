// The clip editor's range over a task of the main window: the one-second minimum, typed times,
// the reset of a source without a known length and what closing writes into the task.
#include "EditorTestUtil.h"

#include "controls/FSMaskEdit.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTaskSource.h"
#include "workspace/editors/VideoClipForm.h"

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

} // namespace
