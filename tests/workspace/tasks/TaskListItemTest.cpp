// The task list's rows: made where asked, their icons by task and source, their columns, and the
// kind of an added name.
#include <gtest/gtest.h>

#include "engine/MediaLibs.h"
#include "engine/MediaTaskPro.h"
#include "skin/SkinEngine.h"
#include "vcl/Application.h"
#include "vcl/Forms.h"
#include "workspace/start/ProgramStart.h"
#include "workspace/tasks/TaskListItem.h"

using namespace engine;

namespace {

// A source whose values the test sets.
class TFixedSource : public TMediaTaskMediaSource {
public:
    TFixedSource(double Seconds, bool Video, TMediaSourceKind K = skFile) {
        FileName = "clip.mp4";
        TotalTime = Seconds;
        Loaded = true;
        HasVideo = Video;
        HasAudio = true;
        Kind = K;
    }
    TMediaTaskMediaSource* NewInstance() const override { return new TFixedSource(0, false); }
};

class TaskListItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        SetMediaLibraryFolder(VC_PROGRAM_DIR);
        Form = new TForm(Application);
        Form->SetBounds(0, 0, 600, 300);
        List = new TFSTreeListView(Form);
        List->SetParent(Form);
        List->SetBounds(0, 0, 600, 300);
        for (int i = 0; i < 5; ++i)
            List->Columns()->Add();
        Form->Show();
    }
    void TearDown() override {
        delete Form;
        SetMediaLibraryFolder("");
        AppShutdown();
    }
    TMediaBaseTask* Task(const std::string& Name, double Seconds, bool Video, TMediaSourceKind K = skFile) {
        auto* t = new TMediaBaseTask(Mgr.Tasks(), new TFixedSource(Seconds, Video, K), Name);
        Mgr.Tasks()->Add(t);
        return t;
    }
    TMediaTaskMgr Mgr;
    TForm* Form = nullptr;
    TFSTreeListView* List = nullptr;
};

TEST_F(TaskListItemTest, RowsAreMadeWhereAskedAndKeepTheirFields) {
    TFSTreeListTaskItem* a = AddTaskNode(List, nullptr);
    TFSTreeListTaskItem* c = AddTaskNode(List, nullptr);
    TFSTreeListTaskItem* b = AddTaskNode(List, nullptr, 1);
    TFSTreeListTaskItem* a1 = AddTaskNode(List, a);
    a->SetCaption("A"), b->SetCaption("B"), c->SetCaption("C"), a1->SetCaption("A1");
    ASSERT_EQ(List->Items()->ChildCount(), 3);
    EXPECT_EQ(List->Items()->Items(0), a);
    EXPECT_EQ(List->Items()->Items(1), b);
    EXPECT_EQ(List->Items()->Items(2), c);
    EXPECT_EQ(a1->Parent(), a);
    EXPECT_EQ(a1->Level(), 1);
    EXPECT_EQ(a->Kind, ittNone);
    EXPECT_EQ(a->Task, nullptr);
    EXPECT_FALSE(a->Marked);
    EXPECT_EQ(AsTaskRow(List->Items()->GetItem(1)), b);

    TMediaBaseTask* t = Task("clip", 2, true);
    b->Task = t, b->Kind = ittMerge, b->Marked = true;
    TFSTreeListTaskItem copy;
    copy.Assign(b);
    EXPECT_EQ(copy.Task, t);
    EXPECT_EQ(copy.Kind, ittMerge);
    EXPECT_TRUE(copy.Marked);
    EXPECT_EQ(copy.Caption(), "B");
}

TEST_F(TaskListItemTest, IconsFollowTheTaskAndItsSource) {
    TMediaBaseTask* video = Task("clip", 2, true);
    TMediaBaseTask* sound = Task("song", 2, false);
    TMediaBaseTask* title = Task("Title 01", 2, true, skDVD);
    TMediaBaseTask* chapter = Task("Chapter_010101", 2, true, skDVD);
    TMediaTask* clip = video->AddClip();
    TMediaTask* soundClip = sound->AddClip();
    TMediaTask* variant = video->CreateMultiProfileTask();
    auto* merge = new TMediaMergeTask(Mgr.Tasks(), "Merged 1");
    Mgr.Tasks()->Add(merge);
    struct Case {
        TMediaTask* Task;
        int Icon;
    } cases[] = {
        {video, tiVideo},          {sound, tiAudio}, {title, tiDVDTitle},
        {chapter, tiDVDChapter},   {clip, tiClip},   {soundClip, tiAudio},
        {variant, tiMultiProfile}, {merge, tiMerge}, {nullptr, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TaskRowIcon(c.Task), c.Icon) << (c.Task ? c.Task->Name : "none");
}

TEST_F(TaskListItemTest, ColumnsShowLengthOutputAndProfile) {
    struct Case {
        double Seconds;
        std::string Output;
        bool CheckBox;
        std::vector<std::string> Texts;
    } cases[] = {
        {2.0, "clip.mp4", true, {"00:00:02", "clip", ".mp4"}},
        {2.5, "clip(1).avi", true, {"00:00:02", "clip(1)", ".avi"}},
        {3.5, "a.b.mkv", true, {"00:00:04", "a.b", ".mkv"}},
        {3725.4, "long.mp4", true, {"01:02:05", "long", ".mp4"}},
        {0, "none.mp4", true, {"00:00:00", "none", ".mp4"}},
        {10, "hidden.mp4", false, {"00:00:10", "", ""}},
    };
    for (const Case& c : cases) {
        TMediaBaseTask* t = Task("x", c.Seconds, true);
        t->OutputName = c.Output;
        TFSTreeListTaskItem* row = AddTaskNode(List, nullptr);
        row->Task = t;
        row->Kind = ittTask;
        row->SetHasCheckBox(c.CheckBox);
        FillTaskRowColumns(row);
        ASSERT_EQ(row->SubItems()->Count(), 4);
        EXPECT_EQ(row->SubItems()->Get(tcLength - 1), c.Texts[0]) << c.Seconds;
        EXPECT_EQ(row->SubItems()->Get(tcOutput - 1), c.Texts[1]);
        EXPECT_EQ(row->SubItems()->Get(tcProfile - 1), c.Texts[2]);
    }
    TFSTreeListTaskItem* member = AddTaskNode(List, nullptr);
    member->Task = Task("m", 5, true);
    member->Kind = ittMergeItem;
    FillTaskRowColumns(member);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(member->SubItems()->Get(i), "-");
}

TEST_F(TaskListItemTest, UnknownLengthGivesAnUnknownSize) {
    TMediaBaseTask* t = Task("raw", 0, true);
    t->GetSource()->VideoProps[media::viFlags] |= media::InfoFlagUnknownLength;
    EXPECT_EQ(EstimateSizeText(t), "Unknown");
}

TEST_F(TaskListItemTest, SourceKindsByExtension) {
    EXPECT_EQ(GetSourceKind("/d/VIDEO_TS/VTS_01_0.IFO"), askIFO);
    EXPECT_EQ(GetSourceKind("/d/vts_01_0.ifo"), askIFO);
    EXPECT_EQ(GetSourceKind("/d/disc.ISO"), askISO);
    EXPECT_EQ(GetSourceKind("/d/clip.mp4"), askMedia);
    EXPECT_EQ(GetSourceKind("/d/iso"), askMedia);
}

} // namespace
