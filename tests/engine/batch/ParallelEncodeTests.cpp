// The scheduler end to end: a manager's tasks over generated clips run through the batch
// library and the message loop with limits 1 and 4; the records it fills; busy drives; starts
// that fail.
#include "BatchTestUtil.h"
#include "engine/DibImage.h"
#include "engine/MediaParallelEncode.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "media/ffcommon/ThreadBudget.h"
#include "tests/common/ToolRun.h"
#include "tests/engine/tasks/TaskTestUtils.h"
#include "tests/platform/rtl/TestFiles.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace engine;
using namespace batchtest;
using media::test::FixturePath;
using media::test::TFixture;

namespace {

struct TOwner {
    TMediaParallelEncodeTaskList* List = nullptr;
    std::map<TMediaTask*, std::vector<int32_t>> Positions, Ends;
    int32_t MostRunning = 0, MostCounted = 0;
    int32_t OnTaskEvent(TMediaEncodeTask* task, int32_t state, int32_t position, int32_t max, int32_t) {
        MostRunning = std::max(MostRunning, List->Running() + (state == bsProgress ? 0 : 1));
        // Codec threads are shared among the runs the scheduler holds, counted from their
        // start to their end, and a batch's encoder is not counted beside its batch.
        const int32_t counted = media::ff::CountedRuns();
        EXPECT_LE(counted, List->Running());
        MostCounted = std::max(MostCounted, counted);
        if (state == bsProgress) {
            EXPECT_EQ(max, BatchProgressMax);
            Positions[task->Task].push_back(position);
        } else {
            Ends[task->Task].push_back(state);
            List->StartNextTasks();
        }
        return 0;
    }
};

void SetEncode(TMediaTask* task, const TEncodeSpec& e) {
    TBatchTaskItem item = MakeItem("", "", e);
    std::memcpy(task->GetEncodeParams()->GetParams(), item.EncodeParam, sizeof item.EncodeParam);
}

TMediaBaseTask* AddFileTask(TMediaTaskMgr& mgr, TFixture clip, const std::string& output,
                            const TEncodeSpec& e) {
    auto* t = new TMediaBaseTask(mgr.Tasks(), new TMediaTaskVideoSource(FixturePath(clip), 0), output);
    EXPECT_TRUE(t->GetSource()->Loaded);
    t->OutputName = output;
    SetEncode(t, e);
    mgr.Tasks()->Add(t);
    return t;
}

// A merge task "joined.mp4" over the members, added to the manager.
TMediaMergeTask* JoinedMerge(TMediaTaskMgr& mgr, const std::vector<TMediaTask*>& members) {
    auto* merge = new TMediaMergeTask(mgr.Tasks(), "joined");
    merge->OutputName = "joined.mp4";
    mgr.Tasks()->Add(merge);
    for (TMediaTask* m : members)
        merge->MergeSource()->AddTask(m);
    return merge;
}

// A merge task "joined.mp4" over one member task a clip, added to the manager.
TMediaMergeTask* AddMerge(TMediaTaskMgr& mgr, std::initializer_list<TFixture> clips,
                          const TEncodeSpec& member, const TEncodeSpec& merged) {
    std::vector<TMediaTask*> members;
    for (TFixture f : clips) {
        TMediaBaseTask* m = AddFileTask(mgr, f, "member", member);
        m->Merged = true;
        members.push_back(m);
    }
    TMediaMergeTask* merge = JoinedMerge(mgr, members);
    SetEncode(merge, merged);
    return merge;
}

class ParallelEncode : public BatchTest {
protected:
    // The five tasks of a typical batch; the merge's members are in the tree too.
    void BuildTasks(TMediaTaskMgr& mgr) {
        mgr.OutputFolder = Dir;
        TEncodeSpec small{"MMP4", "H264", "AAC ", 160, 120, 25, 300000, 96000, 44100, 2};
        TMediaBaseTask* marked = AddFileTask(mgr, TFixture::Mp4, "marked.mp4", small);
        TMediaTaskEditParams* edit = marked->GetEditParams();
        edit->CropRect = TRect(80, 60, 240, 180);
        edit->SetWatermarkEnabled(true);
        std::unique_ptr<TDibImage> red = TDibImage::CreateFromFile(FixturePath(TFixture::RedPng));
        edit->SetWatermarkImage(red.get());
        edit->WatermarkPos = {0, 0};
        edit->WatermarkSize = {0.5f, 0.25f};

        TMediaBaseTask* clip = AddFileTask(mgr, TFixture::Avi, "clip.avi",
                                           {"AVI ", "FMP4", "MP3 ", 176, 144, 25, 400000, 128000, 44100, 2});
        clip->GetSource()->StartTime = 0.5;
        clip->GetSource()->EndTime = 1.5;

        AddMerge(mgr, {TFixture::Mp4, TFixture::Avi, TFixture::Mkv}, small,
                 {"MMP4", "H264", "AAC ", 0, 0, 0, 0, 0, 44100, 2});

        TEncodeSpec copy;
        copy.Format = "COPY";
        copy.Video = copy.Audio = nullptr;
        AddFileTask(mgr, TFixture::Mkv, "copy.mkv", copy);
        AddFileTask(mgr, TFixture::Wav, "sound.mp3", {"MP3 ", nullptr, "MP3 ", 0, 0, 0, 0, 96000, 22050, 1});
    }

    void CheckOutputs() {
        struct TExpect {
            const char* File;
            const char* Video;
            const char* Audio;
            int Width, Height, Rate, Channels;
            double Duration, Tolerance;
        };
        double avi = Probe(FixturePath(TFixture::Avi)).Duration,
               mp4 = Probe(FixturePath(TFixture::Mp4)).Duration,
               mkv = Probe(FixturePath(TFixture::Mkv)).Duration;
        const TExpect expect[] = {
            {"marked.mp4", "h264", "aac", 160, 120, 44100, 2, mp4, 0.05},
            {"clip.avi", "mpeg4", "mp3", 176, 144, 44100, 2, 1.0, 0.1}, // MP3 counts its padding
            {"joined.mp4", "h264", "aac", 320, 240, 44100, 2, mp4 + avi + mkv, 0.05},
            {"copy.mkv", "h264", "vorbis", 320, 240, 44100, 2, mkv, 0.05},
            {"sound.mp3", "", "mp3", 0, 0, 22050, 1, 2.0, 0.1},
        };
        for (const TExpect& e : expect) {
            SCOPED_TRACE(e.File);
            TProbe p = Probe(Dir + "/" + e.File);
            ASSERT_TRUE(p.Opened);
            EXPECT_EQ(p.VideoCodec, e.Video);
            EXPECT_EQ(p.AudioCodec, e.Audio);
            EXPECT_EQ(p.Width, e.Width);
            EXPECT_EQ(p.Height, e.Height);
            EXPECT_EQ(p.SampleRate, e.Rate);
            EXPECT_EQ(p.Channels, e.Channels);
            EXPECT_NEAR(p.Duration, e.Duration, e.Tolerance);
        }
        int32_t red = FirstPicturePixel(Dir + "/marked.mp4", 20, 10);
        EXPECT_GT((red >> 16) & 0xFF, 200);
        EXPECT_LT(red & 0xFF, 60);
    }
};

TEST_F(ParallelEncode, RunsEveryTaskOnceThroughTheMessageLoopWithLimitsOneAndFour) {
    std::filesystem::create_symlink(std::string(VC_PROGRAM_DIR) + "/QZ_Log.so", Dir + "/QZ_Log.so");
    SetAppFolderOverride(Dir);
    LogInit("batch.txt", -1, 0, 0);
    for (int32_t limit : {1, 4}) {
        SCOPED_TRACE(limit);
        TMediaTaskMgr mgr;
        BuildTasks(mgr);
        TMediaParallelEncodeTaskList list(&mgr);
        ASSERT_EQ(list.GetCount(), 5); // merged members are left out
        list.Limit = limit;
        TOwner owner;
        owner.List = &list;
        list.OnTaskEvent = MakeEvent<&TOwner::OnTaskEvent>(&owner);
        EXPECT_TRUE(list.StartNextTasks());
        EXPECT_EQ(list.Running(), limit);
        EXPECT_LE(media::ff::CountedRuns(), limit);
        PumpUntil([&] { return list.Finished(); });
        EXPECT_LE(owner.MostRunning, limit);
        EXPECT_GE(owner.MostCounted, 1);
        EXPECT_EQ(media::ff::CountedRuns(), 0);
        for (const auto& t : list) {
            SCOPED_TRACE(t->Task->OutputName);
            EXPECT_EQ(owner.Ends[t->Task], std::vector<int32_t>{bsDone});
            const std::vector<int32_t>& pos = owner.Positions[t->Task];
            ASSERT_FALSE(pos.empty());
            for (size_t i = 1; i < pos.size(); ++i)
                EXPECT_GT(pos[i], pos[i - 1]);
            EXPECT_EQ(pos.back(), 10000);
            EXPECT_FALSE(static_cast<TMediaParallelEncodeTask*>(t.get())->Encoder)
                << "an ended run gives its encoder up: a long batch does not keep one per task";
        }
        EXPECT_NEAR(list.GetDoneTime(), list.GetTotalDuration(), 1e-9);
        EXPECT_TRUE(list.BusyDrives().Count() == 0);
        CheckOutputs();
        for (const char* f : {"marked.mp4", "clip.avi", "joined.mp4", "copy.mkv", "sound.mp3"})
            std::remove((Dir + "/" + f).c_str());
    }
    std::ifstream in(Dir + "/Log/batch.txt");
    std::stringstream text;
    text << in.rdbuf();
    SetAppFolderOverride("");
    for (const char* f : {"marked.mp4", "clip.avi", "joined.mp4", "copy.mkv", "sound.mp3"}) {
        std::string line = std::string("FileName: ") + f + "  Conversion StartTime: ";
        size_t at = text.str().find(line);
        ASSERT_NE(at, std::string::npos) << line;
        EXPECT_NE(text.str().find(line, at + 1), std::string::npos) << "once per run";
        // date, a blank, then hh:nn:ss
        std::string rest = text.str().substr(at + line.size());
        rest = rest.substr(0, rest.find_first_of("\r\n"));
        ASSERT_GE(rest.size(), 9u);
        std::string time = rest.substr(rest.size() - 8);
        EXPECT_EQ(rest[rest.size() - 9], ' ');
        EXPECT_TRUE(time[2] == ':' && time[5] == ':') << time;
    }
}

TEST_F(ParallelEncode, AnAbortedTaskEndsFailedAndLeavesNoOutput) {
    TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    AddFileTask(mgr, TFixture::Long, "long.mp4", {});
    TMediaParallelEncodeTaskList list(&mgr);
    TOwner owner;
    owner.List = &list;
    list.OnTaskEvent = MakeEvent<&TOwner::OnTaskEvent>(&owner);
    ASSERT_TRUE(list.StartNextTasks());
    list.PauseAllTasks();
    list.GetItem(0)->Abort();
    PumpUntil([&] { return list.Finished(); });
    EXPECT_EQ(owner.Ends[list.GetItem(0)->Task], std::vector<int32_t>{bsFailed});
    EXPECT_FALSE(media::test::FileExists(Dir + "/long.mp4"));
    EXPECT_FALSE(media::test::RunProgram({"sh", "-c", "ls \"$0\"/*.part", Dir}));
}

TEST_F(ParallelEncode, AFailedStartEndsThatTaskOnceAndTheOthersStillRunOnce) {
    TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    TEncodeSpec audio{"MP3 ", nullptr, "MP3 "};
    AddFileTask(mgr, TFixture::Wav, "first.mp3", audio);
    AddFileTask(mgr, TFixture::Wav, std::string(600, 'x') + ".mp3", audio); // too long for the record
    AddFileTask(mgr, TFixture::Wav, "third.mp3", audio);
    TMediaParallelEncodeTaskList list(&mgr);
    list.Limit = 2;
    TOwner owner;
    owner.List = &list;
    list.OnTaskEvent = MakeEvent<&TOwner::OnTaskEvent>(&owner);
    list.StartNextTasks();
    EXPECT_EQ(list.Running(), 2);
    auto* failed = static_cast<TMediaParallelEncodeTask*>(list.GetItem(1));
    EXPECT_NE(failed->LastError().find("longer than 511"), std::string::npos) << failed->LastError();
    PumpUntil([&] { return list.Finished(); });
    EXPECT_EQ(owner.Ends[list.GetItem(0)->Task], std::vector<int32_t>{bsDone});
    EXPECT_EQ(owner.Ends[list.GetItem(1)->Task], std::vector<int32_t>{bsFailed});
    EXPECT_EQ(owner.Ends[list.GetItem(2)->Task], std::vector<int32_t>{bsDone});
    EXPECT_EQ(list.Running(), 0);
}

TEST_F(ParallelEncode, TheReasonARunOrAStartFailedReachesTheCallerAsText) {
    // A run that fails: the source went after the task was made.
    std::string gone = Dir + "/gone.mp4";
    std::filesystem::copy_file(FixturePath(TFixture::Mp4), gone);
    TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    auto* t = new TMediaBaseTask(mgr.Tasks(), new TMediaTaskVideoSource(gone, 0), "gone");
    t->OutputName = "out.mp4";
    SetEncode(t, {});
    mgr.Tasks()->Add(t);
    std::filesystem::remove(gone);
    {
        TMediaParallelEncodeTaskList list(&mgr);
        TOwner owner;
        owner.List = &list;
        list.OnTaskEvent = MakeEvent<&TOwner::OnTaskEvent>(&owner);
        ASSERT_TRUE(list.StartNextTasks());
        PumpUntil([&] { return list.Finished(); });
        auto* task = static_cast<TMediaParallelEncodeTask*>(list.GetItem(0));
        EXPECT_EQ(owner.Ends[t], std::vector<int32_t>{bsFailed});
        EXPECT_NE(task->LastError().find("gone.mp4"), std::string::npos) << task->LastError();
    }
    // A start that fails: the batch library is not there.
    UnloadBatchConvProc();
    SetMediaLibraryFolder(Dir);
    {
        TMediaParallelEncodeTaskList list(&mgr);
        EXPECT_FALSE(list.StartNextTasks());
        auto* task = static_cast<TMediaParallelEncodeTask*>(list.GetItem(0));
        EXPECT_NE(task->LastError().find("QZ_BatchConvProc.so"), std::string::npos) << task->LastError();
    }
    SetMediaLibraryFolder(VC_PROGRAM_DIR);
}

TEST_F(ParallelEncode, AMergeAndAFurtherProfileOfItConvertInOneBatch) {
    TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    TEncodeSpec asSource{"MMP4", "H264", "AAC ", 0, 0, 0, 0, 0, 44100, 2};
    TMediaMergeTask* merge = AddMerge(mgr, {TFixture::Mp4, TFixture::Avi}, asSource, asSource);
    TMediaTask* variant = merge->CreateMultiProfileTask();
    variant->OutputName = "small.mp4";
    SetEncode(variant, {"MMP4", "H264", "AAC ", 160, 120, 25, 300000, 96000, 44100, 2});

    TMediaParallelEncodeTaskList list(&mgr);
    ASSERT_EQ(list.GetCount(), 2);
    list.Limit = 2;
    TOwner owner;
    owner.List = &list;
    list.OnTaskEvent = MakeEvent<&TOwner::OnTaskEvent>(&owner);
    ASSERT_TRUE(list.StartNextTasks());
    PumpUntil([&] { return list.Finished(); });
    EXPECT_EQ(owner.Ends[merge], std::vector<int32_t>{bsDone});
    EXPECT_EQ(owner.Ends[variant], std::vector<int32_t>{bsDone});
    // Nothing asked the merged source for its size before: the record still names the members'.
    EXPECT_EQ(merge->GetEncodeParams()->GetParams()[ewWidth], 320u);
    EXPECT_NEAR(merge->GetEncodeParams()->GetFrameRate(), 25.0, 0.01);
    double total = Probe(FixturePath(TFixture::Mp4)).Duration + Probe(FixturePath(TFixture::Avi)).Duration;
    const struct {
        const char* File;
        int Width;
    } outputs[] = {{"joined.mp4", 320}, {"small.mp4", 160}};
    for (const auto& o : outputs) {
        SCOPED_TRACE(o.File);
        TProbe p = Probe(Dir + "/" + o.File);
        ASSERT_TRUE(p.Opened);
        EXPECT_EQ(p.Width, o.Width);
        EXPECT_NEAR(p.Duration, total, 0.05);
    }
}

std::string FakeRoot(const std::string& path) {
    return path.find("/av.") != std::string::npos ? "/media/cdrom" : "/";
}
bool FakeOptical(const std::string& root) {
    return root == "/media/cdrom";
}

TEST_F(ParallelEncode, TasksFromOneOpticalDriveNeverRunTogetherAndHoldBackLaterTasks) {
    SetDriveQuery({&FakeRoot, &FakeOptical});
    TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    TEncodeSpec audio{"MP3 ", nullptr, "MP3 "};
    AddFileTask(mgr, TFixture::Mp4, "a.mp3", audio);
    AddFileTask(mgr, TFixture::Avi, "b.mp3", audio);
    AddFileTask(mgr, TFixture::Wav, "c.mp3", audio); // hard disk, after them
    TMediaParallelEncodeTaskList list(&mgr);
    list.Limit = 4;
    TOwner owner;
    owner.List = &list;
    list.OnTaskEvent = MakeEvent<&TOwner::OnTaskEvent>(&owner);
    list.StartNextTasks();
    EXPECT_EQ(list.Running(), 1);
    ASSERT_EQ(list.BusyDrives().Count(), 1);
    EXPECT_EQ(list.BusyDrives()[0], "/media/cdrom");
    PumpUntil([&] { return list.Finished(); });
    EXPECT_EQ(owner.MostRunning, 2); // b and c together, never a and b
    EXPECT_EQ(list.BusyDrives().Count(), 0);
    SetDriveQuery({});
}

TEST_F(ParallelEncode, FillsTheRecordFromTheTask) {
    TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    auto* task =
        new TMediaBaseTask(mgr.Tasks(), new tasktest::TFakeSource(100, "/data/clip.mp4", 1280, 720), "x");
    mgr.Tasks()->Add(task);
    task->OutputName = "out.ts";
    SetEncode(task, {"TS  ", nullptr, nullptr});
    task->GetSource()->StartTime = 10;
    task->GetSource()->EndTime = 30;
    TMediaTaskEditParams* e = task->GetEditParams();
    e->Mute = true;
    e->Brightness = 5, e->Contrast = 6, e->Saturation = 7, e->ExFilter = 2, e->Flip2 = true;
    e->Rotation = 89.6;
    e->SplitMode = smSize;
    e->SplitValue = 700;
    e->CropMode = 2;
    e->TextLayerEnabled = true;
    e->TextTransparency = 30;
    TBatchTaskItem item;
    FillBatchTaskItem(task, item);
    FillBatchEncParam(task, item);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&item);
    auto word = [&](size_t at) {
        int32_t v;
        std::memcpy(&v, bytes + at, 4);
        return v;
    };
    auto real = [&](size_t at) {
        double v;
        std::memcpy(&v, bytes + at, 8);
        return v;
    };
    EXPECT_EQ(media::ff::GetUtf16(bytes, 512), "/data/clip.mp4");
    EXPECT_EQ(word(1096), 0); // muted
    EXPECT_EQ(word(1100), 5);
    EXPECT_EQ(word(1104), 6);
    EXPECT_EQ(word(1108), 7);
    EXPECT_EQ(word(1112), 2);
    EXPECT_EQ(word(1116), 2);
    EXPECT_EQ(word(1120), 1); // 1280 by 720 is deinterlaced
    EXPECT_EQ(real(2232), 10.0);
    EXPECT_EQ(real(2240), 30.0);
    EXPECT_EQ(real(2248), 10.0);
    EXPECT_EQ(real(2256), 30.0);
    EXPECT_EQ(word(2308), 2);
    EXPECT_EQ(media::ff::GetUtf16(bytes + 2384, 512), Dir + "/out.ts");
    EXPECT_EQ(word(3416), 2);
    EXPECT_EQ(word(3420), 560); // 700 * 0.8 for a transport stream
    EXPECT_EQ(bytes[3424], 0xA1);
    EXPECT_EQ(word(3745), 70);
    EXPECT_EQ(word(4272), 90);
    EXPECT_EQ(word(4276), 0);
    for (size_t at : {1140u, 2199u, 4280u, 4447u})
        EXPECT_EQ(bytes[at], 0) << at;

    task->OutputName = std::string(512, 'o');
    mgr.OutputFolder.clear();
    EXPECT_THROW(FillBatchEncParam(task, item), Exception);
}

TEST_F(ParallelEncode, AMergeFillsOneRecordPerMemberWithTheSameOutput) {
    TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    std::vector<TMediaTask*> members;
    for (int i = 0; i < 3; ++i) {
        TMediaBaseTask* m = tasktest::AddRoot(mgr, 10 + i, "/data/m" + std::to_string(i) + ".mp4");
        m->GetSource()->StartTime = i;
        m->GetEditParams()->CropMode = i;
        m->GetEditParams()->SplitMode = smDuration;
        m->Merged = true;
        members.push_back(m);
    }
    TMediaMergeTask* merge = JoinedMerge(mgr, members);
    TMediaParallelEncodeTaskList list(&mgr);
    ASSERT_EQ(list.GetCount(), 1);
    TMediaEncodeTaskListEnumerator e = list.GetEnumerator();
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.GetCurrent()->Task, merge);
    EXPECT_FALSE(e.MoveNext());
    EXPECT_DOUBLE_EQ(list.GetTotalDuration(), 10 + 11 + 12 - 0 - 1 - 2);
    TBatchTaskItem item;
    for (int i = 0; i < 3; ++i) {
        FillBatchTaskItem(members[i], item);
        FillBatchEncParam(merge, item);
        EXPECT_EQ(media::ff::GetUtf16(item.OutputFile, 512), Dir + "/joined.mp4");
        EXPECT_EQ(item.RangeStart, i);
        EXPECT_EQ(item.RangeEnd, 10 + i);
    }
}

} // namespace

namespace {

TEST_F(ParallelEncode, ProgressSetsTheConvertedTimeOfTheTask) {
    TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    mgr.Tasks()->Add(new TMediaBaseTask(mgr.Tasks(), new tasktest::TFakeSource(100, Dir + "/none.mp4"), "x"));
    TMediaParallelEncodeTaskList list(&mgr);
    auto* task = static_cast<TMediaParallelEncodeTask*>(list.GetItem(0));
    ASSERT_TRUE(task->Start());
    task->Encoder->OnProgress(task->Encoder.get(), bsProgress, 2500, 10000, 0);
    EXPECT_DOUBLE_EQ(task->DoneTime(), 25);
    EXPECT_DOUBLE_EQ(list.GetDoneTime(), 25);
    task->Encoder->OnProgress(task->Encoder.get(), 4, 0, 0, 0);
    EXPECT_DOUBLE_EQ(task->DoneTime(), 100);
}

// The list keeps its totals as tasks go instead of summing every task when asked: after each step
// of a run with progress, ends, failures, a merge member taken out and an abort they equal a count
// made from scratch.
TEST_F(ParallelEncode, RunningTotalsEqualAFullRecountThroughARun) {
    TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    tasktest::AddRoot(mgr, 100, Dir + "/a.mp4");
    tasktest::AddRoot(mgr, 50, Dir + "/b.mp4");
    tasktest::AddRoot(mgr, 30, Dir + "/c.mp4")->OutputName = std::string(600, 'c') + ".mp4"; // cannot start
    std::vector<TMediaTask*> members;
    for (double seconds : {20.0, 10.0}) {
        members.push_back(tasktest::AddRoot(mgr, seconds, Dir + "/member.mp4"));
        members.back()->Merged = true;
    }
    TMediaMergeTask* merge = JoinedMerge(mgr, members);

    TMediaParallelEncodeTaskList list(&mgr);
    ASSERT_EQ(list.GetCount(), 4);
    list.Limit = 4;
    std::vector<int32_t> ends;
    struct TEnds {
        std::vector<int32_t>* Seen;
        int32_t OnTaskEvent(TMediaEncodeTask*, int32_t state, int32_t, int32_t, int32_t) {
            if (IsBatchEnd(state)) Seen->push_back(state);
            return 0;
        }
    } owner{&ends};
    list.OnTaskEvent = MakeEvent<&TEnds::OnTaskEvent>(&owner);
    auto task = [&](int i) { return static_cast<TMediaParallelEncodeTask*>(list.GetItem(i)); };
    auto report = [&](int i, int32_t state, int32_t position) {
        TMediaParallelEncodeTask* t = task(i);
        ASSERT_TRUE(t->Encoder);
        t->Encoder->OnProgress(t->Encoder.get(), state, position, BatchProgressMax, 0);
    };
    auto expectRecount = [&](const char* step) {
        SCOPED_TRACE(step);
        double total = 0, done = 0;
        for (const auto& t : list) {
            total += t->Task->GetDuration();
            done += static_cast<TMediaParallelEncodeTask*>(t.get())->DoneTime();
        }
        EXPECT_NEAR(list.GetTotalDuration(), total, 1e-9);
        EXPECT_NEAR(list.GetDoneTime(), done, 1e-9);
    };

    expectRecount("made");
    EXPECT_DOUBLE_EQ(list.GetTotalDuration(), 100 + 50 + 30 + 30);
    merge->MergeSource()->RemoveTask(members[1]); // the merge reads its members again when it starts
    EXPECT_TRUE(list.StartNextTasks());
    EXPECT_EQ(ends, std::vector<int32_t>{bsFailed}) << "the task whose output name is too long";
    expectRecount("started");
    EXPECT_DOUBLE_EQ(list.GetTotalDuration(), 100 + 50 + 30 + 20);
    for (int32_t position : {1000, 2500, 9999}) {
        report(0, bsProgress, position);
        report(1, bsProgress, position / 2);
        report(3, bsProgress, position / 3);
        expectRecount("progress");
    }
    report(0, bsDone, 0);
    report(1, 4, 0); // failed while running
    expectRecount("ended");
    EXPECT_EQ(ends, std::vector<int32_t>({bsFailed, bsDone, 4}));
    list.AbortAllTasks();
    expectRecount("aborted");
    EXPECT_TRUE(list.StartNextTasks()); // everything again from the start
    expectRecount("started again");
    report(3, bsProgress, 5000);
    EXPECT_NEAR(list.GetDoneTime(), 30 + 10, 1e-9) << "the failed start counts whole, the merge half";
    expectRecount("progress again");
}

} // namespace

// Sources as phones and damaged downloads make them: a clip stored turned converts upright; a
// file cut short of the length its header states ends failed, with the reason and no output.
TEST_F(ParallelEncode, TurnedSourcesConvertUprightAndCutShortOnesFailWithTheReason) {
    std::string turnedClip = media::test::TurnedClip("90");
    ASSERT_FALSE(turnedClip.empty());
    std::string cut = Dir + "/cut.mkv";
    auto bytes = ReadFileBytes(FixturePath(TFixture::NineSecondMkv));
    ASSERT_GT(bytes.size(), 30000u);
    bytes.resize(30000);
    WriteFileBytes(cut, bytes);

    TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    auto* turned = new TMediaBaseTask(mgr.Tasks(), new TMediaTaskVideoSource(turnedClip, 0), "turned");
    turned->OutputName = "upright.mp4";
    SetEncode(turned, {});
    mgr.Tasks()->Add(turned);
    auto* damaged = new TMediaBaseTask(mgr.Tasks(), new TMediaTaskVideoSource(cut, 0), "cut");
    damaged->OutputName = "cut.mp4";
    SetEncode(damaged, {});
    mgr.Tasks()->Add(damaged);
    EXPECT_EQ(turned->GetSource()->VideoWidth(), 360);

    TMediaParallelEncodeTaskList list(&mgr);
    TOwner owner;
    owner.List = &list;
    list.OnTaskEvent = MakeEvent<&TOwner::OnTaskEvent>(&owner);
    ASSERT_TRUE(list.StartNextTasks());
    PumpUntil([&] { return list.Finished(); });

    EXPECT_EQ(owner.Ends[turned], std::vector<int32_t>{bsDone});
    TProbe p = Probe(Dir + "/upright.mp4");
    EXPECT_EQ(p.Width, 360);
    EXPECT_EQ(p.Height, 640);
    EXPECT_EQ(owner.Ends[damaged], std::vector<int32_t>{bsFailed});
    auto* task = static_cast<TMediaParallelEncodeTask*>(list.GetItem(1));
    EXPECT_EQ(task->Task, damaged);
    EXPECT_NE(task->LastError().find("cut short"), std::string::npos) << task->LastError();
    EXPECT_FALSE(std::filesystem::exists(Dir + "/cut.mp4"));
}

namespace {

// Runs every task of the manager through the parallel list; how each ended.
std::map<TMediaTask*, std::vector<int32_t>> RunAll(TMediaTaskMgr& mgr) {
    TMediaParallelEncodeTaskList list(&mgr);
    TOwner owner;
    owner.List = &list;
    list.OnTaskEvent = MakeEvent<&TOwner::OnTaskEvent>(&owner);
    EXPECT_TRUE(list.StartNextTasks());
    PumpUntil([&] { return list.Finished(); });
    return owner.Ends;
}

} // namespace

#include "DvdFixture.h"

namespace {

// Titles of a disc image (one title set of it, as the window adds them), of a DVD folder and
// of an IFO file convert to their whole length.
TEST_F(ParallelEncode, TitlesOfDiscImagesFoldersAndIfoFilesConvert) {
    const dvdtest::TDvdFixture& dvd = dvdtest::DvdFixture();
    ASSERT_TRUE(dvd.Ok) << dvd.Error;
    const std::string& image = dvdtest::DvdFixtureImage();
    ASSERT_FALSE(image.empty());
    const struct {
        std::string Path;
        int Title;
        double Seconds;
    } cases[] = {
        {image + ":1", 0, dvd.Titles[0].Seconds},
        {image + ":2", 1, dvd.Titles[2].Seconds},
        {dvd.Root, 1, dvd.Titles[1].Seconds},
        {dvd.VideoTs + "/VTS_02_0.IFO", 0, dvd.Titles[1].Seconds},
    };
    TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    std::vector<TMediaTask*> tasks;
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto* source = new TMediaTaskDVDSource(cases[i].Path, nullptr, -1, cases[i].Title, 0);
        auto* task = new TMediaBaseTask(mgr.Tasks(), source, "title");
        task->OutputName = "title" + std::to_string(i) + ".mp4";
        SetEncode(task, {"MMP4", "H264", "AAC ", 160, 120, 25, 300000, 96000, 44100, 2});
        mgr.Tasks()->Add(task);
        tasks.push_back(task);
    }
    auto ends = RunAll(mgr);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Path);
        EXPECT_EQ(ends[tasks[i]], std::vector<int32_t>{bsDone});
        TProbe p = Probe(Dir + "/title" + std::to_string(i) + ".mp4");
        ASSERT_TRUE(p.Opened);
        EXPECT_EQ(p.VideoCodec, "h264");
        EXPECT_EQ(p.AudioCodec, "aac");
        EXPECT_NEAR(p.Duration, cases[i].Seconds, 0.15);
    }
}

// A merge of clips with and without sound keeps the sound: silence for the silent member.
TEST_F(ParallelEncode, AMergeOfClipsWithAndWithoutSoundKeepsTheSoundForItsWholeLength) {
    TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    TEncodeSpec e{"MMP4", "H264", "AAC ", 160, 120, 25, 300000, 96000, 44100, 2};
    TMediaMergeTask* merge =
        AddMerge(mgr, {TFixture::VideoOnly, TFixture::Mp4, TFixture::VideoOnly, TFixture::Avi}, e, e);
    EXPECT_EQ(RunAll(mgr)[merge], std::vector<int32_t>{bsDone});

    const double clip = Probe(FixturePath(TFixture::Mp4)).Duration;
    TProbe p = Probe(Dir + "/joined.mp4");
    EXPECT_EQ(p.AudioCodec, "aac");
    EXPECT_NEAR(p.Duration, 4 * clip, 0.1);
    TSound sound = DecodeSound(Dir + "/joined.mp4");
    EXPECT_NEAR(sound.Seconds(), 4 * clip, 0.1);
    // Silent, sounding, silent, sounding: away from the joins by a tenth of a second.
    for (int part = 0; part < 4; ++part) {
        float peak = sound.Peak(part * clip + 0.1, (part + 1) * clip - 0.1);
        if (part % 2 == 0)
            EXPECT_LT(peak, 0.01f) << part;
        else
            EXPECT_GT(peak, 0.05f) << part;
    }
}

int CountPictures(const std::string& file) {
    TStreamDecoder d(file, AVMEDIA_TYPE_VIDEO);
    if (!d.Ctx || d.Index < 0) return -1;
    AVPacket* pkt = av_packet_alloc();
    int n = 0;
    while (av_read_frame(d.Ctx, pkt) >= 0) {
        n += pkt->stream_index == d.Index;
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    return n;
}

// A task converted to another frame rate or the same one keeps the source's last picture: the
// output holds as many pictures as the source's length at the output's rate, to a frame.
TEST_F(ParallelEncode, TheOutputHoldsThePicturesOfTheSourcesWholeLength) {
    // A Flash video's pictures start a little after its sound, so they end after 2 s.
    const std::string late = media::test::GeneratedFile(
        "late-pictures.flv",
        {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=44100:duration=2", "-c:v", "flv1", "-c:a", "aac", "-shortest"});
    ASSERT_FALSE(late.empty());
    const struct {
        const char* Name;
        TEncodeSpec Encode;
    } formats[] = {
        {"pal.mpg", {"mpg2", "MP2V", "AC3 ", 720, 576, 25, 6000000, 192000, 48000, 2}},
        {"ntsc.mpg", {"mpg2", "MP2V", "AC3 ", 720, 480, 29.97, 6000000, 192000, 48000, 2}},
        {"same.mp4", {"MMP4", "H264", "AAC ", 640, 480, 25, 1500000, 128000, 44100, 2}},
        {"slower.mp4", {"MMP4", "H264", "AAC ", 320, 240, 15, 500000, 128000, 44100, 2}},
    };
    const std::string sources[] = {FixturePath(TFixture::Mp4), late};
    TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    for (size_t i = 0; i < std::size(sources); ++i)
        for (const auto& f : formats) {
            auto* t = new TMediaBaseTask(mgr.Tasks(), new TMediaTaskVideoSource(sources[i], 0), "");
            ASSERT_TRUE(t->GetSource()->Loaded);
            t->OutputName = std::to_string(i) + f.Name;
            SetEncode(t, f.Encode);
            mgr.Tasks()->Add(t);
        }
    for (const auto& [task, ends] : RunAll(mgr))
        EXPECT_EQ(ends, std::vector<int32_t>{bsDone});
    const double rates[] = {25, 30000.0 / 1001, 25, 15};
    for (size_t i = 0; i < std::size(sources); ++i) {
        const double length = Probe(sources[i]).Duration;
        for (size_t k = 0; k < std::size(formats); ++k) {
            SCOPED_TRACE(std::to_string(i) + formats[k].Name);
            const int pictures = CountPictures(Dir + "/" + std::to_string(i) + formats[k].Name);
            if (i == 0) // 2 s exactly
                EXPECT_EQ(pictures, std::lround(2 * rates[k]));
            EXPECT_LE(std::abs(pictures / rates[k] - length), 1 / rates[k] + 1e-6) << pictures;
        }
    }
}

// A merge of members whose sound is shorter than their pictures, longer, or missing: each
// member gives sound for exactly its pictures' length, so sound and pictures stay together at
// every join and end together.
TEST_F(ParallelEncode, AMergeKeepsEachMembersSoundWithItsPictures) {
    auto clip = [](const char* name, const char* soundSeconds) {
        return media::test::GeneratedFile(
            name, {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-f", "lavfi", "-i",
                   std::string("sine=frequency=440:sample_rate=44100:duration=") + soundSeconds, "-ac", "2",
                   "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
    };
    const std::string shortSound = clip("short-sound.mp4", "1"), longSound = clip("long-sound.mp4", "3");
    ASSERT_FALSE(shortSound.empty());
    ASSERT_FALSE(longSound.empty());
    TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    TEncodeSpec e{"MMP4", "H264", "AAC ", 160, 120, 25, 300000, 96000, 44100, 2};
    std::vector<TMediaTask*> members;
    for (const std::string& source :
         {FixturePath(TFixture::Mp4), shortSound, FixturePath(TFixture::VideoOnly), longSound,
          FixturePath(TFixture::Mp4)}) {
        auto* m = new TMediaBaseTask(mgr.Tasks(), new TMediaTaskVideoSource(source, 0), "member");
        ASSERT_TRUE(m->GetSource()->Loaded);
        SetEncode(m, e);
        m->Merged = true;
        mgr.Tasks()->Add(m);
        members.push_back(m);
    }
    TMediaMergeTask* merge = JoinedMerge(mgr, members);
    SetEncode(merge, e);
    EXPECT_EQ(RunAll(mgr)[merge], std::vector<int32_t>{bsDone});

    const std::string out = Dir + "/joined.mp4";
    const double frame = 1.0 / 25;
    EXPECT_EQ(CountPictures(out), 250);
    TSound sound = DecodeSound(out);
    EXPECT_NEAR(sound.Seconds(), 10.0, frame);
    // Sound where each member has it, silence where it has none; each join within a frame.
    const struct {
        double From, To;
        bool Loud;
    } stretches[] = {{0, 2, true}, {2, 3, true}, {3, 4, false}, {4, 6, false}, {6, 8, true}, {8, 10, true}};
    for (const auto& st : stretches) {
        SCOPED_TRACE(std::to_string(st.From) + " to " + std::to_string(st.To));
        const float peak = sound.Peak(st.From + frame / 2, st.To - frame / 2);
        if (st.Loud)
            EXPECT_GT(peak, 0.05f);
        else
            EXPECT_LT(peak, 0.001f);
    }
    // The silent member measured as a listener's tools would: nothing at all.
    EXPECT_LT(MaxVolume(out, 4 + frame, 2 - 2 * frame), -90);
    // The sound after the silent member begins with its pictures.
    EXPECT_GT(sound.Peak(6 + frame / 2, 6 + frame), 0.05f);
}

// The mean grey of the picture at a time of a file, 0-255 (-1 when there is none).
int MeanGrey(const std::string& file, double at) {
    const std::string out =
        ToolOutput({"ffmpeg", "-nostdin", "-loglevel", "error", "-ss", std::to_string(at), "-i", file,
                    "-frames:v", "1", "-vf", "scale=1:1", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    return out.empty() ? -1 : static_cast<unsigned char>(out[0]);
}

// A merge with sound-only members, first and last: black pictures stand in for theirs at the
// merge's size, so the file has pictures for its whole length, and each member's sound stays
// with its place.
TEST_F(ParallelEncode, AMergeWithSoundOnlyMembersKeepsItsPicturesForItsWholeLength) {
    TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    TEncodeSpec e{"MMP4", "H264", "AAC ", 0, 0, 0, 300000, 96000, 44100, 2};
    TMediaMergeTask* merge =
        AddMerge(mgr, {TFixture::Mp3, TFixture::Mp4, TFixture::VideoOnly, TFixture::Wav}, e, e);
    EXPECT_EQ(RunAll(mgr)[merge], std::vector<int32_t>{bsDone});

    const std::string out = Dir + "/joined.mp4";
    const double frame = 1.0 / 25;
    TProbe p = Probe(out);
    EXPECT_EQ(p.VideoCodec, "h264");
    EXPECT_EQ(p.Width, 320) << "the size of the members with pictures";
    EXPECT_EQ(p.Height, 240);
    // Four members of two seconds (the MP3's a few milliseconds longer); the sound as long as
    // the pictures.
    const int pictures = CountPictures(out);
    EXPECT_NEAR(pictures, 200, 2) << "pictures for all four members";
    TSound sound = DecodeSound(out);
    EXPECT_NEAR(sound.Seconds(), pictures * frame, frame);
    for (int part = 0; part < 4; ++part) {
        SCOPED_TRACE(part);
        const float peak = sound.Peak(part * 2 + 0.1, part * 2 + 1.9);
        if (part == 2)
            EXPECT_LT(peak, 0.001f) << "the member without sound is silent";
        else
            EXPECT_GT(peak, 0.05f);
        const int grey = MeanGrey(out, part * 2 + 1.0);
        if (part == 0 || part == 3)
            EXPECT_LT(grey, 24) << "black for a sound-only member";
        else
            EXPECT_GT(grey, 40) << "the member's own pictures";
    }
}

} // namespace
