#include "TaskTestUtils.h"

#include <climits>
#include <set>

using namespace engine;
using namespace tasktest;

namespace {

struct TDeleteLog : TObject {
    std::vector<TMediaTask*> Seen;
    std::vector<std::string> Names; // read from the task: it must still be alive
    void Deleting(TMediaTask* t) {
        Seen.push_back(t);
        Names.push_back(t->Name);
    }
};

} // namespace

TEST(TaskIDs, StartAtOneAndWrapToZero) {
    int32_t saved = TaskIDCounter();
    SetTaskIDCounter(0);
    TMediaTaskMgr mgr;
    auto* a = new TMediaBaseTask(mgr.Tasks());
    EXPECT_EQ(a->ID(), 1);
    std::set<int32_t> ids{a->ID()};
    mgr.Tasks()->Add(a);
    for (int i = 0; i < 20; ++i) {
        auto* t = new TMediaMergeTask(mgr.Tasks());
        mgr.Tasks()->Add(t);
        EXPECT_TRUE(ids.insert(t->ID()).second);
        // Every task takes one ID for itself; none goes to its parts.
        EXPECT_EQ(t->ID(), TaskIDCounter());
    }
    SetTaskIDCounter(INT32_MAX - 1);
    TMediaBaseTask last(nullptr), wrapped(nullptr), next(nullptr);
    EXPECT_EQ(last.ID(), INT32_MAX);
    EXPECT_EQ(wrapped.ID(), 0);
    EXPECT_EQ(next.ID(), 1);
    SetTaskIDCounter(saved + 100);
}

TEST(TaskList, UniqueNamesCountOtherTasksOnly) {
    TMediaTaskMgr mgr;
    auto* self = AddRoot(mgr, 1);
    self->OutputName = "a.mp4";
    std::string name;
    // The task's own name does not count.
    mgr.Tasks()->MakeUniqueName(self, "a", name, ".mp4");
    EXPECT_EQ(name, "a.mp4");
    auto* b = AddRoot(mgr, 1);
    b->OutputName = "/out/a.mp4"; // only the file-name part
    auto* c = AddRoot(mgr, 1);
    c->OutputName = "a.mp4";
    // Names that differ only in case are other files.
    for (const char* other : {"A.mp4", "a.MP4", "/out/A.MP4"})
        AddRoot(mgr, 1)->OutputName = other;
    EXPECT_EQ(mgr.Tasks()->CountNameUses(self, "a.mp4"), 2);
    mgr.Tasks()->MakeUniqueName(self, "a", name, ".mp4");
    EXPECT_EQ(name, "a(2).mp4");
    auto* d = AddRoot(mgr, 1);
    d->OutputName = "a(2).mp4";
    mgr.Tasks()->MakeUniqueName(self, "a", name, ".mp4");
    EXPECT_EQ(name, "a(3).mp4");
    mgr.Tasks()->MakeUniqueName(nullptr, "b", name, ".avi");
    EXPECT_EQ(name, "b.avi");
}

TEST(TaskList, OutputFileNameTakesTheManagersFolder) {
    TMediaTaskMgr mgr;
    auto* t = AddRoot(mgr, 1, "/media/in/holiday.mkv");
    EXPECT_EQ(t->OutputName, "holiday.mkv");
    EXPECT_EQ(t->GetOutputFileName(), "holiday.mkv");
    mgr.OutputFolder = "/tmp/out";
    EXPECT_EQ(t->GetOutputFileName(), "/tmp/out/holiday.mkv");
    mgr.OutputFolder = "/tmp/out/";
    EXPECT_EQ(t->GetOutputFileName(), "/tmp/out/holiday.mkv");
}

TEST(TaskList, LookupsSortingEnumeratorsAndEmptyEnds) {
    TMediaTaskMgr mgr;
    TMediaTaskList* list = mgr.Tasks();
    EXPECT_EQ(list->GetLast(), nullptr);
    TMediaTaskListEnumerator empty = list->GetEnumerator();
    EXPECT_FALSE(empty.MoveNext());
    for (int order : {3, 1, 2}) {
        auto* t = AddRoot(mgr, 1);
        t->Order = order;
    }
    EXPECT_EQ(list->GetLast()->Order, 2);
    TMediaTask* second = list->GetItem(1);
    EXPECT_EQ(list->FindByID(second->ID()), second);
    EXPECT_EQ(list->FindByID(-5), nullptr);
    list->SortByOrder();
    std::vector<int32_t> orders;
    TMediaTaskListEnumerator e = list->GetEnumerator();
    while (e.MoveNext())
        orders.push_back(e.GetCurrent()->Order);
    EXPECT_EQ(orders, (std::vector<int32_t>{1, 2, 3}));
    list->Move(0, 2);
    EXPECT_EQ(list->GetLast()->Order, 1);
    EXPECT_THROW(list->GetItem(3), EListError);
    EXPECT_THROW(list->Move(0, 7), EListError);
}

TEST(TaskModel, CloneAndAssignKeepEveryField) {
    TMediaTaskMgr mgr;
    auto* t = AddRoot(mgr, 8, "/in/film.avi");
    t->Order = 7;
    t->Name = "Film";
    t->OutputName = "film-out.mp4";
    t->Merged = true;
    t->ProfileID = 42;
    t->Format = "mp4";
    for (int i = 0; i < EncodeRecordWords; ++i)
        t->EncodeParams()->GetParams()[i] = 1000 + i;
    TMediaTaskMediaSource* s = t->GetSource();
    s->StartTime = 1.5;
    s->EndTime = 6;
    s->AudioTracks.AddObject("English [x1]", reinterpret_cast<TObject*>(1));
    s->Subtitles.AddObject("Deutsch", reinterpret_cast<TObject*>(9));
    s->VideoDecoderParams[3] = 9;
    TMediaTaskEditParams* e = t->GetEditParams();
    e->CropModeChosen = true;
    e->Deinterlace = 2;
    e->Contrast = 10;
    e->ExFilter = 4;
    e->Saturation = -20;
    e->Brightness = 30;
    e->SetFlipFlags(3);
    e->CropRect = {1, 2, 3, 4};
    e->Volume = 150;
    e->Mute = true;
    e->SetWatermarkEnabled(true);
    e->WatermarkPos = {0.25f, 0.5f};
    e->WatermarkSize = {0.1f, 0.2f};
    e->WatermarkKind = wkText;
    e->WatermarkTransparency = 40;
    e->WatermarkText = "mark";
    e->WatermarkFile = "/x.png";
    e->WatermarkFont()->Name = "Serif";
    e->TextLayerEnabled = true;
    e->TextPos = {0.3f, 0.9f};
    e->TextTransparency = 25;
    e->SubtitleMode = 2;
    e->SubtitleValue = 77;
    e->TextFont()->Color = 0x0000FF;
    e->Rotation = 90;
    e->SubtitleFile = "/subs.srt";
    e->CropMode = 2;
    e->SplitMode = smDuration;
    e->SplitValue = 60000;
    TMediaTask* variant = t->CreateMultiProfileTask();
    variant->Name = "Variant";
    t->AddClip();
    t->AddClip();

    std::unique_ptr<TMediaTask> c(t->Clone());
    auto* clone = dynamic_cast<TMediaBaseTask*>(c.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->ID(), t->ID());
    EXPECT_EQ(clone->Owner(), mgr.Tasks());
    EXPECT_EQ(mgr.Tasks()->IndexOf(clone), -1); // not added by Clone
    EXPECT_EQ(clone->Order, 7);
    EXPECT_EQ(clone->Name, "Film");
    EXPECT_EQ(clone->OutputName, "film-out.mp4");
    EXPECT_TRUE(clone->Merged);
    EXPECT_EQ(clone->ProfileID, 42);
    EXPECT_EQ(clone->Format, "mp4");
    EXPECT_TRUE(std::equal(t->EncodeParams()->GetParams(), t->EncodeParams()->GetParams() + EncodeRecordWords,
                           clone->EncodeParams()->GetParams()));
    EXPECT_EQ(clone->ClipCounter, 2);

    TMediaTaskMediaSource* cs = clone->GetSource();
    ASSERT_NE(cs, s);
    EXPECT_EQ(cs->Owner, clone);
    EXPECT_EQ(cs->FileName, "/in/film.avi");
    EXPECT_DOUBLE_EQ(cs->GetDuration(), 4.5);
    EXPECT_EQ(cs->AudioTracks.Text(), s->AudioTracks.Text());
    EXPECT_EQ(cs->GetSubtitleIndex(), 0);
    EXPECT_EQ(cs->VideoProps, s->VideoProps);

    TMediaTaskEditParams* ce = clone->GetEditParams();
    ASSERT_NE(ce, e);
    EXPECT_TRUE(ce->CropModeChosen);
    EXPECT_EQ(ce->Deinterlace, 2);
    EXPECT_EQ(ce->Contrast, 10);
    EXPECT_EQ(ce->ExFilter, 4);
    EXPECT_EQ(ce->Saturation, -20);
    EXPECT_EQ(ce->Brightness, 30);
    EXPECT_EQ(ce->GetFlipFlags(), 3u);
    EXPECT_EQ(ce->CropRect, (TRect{1, 2, 3, 4}));
    EXPECT_EQ(ce->Volume, 150);
    EXPECT_TRUE(ce->Mute);
    EXPECT_TRUE(ce->WatermarkEnabled());
    EXPECT_FLOAT_EQ(ce->WatermarkPos.Y, 0.5f);
    EXPECT_FLOAT_EQ(ce->WatermarkSize.X, 0.1f);
    EXPECT_EQ(ce->WatermarkKind, wkText);
    EXPECT_EQ(ce->WatermarkTransparency, 40);
    EXPECT_EQ(ce->WatermarkText, "mark");
    EXPECT_EQ(ce->WatermarkFile, "/x.png");
    EXPECT_EQ(ce->WatermarkFont()->Name, "Serif");
    EXPECT_EQ(ce->WatermarkFont()->Size, 36);
    EXPECT_TRUE(ce->TextLayerEnabled);
    EXPECT_FLOAT_EQ(ce->TextPos.X, 0.3f);
    EXPECT_EQ(ce->TextTransparency, 25);
    EXPECT_EQ(ce->SubtitleMode, 2);
    EXPECT_EQ(ce->SubtitleValue, 77);
    EXPECT_EQ(ce->TextFont()->Color, 0x0000FFu);
    EXPECT_DOUBLE_EQ(ce->Rotation, 90);
    EXPECT_EQ(ce->SubtitleFile, "/subs.srt");
    EXPECT_EQ(ce->CropMode, 2);
    // The output splitting stays with the task it was set on.
    EXPECT_EQ(ce->SplitMode, smNone);
    EXPECT_EQ(ce->SplitValue, 0);

    // Children are cloned too: variants first, then the clips.
    TMediaTaskList* kids = clone->GetChildList();
    ASSERT_EQ(kids->GetCount(), 3);
    EXPECT_EQ(kids->GetItem(0)->Kind(), tkMultiProfile);
    EXPECT_EQ(kids->GetItem(0)->Name, "Variant");
    EXPECT_EQ(static_cast<TMediaMultiProfileTask*>(kids->GetItem(0))->Parent, clone);
    EXPECT_EQ(kids->GetItem(1)->Kind(), tkClip);
    EXPECT_EQ(static_cast<TMediaClipTask*>(kids->GetItem(2))->Parent, clone);
    EXPECT_EQ(static_cast<TMediaClipTask*>(kids->GetItem(2))->ClipNumber, 2);
    EXPECT_EQ(clone->GetChildList(), kids); // the same cached list

    // Assign without children leaves the target's own children alone.
    TMediaBaseTask plain(mgr.Tasks());
    TMediaTask* own = plain.CreateMultiProfileTask();
    plain.Assign(t, acWithoutChildren);
    EXPECT_EQ(plain.Name, "Film");
    ASSERT_EQ(plain.Children()->GetCount(), 1);
    EXPECT_EQ(plain.Children()->GetItem(0), own);
    EXPECT_EQ(plain.Clips()->GetCount(), 0);
}

TEST(TaskModel, ListAssignModes) {
    TMediaTaskMgr mgr;
    AddRoot(mgr, 1)->Name = "x";
    AddRoot(mgr, 2)->Name = "y";
    TMediaTaskList same(&mgr, tloNotOwning);
    same.Assign(mgr.Tasks(), lamAdd);
    same.Assign(mgr.Tasks(), lamAdd);
    EXPECT_EQ(same.GetCount(), 4);
    same.Assign(mgr.Tasks(), lamReplace);
    ASSERT_EQ(same.GetCount(), 2);
    EXPECT_EQ(same.GetItem(0), mgr.Tasks()->GetItem(0));

    TMediaTaskList clones(&mgr, tloOwning);
    clones.Assign(mgr.Tasks(), lamClone);
    ASSERT_EQ(clones.GetCount(), 2);
    EXPECT_NE(clones.GetItem(1), mgr.Tasks()->GetItem(1));
    EXPECT_EQ(clones.GetItem(1)->Name, "y");
    EXPECT_EQ(clones.GetItem(1)->Owner(), &clones);
    EXPECT_EQ(mgr.Tasks()->GetItem(1)->Owner(), mgr.Tasks()); // the source list is untouched
    EXPECT_EQ(mgr.Tasks()->GetCount(), 2);
    clones.Assign(mgr.Tasks(), 3); // higher modes only clear
    EXPECT_EQ(clones.GetCount(), 0);
}

TEST(TaskModel, ClipsFollowEachOther) {
    TMediaTaskMgr mgr;
    auto* t = AddRoot(mgr, 10);
    t->GetSource()->StartTime = 1;
    t->GetSource()->EndTime = 4;
    TMediaTask* first = t->AddClip();
    EXPECT_EQ(first->Kind(), tkClip);
    EXPECT_EQ(first->Name, "Segment 1");
    EXPECT_DOUBLE_EQ(first->GetStartTime(), 1);
    EXPECT_DOUBLE_EQ(first->GetDuration(), 3);
    EXPECT_NE(first->GetSource(), t->GetSource());
    EXPECT_EQ(first->GetEditParams(), t->GetEditParams());
    TMediaTask* second = t->AddClip();
    EXPECT_EQ(second->Name, "Segment 2");
    EXPECT_DOUBLE_EQ(second->GetStartTime(), 4); // where the first ends
    EXPECT_DOUBLE_EQ(second->GetDuration(), 6);  // up to the source's length
    EXPECT_EQ(static_cast<TMediaClipTask*>(second)->ClipNumber, 2);
    std::vector<int32_t> numbers;
    TMediaClipTaskListEnumerator clips = t->Clips()->GetEnumerator();
    while (clips.MoveNext())
        numbers.push_back(clips.GetCurrent()->ClipNumber);
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2}));
    // Freeing a clip takes it out of its parent's list.
    delete second;
    EXPECT_EQ(t->Clips()->GetCount(), 1);
    t->RemoveClip(first);
    EXPECT_EQ(t->Clips()->GetCount(), 0);
    t->ClipCounter = INT32_MAX;
    EXPECT_EQ(t->NextClipNumber(), 0);
}

TEST(TaskModel, VariantsShareTheParentsSourceAndGiveItBack) {
    TMediaTaskMgr mgr;
    auto* t = AddRoot(mgr, 5);
    t->EncodeParams()->GetParams()[ewWidth] = 640;
    TMediaTask* v = t->CreateMultiProfileTask();
    EXPECT_EQ(v->Kind(), tkMultiProfile);
    EXPECT_EQ(v->EncodeParams()->GetParams()[ewWidth], 640u);
    EXPECT_EQ(v->GetSource(), t->GetSource());
    EXPECT_EQ(t->GetSource()->Owner, v);
    EXPECT_EQ(v->GetEditParams(), t->GetEditParams());
    EXPECT_DOUBLE_EQ(v->GetDuration(), 5);
    v->Delete();
    EXPECT_EQ(t->Children()->GetCount(), 0);
    // The source no longer names the variant that is gone.
    EXPECT_EQ(t->GetSource()->Owner, t);
    TMediaTask* w = t->CreateMultiProfileTask();
    w->GetSource();
    delete w;
    EXPECT_EQ(t->GetSource()->Owner, t);
    EXPECT_EQ(t->Children()->GetCount(), 0);
}

TEST(TaskModel, ATaskBuiltOffAListGivesItsManagerToVariantsAndClipsWhenAdded) {
    TDeleteLog log; // outlives the manager, which tells it of every task it frees
    TMediaTaskMgr mgr;
    mgr.OutputFolder = "/out";
    mgr.AddListener(MakeEvent<&TDeleteLog::Deleting>(&log));
    auto* t = new TMediaBaseTask(nullptr, new TFakeSource(5), "clip.mp4");
    TMediaTask* variant = t->CreateMultiProfileTask();
    variant->Name = "variant";
    variant->OutputName = "v.mp4";
    TMediaTask* clip = t->AddClip();
    EXPECT_EQ(variant->Manager(), nullptr);
    mgr.Tasks()->Add(t);
    EXPECT_EQ(variant->Manager(), &mgr);
    EXPECT_EQ(clip->Manager(), &mgr);
    EXPECT_EQ(variant->GetOutputFileName(), "/out/v.mp4");
    variant->Delete();
    ASSERT_EQ(log.Names.size(), 1u);
    EXPECT_EQ(log.Names[0], "variant");

    // A merge made off the list hears of its members' deletion once it joins the manager.
    auto* merge = new TMediaMergeTask(nullptr, "joined");
    merge->MergeSource()->AddTask(t);
    mgr.Tasks()->Add(merge);
    t->Delete();
    EXPECT_EQ(merge->MergeSource()->Members()->GetCount(), 0);
}

TEST(TaskModel, MergeSumsMembersAndSurvivesTheirDeletion) {
    TMediaTaskMgr mgr;
    TDeleteLog log;
    mgr.AddListener(MakeEvent<&TDeleteLog::Deleting>(&log));
    mgr.AddListener(MakeEvent<&TDeleteLog::Deleting>(&log)); // once only
    EXPECT_EQ(mgr.Listeners()->Count(), 1);
    auto* a = AddRoot(mgr, 2);
    auto* b = AddRoot(mgr, 3);
    auto* c = AddRoot(mgr, 4);
    auto* m = new TMediaMergeTask(mgr.Tasks(), "joined");
    mgr.Tasks()->Add(m);
    EXPECT_EQ(mgr.Listeners()->Count(), 2);
    TMediaTaskMergeSource* src = m->MergeSource();
    for (TMediaTask* t : {a, b, c})
        src->AddTask(t);
    EXPECT_DOUBLE_EQ(m->GetDuration(), 9);
    EXPECT_EQ(m->GetEditParams(), nullptr);
    EXPECT_TRUE(m->GetSource()->HasVideo);

    auto* m2 = new TMediaMergeTask(mgr.Tasks(), "pair");
    mgr.Tasks()->Add(m2);
    m2->MergeSource()->AddTask(b);
    m2->MergeSource()->AddTask(a);
    EXPECT_DOUBLE_EQ(m2->GetDuration(), 5);

    b->Delete(); // every merge that joins it lets it go first
    ASSERT_EQ(log.Seen.size(), 1u);
    EXPECT_EQ(log.Seen[0], b);
    EXPECT_EQ(log.Names[0], "clip.mp4");
    EXPECT_EQ(src->Members()->GetCount(), 2);
    EXPECT_DOUBLE_EQ(m->GetDuration(), 6);
    ASSERT_EQ(m2->MergeSource()->Members()->GetCount(), 1);
    EXPECT_DOUBLE_EQ(m2->GetDuration(), 2);
    m2->Delete();
    // Removing through the list tells the listeners as well, and only once.
    mgr.Tasks()->Remove(c);
    EXPECT_EQ(log.Seen.size(), 3u);
    EXPECT_EQ(src->Members()->GetCount(), 1);
    EXPECT_DOUBLE_EQ(m->GetDuration(), 2);
    // Clone of the merge task joins the same members.
    std::unique_ptr<TMediaTask> copy(m->Clone());
    EXPECT_EQ(static_cast<TMediaMergeTask*>(copy.get())->MergeSource()->Members()->GetItem(0), a);
    EXPECT_DOUBLE_EQ(copy->GetDuration(), 2);
    copy.reset();
    EXPECT_EQ(mgr.Listeners()->Count(), 2);
    mgr.Tasks()->Clear();
    EXPECT_EQ(mgr.Listeners()->Count(), 1); // the merge source took its listener away
    mgr.RemoveListener(MakeEvent<&TDeleteLog::Deleting>(&log));
    EXPECT_EQ(mgr.Listeners()->Count(), 0);
}

TEST(TaskModel, OutputSizeFallsBackToTheSource) {
    TMediaTaskMgr mgr;
    auto* t = AddRoot(mgr, 1);
    int32_t w = 0, h = 0;
    t->GetOutputSize(w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    t->EncodeParams()->GetParams()[ewWidth] = 640;
    t->GetOutputSize(w, h);
    EXPECT_EQ(w, 320); // either word 0 takes both from the source
    t->EncodeParams()->GetParams()[ewHeight] = 360;
    t->GetOutputSize(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
}

// A tree as the workspace builds it: roots with variants and clips, merges over roots. The
// manager frees it all (the sanitizer run checks nothing is touched after it is freed).
TEST(TaskModel, ManagerFreesALargeTreeWithMerges) {
    TDeleteLog log;
    size_t total = 0;
    {
        auto mgr = std::make_unique<TMediaTaskMgr>();
        mgr->AddListener(MakeEvent<&TDeleteLog::Deleting>(&log));
        std::vector<TMediaBaseTask*> roots;
        for (int i = 0; i < 450; ++i) {
            auto* t = AddRoot(*mgr, 1 + i % 5);
            roots.push_back(t);
            ++total;
            if (i % 3 == 0) {
                t->CreateMultiProfileTask()->GetSource();
                t->CreateMultiProfileTask();
                total += 2;
            }
            if (i % 4 == 0) {
                t->AddClip();
                t->AddClip();
                total += 2;
            }
        }
        for (int m = 0; m < 90; ++m) {
            // Merges sit before and after their members in the list.
            auto* merge = new TMediaMergeTask(mgr->Tasks());
            if (m % 2)
                mgr->Tasks()->Add(merge);
            else {
                mgr->Tasks()->Add(merge);
                mgr->Tasks()->Move(mgr->Tasks()->GetCount() - 1, 0);
            }
            for (int k = 0; k < 3; ++k)
                merge->MergeSource()->AddTask(roots[(m * 3 + k) % roots.size()]);
            ++total;
        }
        for (int i = 0; i < 450; i += 10)
            roots[i]->Delete(); // members leave their merges first
        EXPECT_GE(total, 1000u);
        EXPECT_EQ(mgr->Listeners()->Count(), 91);
    }
    EXPECT_EQ(log.Seen.size(), total); // every task was announced once before it went
}
