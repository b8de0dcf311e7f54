#include "engine/MediaParallelEncode.h"

#include "engine/MediaTables.h"
#include "foundation/LangMgr.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "rtl/DateUtils.h"
#include "rtl/MathUtils.h"
#include "rtl/SysUtils.h"
#include "shell/Mounts.h"

#include <algorithm>
#include <cstring>

namespace engine {

using namespace media::batch;

// ---- drives ------------------------------------------------------------------------------------

namespace {

TDriveQuery DriveQuery;

using TMountTable = std::vector<shell::TMountEntry>;

std::string RootIn(const TMountTable& mounts, const std::string& path) {
    if (path.empty() || path[0] != '/') return path.substr(0, 3);
    const shell::TMountEntry* m = shell::FindMountFor(mounts, path);
    return m ? m->Point : std::string("/");
}

bool IsOpticalIn(const TMountTable& mounts, const std::string& root) {
    for (const shell::TMountEntry& m : mounts)
        if (m.Point == root)
            return m.FsType == "iso9660" || m.FsType == "udf" || m.Source.rfind("/dev/sr", 0) == 0;
    return false;
}

// The drives of one scan, answered from one reading of the mount table.
class TDriveScan {
public:
    std::string RootOf(const std::string& path) {
        return DriveQuery.RootOf ? DriveQuery.RootOf(path) : RootIn(Table(), path);
    }
    bool IsOptical(const std::string& root) {
        return DriveQuery.IsOptical ? DriveQuery.IsOptical(root) : IsOpticalIn(Table(), root);
    }

private:
    const TMountTable& Table() {
        if (!FRead) {
            FMounts = shell::ReadMountTable();
            FRead = true;
        }
        return FMounts;
    }
    TMountTable FMounts;
    bool FRead = false;
};

void AddRoots(TMediaTask* task, TDriveScan& drives, std::vector<std::string>& roots, int depth) {
    if (!task || depth > 8) return;
    if (task->Kind() == tkMerge) {
        auto* merge = static_cast<TMediaMergeTask*>(task);
        if (TMediaTaskList* members = merge->MergeSource() ? merge->MergeSource()->Members() : nullptr)
            for (TMediaTask* m : *members)
                AddRoots(m, drives, roots, depth + 1);
        return;
    }
    if (task->Kind() == tkMultiProfile) {
        AddRoots(static_cast<TMediaMultiProfileTask*>(task)->Parent, drives, roots, depth + 1);
        return;
    }
    TMediaTaskMediaSource* src = task->GetSource();
    if (!src) return;
    std::string root = drives.RootOf(src->FileName);
    if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
}

std::vector<std::string> DriveRoots(TMediaTask* task, TDriveScan& drives) {
    std::vector<std::string> roots;
    AddRoots(task, drives, roots, 0);
    return roots;
}

} // namespace

std::string MountRootOf(const std::string& path) {
    return RootIn(shell::ReadMountTable(), path);
}

bool IsOpticalMount(const std::string& root) {
    return IsOpticalIn(shell::ReadMountTable(), root);
}

void SetDriveQuery(const TDriveQuery& query) {
    DriveQuery = query;
}

std::vector<std::string> TaskDriveRoots(TMediaTask* task) {
    TDriveScan drives;
    return DriveRoots(task, drives);
}

// ---- records -----------------------------------------------------------------------------------

namespace {

// Names longer than their field are refused: a cut name could name another file.
void PutPath(void* field, size_t units, const std::string& path, const char* what) {
    std::u16string text = Utf8ToUtf16(path);
    if (text.size() > units - 1)
        throw Exception(Format("The %s name is longer than %d characters: %s",
                               {what, static_cast<int32_t>(units - 1), path}));
    std::memset(field, 0, units * sizeof(char16_t));
    std::memcpy(field, text.data(), text.size() * sizeof(char16_t));
}

bool IsTransportStream(uint32_t format) {
    std::string text = UpperCase(Trim(FourCCToStr(format)));
    return text == "TS" || text == "TRP";
}

} // namespace

void FillBatchTaskItem(TMediaTask* task, TBatchTaskItem& item) {
    std::memset(&item, 0, sizeof item);
    TMediaTaskMediaSource* src = task->GetSource();
    if (!src) throw Exception("The task has no source");
    PutPath(item.SourceFile, SourceFileUnits, src->FileName, "source file");
    std::memcpy(item.VideoDecParams, src->VideoDecoderParams.data(), sizeof item.VideoDecParams);
    std::memcpy(item.AudioDecParams, src->AudioDecoderParams.data(), sizeof item.AudioDecParams);
    item.StreamIndex = src->StreamIndex;
    item.RangeStart = item.RangeStart2 = task->GetStartTime();
    item.RangeEnd = item.RangeEnd2 = task->GetStartTime() + task->GetDuration();

    TMediaTaskEditParams* edit = task->GetEditParams();
    if (!edit) {
        // Without edits the sound keeps its level (a zero here would mean muted).
        item.Volume = 100;
        return;
    }
    item.Volume = edit->Mute ? 0 : edit->Volume;
    item.Brightness = edit->Brightness;
    item.Contrast = edit->Contrast;
    item.Saturation = edit->Saturation;
    item.Filter = static_cast<uint32_t>(edit->ExFilter);
    item.Flip = edit->GetFlipFlags();
    item.Deinterlace = edit->DeinterlaceFor(src->VideoWidth(), src->VideoHeight());
    item.Crop[0] = edit->CropRect.Left;
    item.Crop[1] = edit->CropRect.Top;
    item.Crop[2] = edit->CropRect.Right;
    item.Crop[3] = edit->CropRect.Bottom;
    item.Rotation = static_cast<int32_t>(Round(edit->Rotation));
    item.SplitMode = edit->SplitMode;
    item.SplitValue = edit->SplitValue;
    if (edit->SplitMode == smBySize && IsTransportStream(task->GetEncodeParams()->GetParams()[ewFormat]))
        item.SplitValue = static_cast<int32_t>(Round(edit->SplitValue * 0.8));
    if (edit->WatermarkEnabled()) {
        engine::TWatermarkRecord mark = edit->BuildWatermarkRecord();
        std::memcpy(&item.Watermark, &mark, sizeof item.Watermark);
    }
    if (edit->TextLayerEnabled) {
        TSubPictureRecord sub = edit->BuildSubPictureRecord();
        const auto* bytes = reinterpret_cast<const uint8_t*>(&sub);
        item.TextLayerOn = TextLayerOnMark;
        item.SubtitleID = sub.SubtitleID;
        if (item.SubtitleID == 0 && !edit->SubtitleFile.empty() && WideFileExists(edit->SubtitleFile))
            item.SubtitleID = 1;
        std::memcpy(item.SubPicture, bytes + 4, sizeof item.SubPicture);
        item.TextOpacity = 100 - edit->TextTransparency;
        PutPath(item.SubtitleFile, SubtitleFileUnits, edit->SubtitleFile, "subtitle file");
    }
}

void FillBatchEncParam(TMediaTask* task, TBatchTaskItem& item) {
    PutPath(item.OutputFile, OutputFileUnits, task->GetOutputFileName(), "output file");
    std::memcpy(item.EncodeParam, task->GetEncodeParams()->GetParams(), sizeof item.EncodeParam);
    FillMissingCodecs(item.EncodeParam);
    if (task->GetEncodeParams()->IsStreamCopy())
        item.VideoDecParams[dpwStreamCopy] = item.AudioDecParams[dpwStreamCopy] = media::StreamCopyParam;
    if (TMediaTaskEditParams* edit = task->GetEditParams())
        item.EncodeParam[ewCropMode] = static_cast<uint32_t>(edit->CropMode);
}

// ---- lists -------------------------------------------------------------------------------------

bool TMediaEncodeTaskListEnumerator::MoveNext() {
    if (FIndex >= FList->GetCount()) return false;
    return ++FIndex < FList->GetCount();
}

TMediaEncodeTask* TMediaEncodeTaskListEnumerator::GetCurrent() const {
    return FList->GetItem(FIndex);
}

void TMediaEncodeTaskList::Add(TMediaEncodeTask* task) {
    FItems.emplace_back(task);
    RecountDuration(task);
}

void TMediaEncodeTaskList::RecountDuration(TMediaEncodeTask* task) {
    const double now = task && task->Task ? task->Task->GetDuration() : 0;
    if (!task || now == task->FCountedDuration) return;
    FTotalDuration += now - task->FCountedDuration;
    task->FCountedDuration = now;
}

namespace {

// The merge a task converts: the task itself, or the merge a further profile was made of.
TMediaMergeTask* MergeOf(TMediaTask* task) {
    if (task && task->Kind() == tkMultiProfile) task = static_cast<TMediaMultiProfileTask*>(task)->Parent;
    return task && task->Kind() == tkMerge ? static_cast<TMediaMergeTask*>(task) : nullptr;
}

// An output of sound alone from a source that has none would only fail to read it: the task
// is refused with the reason the user can act on.
void RefuseWithoutSound(TMediaTask* task, const uint32_t* rec) {
    TMediaTaskMediaSource* src = task->GetSource();
    const bool soundOnly = rec[ewNoVideo] != 0 || rec[ewVideoCodec] == 0;
    if (!src || !src->Loaded || src->HasAudio || !soundOnly || rec[ewNoAudio] != 0 ||
        rec[ewAudioCodec] == 0 || task->GetEncodeParams()->IsStreamCopy())
        return;
    throw Exception(Format(GetLangStringDef("INF_NoSoundToConvert", "%s has no sound to convert."),
                           {TVarRec(src->FileName)}));
}

// Records of one batch that are joined into one output carry this group.
constexpr int32_t MergeJoinGroup = 1;

} // namespace

void TMediaParallelEncodeTask::AddRecords(TMediaBatchEncoder& encoder) {
    TBatchTaskItem item;
    TMediaMergeTask* merge = MergeOf(Task);
    if (!merge) {
        FillBatchTaskItem(Task, item);
        FillBatchEncParam(Task, item);
        RefuseWithoutSound(Task, item.EncodeParam);
        encoder.AddTaskItem(item);
        return;
    }
    // The members as they are now: their rate and size fill the zeros of the record.
    TMediaTaskMergeSource* src = merge->MergeSource();
    if (!src || !src->Refresh()) throw Exception("The merge has no member");
    TMediaTaskEncodeParams* params = Task->GetEncodeParams();
    uint32_t* rec = params->GetParams();
    if (params->GetFrameRate() == 0) params->SetFrameRate(src->VideoFrameRate());
    if (rec[ewWidth] == 0 || rec[ewHeight] == 0) {
        rec[ewWidth] = static_cast<uint32_t>(src->VideoWidth());
        rec[ewHeight] = static_cast<uint32_t>(src->VideoHeight());
    }
    for (TMediaTask* member : *src->Members()) {
        FillBatchTaskItem(member, item);
        FillBatchEncParam(Task, item);
        if (TMediaTaskEditParams* edit = member->GetEditParams())
            item.EncodeParam[ewCropMode] = static_cast<uint32_t>(edit->CropMode);
        item.SplitMode = smNone;
        item.JoinGroup = MergeJoinGroup;
        encoder.AddTaskItem(item);
    }
}

void TMediaParallelEncodeTask::SetDoneTime(double seconds) {
    if (Owner) static_cast<TMediaParallelEncodeTaskList*>(Owner)->FDoneTime += seconds - FDoneTime;
    FDoneTime = seconds;
}

bool TMediaParallelEncodeTask::Start() {
    SetDoneTime(0);
    FLastError.clear();
    Encoder.reset();
    try {
        auto encoder = std::make_unique<TMediaBatchEncoder>();
        encoder->OnProgress = MakeEvent<&TMediaParallelEncodeTask::EncoderProgress>(this);
        AddRecords(*encoder);
        Encoder = std::move(encoder);
    } catch (const Exception& e) {
        FLastError = e.Message();
        if (Owner) Owner->RecountDuration(this);
        return false;
    }
    if (Owner) Owner->RecountDuration(this); // a merge has read its members again
    bool started = Encoder->Run(Encoder->GetTaskCount() > 1 ? TBatchRunKind::Several : TBatchRunKind::Single);
    if (!started) {
        std::string why = Encoder->LastErrorText();
        FLastError = "The conversion did not start" + (why.empty() ? std::string() : ": " + why);
    }
    return started;
}

bool TMediaParallelEncodeTask::Abort() {
    if (!Encoder) return false;
    Encoder->Abort();
    return true;
}

bool TMediaParallelEncodeTask::Pause() {
    if (!Encoder) return false;
    Encoder->Pause();
    return true;
}

bool TMediaParallelEncodeTask::Resume() {
    if (!Encoder) return false;
    Encoder->Resume();
    return true;
}

void TMediaParallelEncodeTask::EncoderProgress(TMediaBatchEncoder*, int32_t state, int32_t position,
                                               int32_t max, int32_t reserved) {
    if (Owner) Owner->RecountDuration(this);
    double duration = Task->GetDuration();
    if (state == bsProgress && max > 0)
        SetDoneTime(duration * position / max);
    else if (IsBatchEnd(state))
        SetDoneTime(duration);
    if (IsBatchEnd(state) && state != bsDone && Encoder) FLastError = Encoder->LastErrorText();
    static_cast<TMediaParallelEncodeTaskList*>(Owner)->TaskEvent(this, state, position, max, reserved);
}

TMediaParallelEncodeTaskList::TMediaParallelEncodeTaskList(TMediaTaskMgr* manager)
    : TMediaEncodeTaskList(manager) {
    if (manager) AddTasks(manager->Tasks());
}

TMediaParallelEncodeTaskList::~TMediaParallelEncodeTaskList() {
    AbortAllTasks();
    OnTaskEvent = {};
    FItems.clear(); // encoders join their runs here
    FRetired.clear();
    FHeap.BatchEnded();
}

void TMediaParallelEncodeTaskList::AddTasks(TMediaTaskList* list) {
    if (!list) return;
    for (TMediaTask* task : *list) {
        if (!task->Merged) Add(new TMediaParallelEncodeTask(this, task));
        AddTasks(task->GetChildList());
    }
}

bool TMediaParallelEncodeTaskList::StartNextTasks() {
    if (FScanning) { // an end reported during the scan asks for another scan
        FRescan = true;
        return true;
    }
    bool result = true;
    std::vector<TMediaParallelEncodeTask*> failed;
    if (FRunning == 0) FHeap.BatchStarting(); // once a batch
    FScanning = true;
    TDriveScan drives; // the mount table is read once for the whole scan
    do {
        FRescan = false;
        while (FNextIndex < GetCount() && Task(FNextIndex)->FRunState != tsPending)
            ++FNextIndex;
        for (int32_t i = FNextIndex; i < GetCount() && FRunning < Limit; ++i) {
            TMediaParallelEncodeTask* task = Task(i);
            if (task->FRunState != tsPending) continue;
            std::vector<std::string> roots = DriveRoots(task->Task, drives);
            bool busy = std::any_of(roots.begin(), roots.end(),
                                    [&](const std::string& r) { return FBusyDrives.IndexOf(r) >= 0; });
            if (busy) break; // strictly in list order
            if (TMediaTaskMediaSource* source = task->Task->GetSource())
                FHeap.TaskStarting(std::size_t(std::max(0, source->VideoWidth())) *
                                       std::size_t(std::max(0, source->VideoHeight())),
                                   FRunning);
            result = task->Start();
            if (!result) {
                task->FRunState = tsEnded;
                failed.push_back(task);
                continue;
            }
            task->FRunState = tsRunning;
            TDateTime now = Now();
            WriteLog("FileName: " + task->Task->OutputName + "  Conversion StartTime: " + DateToStr(now) +
                     " " + FormatDateTime("hh:nn:ss", now));
            ++FRunning;
            for (const std::string& r : roots)
                if (drives.IsOptical(r) && FBusyDrives.IndexOf(r) < 0) FBusyDrives.Add(r);
        }
        while (FNextIndex < GetCount() && Task(FNextIndex)->FRunState != tsPending)
            ++FNextIndex;
        // A start that failed is reported as an end, after the scan, so the owner's answer
        // (another StartNextTasks) cannot start a task twice.
        std::vector<TMediaParallelEncodeTask*> report;
        report.swap(failed);
        for (TMediaParallelEncodeTask* task : report) {
            task->SetDoneTime(task->Task->GetDuration());
            if (OnTaskEvent) OnTaskEvent(task, bsFailed, 0, 0, 0);
        }
    } while (FRescan);
    FScanning = false;
    return result;
}

int32_t TMediaParallelEncodeTaskList::TaskEvent(TMediaParallelEncodeTask* task, int32_t state,
                                                int32_t position, int32_t max, int32_t reserved) {
    if (!IsBatchEnd(state)) {
        if (task->FRunState != tsRunning) return 0;
        return OnTaskEvent ? OnTaskEvent(task, state, position, max, reserved) : 0;
    }
    if (task->FRunState != tsRunning) return 0; // an aborted list's late end
    task->FRunState = tsEnded;
    Release(task);
    FRetired.clear();       // none of them is in an event now: this end is another encoder's
    FHeap.TaskEnded(Limit); // before the owner starts the next tasks
    TMediaBatchEncoder* ended = task->Encoder.get();
    int32_t result = OnTaskEvent ? OnTaskEvent(task, state, position, max, reserved) : 0;
    // Unless the owner started the task again meanwhile, its encoder is done.
    if (task->FRunState == tsEnded && task->Encoder.get() == ended && ended)
        FRetired.push_back(std::move(task->Encoder));
    // The last run's codecs are gone by its end: a batch keeps nothing it took once it is done.
    if (Finished()) FHeap.BatchEnded();
    return result;
}

void TMediaParallelEncodeTaskList::PauseAllTasks() {
    for (const auto& t : FItems)
        t->Pause();
}

void TMediaParallelEncodeTaskList::ResumeAllTasks() {
    for (const auto& t : FItems)
        t->Resume();
}

void TMediaParallelEncodeTaskList::AbortAllTasks() {
    for (int32_t i = 0; i < GetCount(); ++i) {
        Task(i)->Abort();
        Task(i)->FRunState = tsPending;
    }
    FNextIndex = 0;
    FRunning = 0;
    FBusyDrives.Clear();
}

bool TMediaParallelEncodeTaskList::Finished() const {
    if (FRunning > 0) return false;
    for (int32_t i = 0; i < GetCount(); ++i)
        if (Task(i)->FRunState != tsEnded) return false;
    return true;
}

// The list holds only the encode tasks it made itself.
TMediaParallelEncodeTask* TMediaParallelEncodeTaskList::Task(int32_t index) const {
    return static_cast<TMediaParallelEncodeTask*>(GetItem(index));
}

// A run ended: its drives are free and it no longer counts.
void TMediaParallelEncodeTaskList::Release(TMediaParallelEncodeTask* task) {
    for (const std::string& r : TaskDriveRoots(task->Task)) {
        int32_t at = FBusyDrives.IndexOf(r);
        if (at >= 0) FBusyDrives.Delete(at);
    }
    --FRunning;
}

} // namespace engine
