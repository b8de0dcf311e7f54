// Merge tasks and multi-profile tasks in the main window's list: the rows they make, the order
// of the members, the names, and what removing rows does to them; effects and watermark given
// to every task.
#include "MainFormTasksFixture.h"

#include <functional>

#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"
#include "rtl/TypInfo.h"

using namespace engine;
using namespace tasktest;

namespace {

class TaskGroupsTest : public MainFormTasksTest {
protected:
    // Rows at the top level by caption.
    std::vector<std::string> TopCaptions() {
        std::vector<std::string> out;
        for (int i = 0; i < Form->lvFileList->Items()->ChildCount(); ++i)
            out.push_back(Form->lvFileList->Items()->Items(i)->Caption());
        return out;
    }
    TFSTreeListTaskItem* Top(int Index) { return AsTaskRow(Form->lvFileList->Items()->Items(Index)); }
    TFSTreeListTaskItem* Child(TFSTreeListItem* Parent, int Index) {
        return AsTaskRow(Parent->Items()->Items(Index));
    }
    void Select(std::initializer_list<TFSTreeListItem*> Rows) {
        Form->lvFileList->ClearSelection();
        for (TFSTreeListItem* r : Rows)
            r->SetSelected(true);
    }
    std::vector<std::string> MemberNames(TMediaTask* Merge) {
        std::vector<std::string> out;
        for (TMediaTask* t : *dynamic_cast<TMediaMergeTask*>(Merge)->MergeSource()->Members())
            out.push_back(t->Name);
        return out;
    }
    // A, B and C merged: the merge row is the fourth top-level row.
    TFSTreeListTaskItem* MergeThree() {
        Add({Copy(Clip, "A.mp4"), Copy(Clip, "B.mp4"), Copy(Clip, "C.mp4")});
        Select({Top(0), Top(1), Top(2)});
        Form->btnMergeTaskClick(nullptr);
        return Top(3);
    }
    std::string MergeName(int N) { return GetLangString("INF_MergedItemInfo") + " " + std::to_string(N); }
};

TEST_F(TaskGroupsTest, AMergeHoldsTheSelectedTasksAsMemberRowsInListOrder) {
    TFSTreeListTaskItem* merge = MergeThree();
    ASSERT_EQ(merge->Kind, ittMerge);
    EXPECT_EQ(merge->Caption(), MergeName(1));
    EXPECT_EQ(merge->Task->Kind(), tkMerge);
    EXPECT_EQ(merge->Task->OutputName.rfind(MergeName(1), 0), 0u);
    EXPECT_TRUE(merge->Checked() && merge->Selected() && merge->Expanded());
    ASSERT_EQ(merge->Items()->ChildCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Child(merge, i)->Kind, ittMergeItem);
        EXPECT_EQ(Child(merge, i)->Task, Top(i)->Task);
        EXPECT_FALSE(Top(i)->Checked()) << "a member does not convert on its own";
    }
    EXPECT_EQ(MemberNames(merge->Task), (std::vector<std::string>{"A.mp4", "B.mp4", "C.mp4"}));
    // Moving a member row moves the member; so does dragging one onto another.
    Select({Child(merge, 1)});
    Form->mniMoveDownClick(nullptr);
    EXPECT_EQ(MemberNames(merge->Task), (std::vector<std::string>{"A.mp4", "C.mp4", "B.mp4"}));
    Select({Child(merge, 0)});
    Form->lvFileListClick(Form->lvFileList);
    TRect r = Child(merge, 2)->DisplayRect(LVIR_BOUNDS);
    Form->lvFileListDragDrop(Form->lvFileList, Form->lvFileList, r.Left + 40, (r.Top + r.Bottom) / 2);
    EXPECT_EQ(MemberNames(merge->Task), (std::vector<std::string>{"C.mp4", "B.mp4", "A.mp4"}));
    EXPECT_EQ(Child(merge, 2)->Caption(), "A.mp4");
}

TEST_F(TaskGroupsTest, MergeNamesCountWithinOneRun) {
    MergeThree();
    Select({Top(0)});
    Form->btnMergeTaskClick(nullptr);
    Select({Top(1)});
    Form->btnMergeTaskClick(nullptr);
    EXPECT_EQ(TopCaptions(), (std::vector<std::string>{"A.mp4", "B.mp4", "C.mp4", MergeName(1), MergeName(2),
                                                       MergeName(3)}));
    // A merge joined into a new one gives its members.
    Select({Top(3)});
    Form->btnMergeTaskClick(nullptr);
    EXPECT_EQ(MemberNames(Top(6)->Task), (std::vector<std::string>{"A.mp4", "B.mp4", "C.mp4"}));
}

TEST_F(TaskGroupsTest, RemovingRowsOfAMergeNeverLosesOrConvertsTheWrongTask) {
    struct Case {
        const char* What;
        std::function<TFSTreeListItem*(TFSTreeListTaskItem* Merge)> Removed;
        std::vector<std::string> Tops;
        std::vector<std::string> Members; // empty: the merge is gone
        int Tasks;
    } cases[] = {
        {"the merge row", [](TFSTreeListTaskItem* m) { return m; }, {"A.mp4", "B.mp4", "C.mp4"}, {}, 3},
        {"a member row",
         [&](TFSTreeListTaskItem* m) { return Child(m, 1); },
         {"A.mp4", "B.mp4", "C.mp4", "merge"},
         {"A.mp4", "C.mp4"},
         4},
        {"a member's own row",
         [&](TFSTreeListTaskItem*) { return Top(0); },
         {"B.mp4", "C.mp4", "merge"},
         {"B.mp4", "C.mp4"},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Form->btnClearClick(nullptr);
        TFSTreeListTaskItem* merge = MergeThree();
        const std::string name = merge->Caption();
        Select({c.Removed(merge)});
        Form->RemoveSelected(nullptr);
        std::vector<std::string> tops = c.Tops;
        if (tops.back() == "merge") tops.back() = name;
        EXPECT_EQ(TopCaptions(), tops);
        EXPECT_EQ(Form->TaskMgr()->Tasks()->GetCount(), c.Tasks);
        if (c.Members.empty()) continue;
        TFSTreeListTaskItem* left = Top(static_cast<int>(c.Tops.size()) - 1);
        EXPECT_EQ(MemberNames(left->Task), c.Members);
        ASSERT_EQ(left->Items()->ChildCount(), static_cast<int>(c.Members.size()));
        for (int i = 0; i < left->Items()->ChildCount(); ++i)
            EXPECT_EQ(Child(left, i)->Caption(), c.Members[i]);
    }
    // Every member's own row gone: the merge goes with them, and the last row shows the start.
    Form->btnClearClick(nullptr);
    MergeThree();
    Select({Top(0), Top(1), Top(2)});
    Form->RemoveSelected(nullptr);
    EXPECT_TRUE(TopCaptions().empty());
    EXPECT_EQ(Form->TaskMgr()->Tasks()->GetCount(), 0);
    EXPECT_FALSE(Form->lvFileList->Visible());
    EXPECT_TRUE(Form->FimgGettingStart->Visible());
    EXPECT_FALSE(Form->CheckAllTaskBox->Visible());
}

TEST_F(TaskGroupsTest, TheFirstMultiProfileCommandMakesTwoRowsAndTheLastOneFoldsBack) {
    Add({Copy(Clip, "a.mp4")});
    TFSTreeListTaskItem* base = Top(0);
    Select({base});
    Form->btnMultiProfileTaskClick(nullptr);
    ASSERT_EQ(base->Items()->ChildCount(), 2);
    EXPECT_FALSE(base->HasCheckBox());
    EXPECT_EQ(base->SubItems()->Get(tcProfile - 1), "");
    EXPECT_EQ(base->Task->Children()->GetCount(), 2);
    EXPECT_EQ(Child(base, 0)->Kind, ittMultiProfile);
    EXPECT_EQ(Child(base, 0)->Task->OutputName, "a(1).mp4");
    EXPECT_EQ(Child(base, 1)->Task->OutputName, "a(2).mp4");
    EXPECT_TRUE(Child(base, 1)->Selected() && !base->Selected());
    // A third format.
    Select({base});
    Form->btnMultiProfileTaskClick(nullptr);
    ASSERT_EQ(base->Items()->ChildCount(), 3);
    EXPECT_EQ(Child(base, 2)->Task->OutputName, "a(3).mp4");
    // The second row in another format; the other two go: it folds back into the base task.
    TMediaTask* avi = Child(base, 1)->Task;
    avi->Format = ".avi";
    avi->OutputName = "a(2).avi";
    Child(base, 1)->SetChecked(false);
    Select({Child(base, 0), Child(base, 2)});
    Form->RemoveSelected(nullptr);
    EXPECT_EQ(base->Items()->ChildCount(), 0);
    EXPECT_EQ(base->Task->Children()->GetCount(), 0);
    EXPECT_TRUE(base->HasCheckBox());
    EXPECT_FALSE(base->Checked()) << "the check state of the row it took over";
    EXPECT_EQ(base->Task->Format, ".avi");
    EXPECT_EQ(WideExtractFileExt(base->Task->OutputName), ".avi");
    EXPECT_EQ(Form->TaskMgr()->Tasks()->GetCount(), 1);
}

TEST_F(TaskGroupsTest, AMergeGetsItsFormatsUnderAGroupRow) {
    TFSTreeListTaskItem* merge = MergeThree();
    Select({merge});
    Form->btnMultiProfileTaskClick(nullptr);
    ASSERT_EQ(merge->Items()->ChildCount(), 4);
    TFSTreeListTaskItem* group = Child(merge, 3);
    EXPECT_EQ(group->Kind, ittMultiProfilesNode);
    EXPECT_FALSE(group->HasCheckBox());
    EXPECT_EQ(group->ImageIndex(), tiProfileGroup);
    EXPECT_EQ(group->Items()->ChildCount(), 2);
    EXPECT_FALSE(merge->HasCheckBox());
    // The last member does not move past the group.
    Select({Child(merge, 2)});
    Form->mniMoveDownClick(nullptr);
    EXPECT_EQ(Child(merge, 3), group);
    EXPECT_EQ(MemberNames(merge->Task), (std::vector<std::string>{"A.mp4", "B.mp4", "C.mp4"}));
    // The group row goes: the merge converts again on its own.
    Select({group});
    Form->RemoveSelected(nullptr);
    EXPECT_EQ(merge->Items()->ChildCount(), 3);
    EXPECT_TRUE(merge->HasCheckBox() && merge->Checked());
    EXPECT_EQ(merge->Task->Children()->GetCount(), 0);
    // The merge row goes with its formats; the members stay.
    Select({merge});
    Form->btnMultiProfileTaskClick(nullptr);
    Select({Top(3)});
    Form->RemoveSelected(nullptr);
    EXPECT_EQ(TopCaptions(), (std::vector<std::string>{"A.mp4", "B.mp4", "C.mp4"}));
    EXPECT_EQ(Form->TaskMgr()->Tasks()->GetCount(), 3);
}

// A member cut shorter after the merge was made (as the clip editor does): a format chosen for
// every row gives the merge row the length its members now have.
TEST_F(TaskGroupsTest, AFormatForEveryRowRefreshesTheMergesLength) {
    TFSTreeListTaskItem* merge = MergeThree();
    ASSERT_EQ(merge->SubItems()->Get(tcLength - 1), "00:00:06");
    Top(0)->Task->GetSource()->EndTime = 1.0;
    Form->cbFormatApplyToAll->SetChecked(true);
    Form->cbProfileSelectItem(Form->cbProfile);
    EXPECT_NEAR(merge->Task->GetDuration(), 5.0, 0.1);
    EXPECT_EQ(merge->SubItems()->Get(tcLength - 1), "00:00:05");
    ASSERT_EQ(merge->Items()->ChildCount(), 3) << "every member keeps its row";
}

TEST_F(TaskGroupsTest, EffectsAndTheWatermarkReachEveryTask) {
    Add({Copy(Clip, "a.mp4"), Copy(Clip, "b.mp4")});
    TMediaTask* a = Top(0)->Task;
    TMediaTask* b = Top(1)->Task;
    int32_t w = 0, h = 0;
    a->GetOutputSize(w, h);
    ASSERT_GT(w, 0);
    // b's output is twice as large.
    b->EncodeParams()->GetParams()[ewWidth] = static_cast<uint32_t>(w * 2);
    b->EncodeParams()->GetParams()[ewHeight] = static_cast<uint32_t>(h * 2);
    TMediaTaskEditParams* e = a->GetEditParams();
    e->Brightness = 20;
    e->Contrast = -10;
    e->Saturation = 5;
    e->ExFilter = 2;
    e->Deinterlace = 1;
    e->SetWatermarkEnabled(true);
    e->WatermarkKind = wkText;
    e->WatermarkText = "mark";
    e->WatermarkTransparency = 40;
    e->SetWatermarkPosition({w / 4, h / 4});
    e->SetWatermarkSize({w / 8, h / 8});
    Form->ApplyEffectsToAll(a);
    Form->ApplyWatermarkToAll(a);
    TMediaTaskEditParams* f = b->GetEditParams();
    EXPECT_EQ(f->Brightness, 20);
    EXPECT_EQ(f->Contrast, -10);
    EXPECT_EQ(f->Saturation, 5);
    EXPECT_EQ(f->ExFilter, 2);
    EXPECT_EQ(f->Deinterlace, 1);
    EXPECT_TRUE(f->WatermarkEnabled());
    EXPECT_EQ(f->WatermarkKind, wkText);
    EXPECT_EQ(f->WatermarkText, "mark");
    EXPECT_EQ(f->WatermarkTransparency, 40);
    EXPECT_EQ(f->GetWatermarkPosition().X, w / 4 * 2);
    EXPECT_EQ(f->GetWatermarkPosition().Y, h / 4 * 2);
    EXPECT_EQ(f->GetWatermarkSize().X, w / 8 * 2);
    EXPECT_EQ(e->Brightness, 20) << "the source keeps its own";
}

// A target shown in another shape gets the box as it was seen on the source: a square logo on an
// output twice as wide keeps its pixel width and height instead of stretching to twice the width.
TEST_F(TaskGroupsTest, TheWatermarkKeepsItsShapeOnAWiderTask) {
    Add({Copy(Clip, "a.mp4"), Copy(Clip, "c.mp4")});
    TMediaTask* a = Top(0)->Task;
    TMediaTask* c = Top(1)->Task;
    int32_t w = 0, h = 0;
    a->GetOutputSize(w, h);
    ASSERT_GT(w, 0);
    c->EncodeParams()->GetParams()[ewWidth] = static_cast<uint32_t>(w * 2);
    c->EncodeParams()->GetParams()[ewHeight] = static_cast<uint32_t>(h);
    ASSERT_NEAR(c->GetOutputDisplayAspect(), 2 * a->GetOutputDisplayAspect(), 0.01);
    TMediaTaskEditParams* e = a->GetEditParams();
    e->SetWatermarkEnabled(true);
    e->WatermarkKind = wkText;
    e->WatermarkText = "logo";
    e->SetWatermarkPosition({0, 0});
    e->SetWatermarkSize({w / 8, h / 8});
    Select({Top(0)});
    BoxAnswer = mrYes;
    Form->mniWatermarkApplyToAllClick(nullptr);
    TMediaTaskEditParams* f = c->GetEditParams();
    EXPECT_EQ(f->WatermarkText, "logo");
    EXPECT_FLOAT_EQ(f->WatermarkShape, e->WatermarkShape);
    EXPECT_NEAR(f->GetWatermarkSize().X, w / 8, 1);
    EXPECT_NEAR(f->GetWatermarkSize().Y, h / 8, 1);
    EXPECT_EQ(f->GetWatermarkPosition().X, 0) << "an edge stays at its edge";
}

// The two commands a form file may bind, found by name: each asks first and copies only on Yes.
TEST_F(TaskGroupsTest, ApplyToAllCommandsAskFirst) {
    Add({Copy(Clip, "a.mp4"), Copy(Clip, "b.mp4")});
    TMediaTask* a = Top(0)->Task;
    TMediaTask* b = Top(1)->Task;
    Form->lvFileList->ClearSelection();
    Top(0)->SetSelected(true);
    a->GetEditParams()->Brightness = 30;
    a->GetEditParams()->SetWatermarkEnabled(true);
    a->GetEditParams()->WatermarkText = "mark";
    struct TCase {
        const char* Command;
        const char* Question;
    };
    for (TCase c : {TCase{"mniEffectApplytoAllClick", "INF_ApplyToAllEffectHint"},
                    TCase{"mniWatermarkApplyToAllClick", "INF_ApplyToAllWatermarkHint"}}) {
        TNotifyEvent command(MethodByName(Form, c.Command));
        ASSERT_TRUE(command) << c.Command << " is published";
        for (int answer : {mrNo, mrYes}) {
            Boxes.clear();
            BoxAnswer = answer;
            command(Form);
            ASSERT_EQ(Boxes.size(), 1u) << c.Command;
            EXPECT_EQ(Boxes[0], GetLangString(c.Question));
            const bool copied = std::string(c.Command) == "mniEffectApplytoAllClick"
                                    ? b->GetEditParams()->Brightness == 30
                                    : b->GetEditParams()->WatermarkText == "mark";
            EXPECT_EQ(copied, answer == mrYes) << c.Command << " answered " << answer;
        }
    }
}

} // namespace
