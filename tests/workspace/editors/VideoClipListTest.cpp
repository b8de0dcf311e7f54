// The clip editor's rows over a copy of the task: new named clips, moving and removing rows,
// the merge box's refusal, the totals, a row's range, times typed into the cells, the order of
// the main list's clip rows, and the window opening on the start cell of the task's row.
#include "EditorTestUtil.h"

#include <cmath>

#include "controls/FSCheckBox.h"
#include "controls/FSLabel.h"
#include "controls/FSMaskEdit.h"
#include "controls/FSSkinButton.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTaskSource.h"
#include "foundation/LangMgr.h"
#include "rtl/MathUtils.h"
#include "rtl/StringList.h"
#include "vcl/Label.h"
#include "workspace/editors/VideoClipForm.h"
#include "workspace/preview/MediaPlayView.h"
#include "workspace/services/PrjUtils.h"

using namespace editortest;

namespace {

class VideoClipListTest : public EditorTest {
protected:
    static std::vector<std::string> Captions(TVideoClipForm* Editor) {
        std::vector<std::string> out;
        for (TFSListItem* row : *Editor->lvClipList->Items())
            out.push_back(row->Caption());
        return out;
    }
    static std::string CellOf(TVideoClipForm* Editor, int Row, int Column) {
        return Editor->lvClipList->Items()->Items(Row)->SubItems()->Get(Column - 1);
    }
    // The list given room, as a window that showed it would.
    static void ShowList(TVideoClipForm* Editor) {
        Editor->lvClipList->SetBounds(12, 0, 576, 120);
        Pump();
    }
    // Types Text into the open cell editor and presses Enter in it.
    static void TypeCell(TVideoClipForm* Editor, const std::string& Text) {
        ASSERT_TRUE(Editor->lvClipList->IsEditing());
        Editor->meDisplayClipTimeEnter(nullptr);
        Editor->meDisplayClipTime->SetEditText(Text);
        Word key = VK_RETURN;
        Editor->meDisplayClipTimeKeyDown(nullptr, key, {});
    }
    engine::TMediaBaseTask* Base() { return dynamic_cast<engine::TMediaBaseTask*>(Task); }
};

TEST_F(VideoClipListTest, NewClipsAreNamedAndCountedAndTheTotalsFollow) {
    auto editor = Make<TVideoClipForm>(Task, Task);
    EXPECT_EQ(Captions(editor.get()), std::vector<std::string>{"Segment_1"}) << "the task is the first clip";
    EXPECT_EQ(editor->lblTotalTimer->Caption(), "Total time: 00:00:06");
    editor->btnNewClipClick(nullptr);
    editor->btnNewClipClick(nullptr);
    EXPECT_EQ(Captions(editor.get()), (std::vector<std::string>{"Segment_1", "Segment_2", "Segment_3"}));
    EXPECT_EQ(editor->lvClipList->ItemIndex(), 2) << "the new row is selected";
    EXPECT_EQ(editor->lblTotalSegment->Caption(), "Total segments: 3");
    EXPECT_EQ(editor->lblTotalTimer->Caption(), "Total time: 00:00:18");
    EXPECT_TRUE(editor->Modified());
    auto* working = dynamic_cast<engine::TMediaBaseTask*>(editor->WorkingTask());
    ASSERT_NE(working, nullptr);
    EXPECT_EQ(working->Clips()->GetCount(), 3);
    EXPECT_EQ(working->Clips()->GetClip(2)->Name, "Segment_3");
    EXPECT_EQ(Base()->Clips()->GetCount(), 0) << "the main list's task is not touched";
    // A gap in the numbers: the next one follows the largest.
    editor->lvClipList->Items()->Items(0)->SetCaption("Segment_7");
    editor->btnNewClipClick(nullptr);
    EXPECT_EQ(Captions(editor.get()).back(), "Segment_8");
}

TEST_F(VideoClipListTest, MoveButtonsReorderAndTheRowButtonRemovesARow) {
    auto editor = Make<TVideoClipForm>(Task, Task);
    editor->btnNewClipClick(nullptr);
    editor->btnNewClipClick(nullptr);
    EXPECT_TRUE(editor->btnMoveUp->Enabled());
    EXPECT_FALSE(editor->btnMoveDown->Enabled()) << "the last row";
    editor->btnMoveUpClick(nullptr);
    editor->btnMoveUpClick(nullptr);
    EXPECT_EQ(Captions(editor.get()), (std::vector<std::string>{"Segment_3", "Segment_1", "Segment_2"}));
    EXPECT_EQ(editor->lvClipList->ItemIndex(), 0);
    EXPECT_FALSE(editor->btnMoveUp->Enabled()) << "the first row";
    EXPECT_TRUE(editor->btnMoveDown->Enabled());
    editor->btnMoveDownClick(nullptr);
    EXPECT_EQ(Captions(editor.get()), (std::vector<std::string>{"Segment_1", "Segment_3", "Segment_2"}));
    EXPECT_EQ(editor->lvClipList->ItemIndex(), 1);

    TFSRadioListItem* row = editor->lvClipList->Items()->Items(1);
    editor->lvClipListListButtonClick(editor->lvClipList, row, row->Buttons(0));
    EXPECT_EQ(Captions(editor.get()), (std::vector<std::string>{"Segment_1", "Segment_2"}));
    EXPECT_EQ(editor->lvClipList->ItemIndex(), 1) << "the row now at the same place";
    auto* working = dynamic_cast<engine::TMediaBaseTask*>(editor->WorkingTask());
    EXPECT_EQ(working->Clips()->GetCount(), 2) << "its clip goes with it";
    EXPECT_EQ(editor->lblTotalSegment->Caption(), "Total segments: 2");
    EXPECT_EQ(editor->lblTotalTimer->Caption(), "Total time: 00:00:12");
}

TEST_F(VideoClipListTest, MergeNeedsTwoRowsAndLosesItsTickWhenRowsGo) {
    auto editor = Make<TVideoClipForm>(Task, Task);
    editor->cbxMerger->Click();
    EXPECT_FALSE(editor->cbxMerger->Checked());
    EXPECT_EQ(editor->LastRefusal(), "There is no clip in this task.");
    editor->btnNewClipClick(nullptr);
    editor->cbxMerger->Click();
    EXPECT_TRUE(editor->cbxMerger->Checked()) << "two rows merge";
    TFSRadioListItem* row = editor->lvClipList->Items()->Items(0);
    editor->lvClipListListButtonClick(editor->lvClipList, row, row->Buttons(0));
    EXPECT_FALSE(editor->cbxMerger->Checked()) << "one row left";
}

TEST_F(VideoClipListTest, TypedCellsChangeTheRowAndSelectingARowLoadsItsRange) {
    auto editor = Make<TVideoClipForm>(Task, Task);
    editor->Show();
    Pump();
    ShowList(editor.get());
    ASSERT_EQ(editor->lvClipList->EditedIndex(), 0) << "the window opens on the start cell";
    EXPECT_EQ(editor->lvClipList->EditedColumn(), 1);
    ASSERT_NO_FATAL_FAILURE(TypeCell(editor.get(), "00:00:02"));
    EXPECT_FALSE(editor->lvClipList->IsEditing()) << "Enter leaves the cell";
    EXPECT_DOUBLE_EQ(editor->CutStart(), 2);
    EXPECT_EQ(CellOf(editor.get(), 0, 1), "00:00:02");
    EXPECT_EQ(CellOf(editor.get(), 0, 3), "00:00:04");
    EXPECT_EQ(SpacesToZeros(editor->meCutStart->Text()), "00:00:02");
    EXPECT_EQ(editor->lblTotalTimer->Caption(), "Total time: 00:00:04");

    // A press on the end cell opens it on the checked row only.
    const TRect end = editor->lvClipList->SubItemRect(0, 2, LVIR_BOUNDS);
    editor->lvClipListMouseDown(nullptr, mbLeft, {}, end.Left + 4, (end.Top + end.Bottom) / 2);
    EXPECT_NE(editor->EditColumn(), 2) << "a selected row that is not checked opens nothing";
    editor->lvClipList->Items()->Items(0)->SetChecked(true);
    editor->lvClipListMouseDown(nullptr, mbLeft, {}, end.Left + 4, (end.Top + end.Bottom) / 2);
    EXPECT_EQ(editor->EditColumn(), 2);
    ASSERT_NO_FATAL_FAILURE(TypeCell(editor.get(), "00:00:05"));
    EXPECT_DOUBLE_EQ(editor->CutEnd(), 5);
    EXPECT_EQ(CellOf(editor.get(), 0, 2), "00:00:05");
    engine::TMediaTaskMediaSource* clip0 =
        reinterpret_cast<engine::TMediaTask*>(editor->lvClipList->Items()->Items(0)->Data())->GetSource();
    EXPECT_DOUBLE_EQ(clip0->StartTime, 2);
    EXPECT_DOUBLE_EQ(clip0->EndTime, 5);

    // A start past the source's end is refused and the cell keeps its time.
    editor->lvClipListMouseDown(nullptr, mbLeft, {},
                                editor->lvClipList->SubItemRect(0, 1, LVIR_BOUNDS).Left + 4,
                                (end.Top + end.Bottom) / 2);
    ASSERT_NO_FATAL_FAILURE(TypeCell(editor.get(), "00:00:09"));
    EXPECT_EQ(editor->LastRefusal(), GetLangStringDef("INF_Starttime_Big", ""));
    EXPECT_DOUBLE_EQ(editor->CutStart(), 2);
    EXPECT_EQ(CellOf(editor.get(), 0, 1), "00:00:02");

    // A second row has the whole source; choosing the first row again brings its range back.
    editor->btnNewClipClick(nullptr);
    EXPECT_DOUBLE_EQ(editor->CutStart(), 0);
    EXPECT_DOUBLE_EQ(editor->CutEnd(), 6);
    EXPECT_EQ(editor->lblTotalTimer->Caption(), "Total time: 00:00:09");
    editor->lvClipList->Items()->Items(1)->SetSelected(false);
    editor->lvClipList->Items()->Items(0)->SetSelected(true);
    editor->lvClipListClick(nullptr);
    EXPECT_DOUBLE_EQ(editor->CutStart(), 2);
    EXPECT_DOUBLE_EQ(editor->CutEnd(), 5);
    EXPECT_EQ(SpacesToZeros(editor->meCutEnd->Text()), "00:00:05");
    editor->btnOkClick(nullptr);
    editor->Close();
    Pump();
}

TEST_F(VideoClipListTest, RowsFollowTheMainListsOrderAndAClipOpensOnItsOwnRow) {
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        Base()->AddClip()->Name = name;
    Base()->Clips()->GetClip(1)->GetSource()->StartTime = 1;
    Base()->Clips()->GetClip(1)->GetSource()->EndTime = 3;
    TStringList names;
    for (const char* name : {"Gamma ", "Alpha", "Beta"})
        names.Add(name);
    engine::TMediaTask* beta = Base()->Clips()->GetClip(1);
    auto editor = Make<TVideoClipForm>(TClipMerge::Yes, &names, beta, Task);
    EXPECT_EQ(Captions(editor.get()), (std::vector<std::string>{"Gamma", "Alpha", "Beta"}));
    EXPECT_EQ(editor->lvClipList->ItemIndex(), 2) << "the row of the clip handed over";
    EXPECT_EQ(editor->lblTotalSegment->Visible(), false);
    EXPECT_EQ(editor->lvClipList->Height(), 0) << "this window shows the one range";
    // The window's length shows the base task's source, not the clip's range.
    EXPECT_EQ(editor->lblCutLength->Caption(), "Length: 00:00:06");
    editor->FormShow(nullptr);
    EXPECT_TRUE(editor->cbxMerger->Checked()) << "merged with more than one row";
    EXPECT_DOUBLE_EQ(editor->CutStart(), 1);
    EXPECT_DOUBLE_EQ(editor->CutEnd(), 3);
}

// Set start here takes the time the player shows and leaves the rest alone: a typed end stays
// as typed and the player stays where it is, however coarse the slider's steps (a long source
// has seconds between two of its pixels).
TEST_F(VideoClipListTest, SetStartHereKeepsTheShownTimeTheTypedEndAndThePlayer) {
    auto editor = Make<TVideoClipForm>(Task, Task);
    editor->Show();
    ASSERT_TRUE(
        PumpUntil([&] { return editor->Player() && editor->Player()->State() == engine::psPlaying; }));
    ASSERT_TRUE(WaitForPlayStart(editor->Player()));
    AdvancePlayer(1.3);
    editor->btnplayClick(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return editor->Player()->State() == engine::psPaused; }));
    // A step of 1.5 s: neither 1 s nor 5 s sits on a marker position.
    editor->vtbPlayer->SetMax(4);
    editor->meCutEnd->SetEditText("00:00:05");
    editor->btnSetCutEndClick(nullptr);
    ASSERT_DOUBLE_EQ(editor->CutEnd(), 5);
    const double at = editor->Player()->GetPlayedTime();
    ASSERT_GT(at - std::floor(at), 0.1) << at;
    editor->btnClipStartClick(nullptr);
    EXPECT_DOUBLE_EQ(editor->CutStart(), Round(at)) << "the start is the time shown";
    EXPECT_DOUBLE_EQ(editor->CutEnd(), 5) << "the typed end stays";
    EXPECT_EQ(editor->meCutStart->GetText(), SecondsToTimeStr(static_cast<uint32_t>(Round(at))));
    EXPECT_EQ(editor->meCutEnd->GetText(), "00:00:05");
    for (int i = 0; i < 10; ++i)
        Pump();
    EXPECT_NEAR(editor->Player()->GetPlayedTime(), at, 0.05) << "the player stays where it was";

    editor->playWindow->SetCropVisible(true);
    editor->Player()->OnStateChange(editor->Player(), engine::psPaused);
    EXPECT_TRUE(editor->playWindow->IsCropVisible());
    editor->Player()->OnStateChange(editor->Player(), engine::psClosed);
    EXPECT_FALSE(editor->playWindow->IsCropVisible());
    editor->btnOkClick(nullptr);
    editor->Close();
    Pump();
}

} // namespace
