#pragma once
// Encode tasks over the task tree and the scheduler that runs them through the batch library
// up to a limit of parallel runs, never two at once from one optical drive.
#include "engine/HeapTuning.h"
#include "engine/MediaBatchEncoder.h"
#include "engine/MediaTaskPro.h"
#include "rtl/StringList.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class TMediaEncodeTaskList;

class TMediaEncodeTask : public TObject {
public:
    TMediaEncodeTask(TMediaEncodeTaskList* owner, TMediaTask* task) : Owner(owner), Task(task) {}
    virtual bool Start() = 0;
    virtual bool Abort() = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;

    TMediaEncodeTaskList* Owner;
    TMediaTask* Task;

private:
    friend class TMediaEncodeTaskList;
    double FCountedDuration = 0; // what the owner's total holds for this task
};

class TMediaEncodeTaskListEnumerator {
public:
    explicit TMediaEncodeTaskListEnumerator(const TMediaEncodeTaskList* list) : FList(list) {}
    bool MoveNext();
    TMediaEncodeTask* GetCurrent() const;

private:
    const TMediaEncodeTaskList* FList;
    int32_t FIndex = -1;
};

class TMediaEncodeTaskList : public TObject {
public:
    explicit TMediaEncodeTaskList(TMediaTaskMgr* owner) : Owner(owner) {}
    int32_t GetCount() const { return static_cast<int32_t>(FItems.size()); }
    TMediaEncodeTask* GetItem(int32_t index) const { return FItems.at(static_cast<size_t>(index)).get(); }
    void Add(TMediaEncodeTask* task);
    TMediaEncodeTaskListEnumerator GetEnumerator() const { return TMediaEncodeTaskListEnumerator(this); }
    // Seconds of every task behind an encode task: a running total, counted when a task is added
    // and again whenever it starts or reports (a merge's members are read again when it starts).
    double GetTotalDuration() const { return FTotalDuration; }
    void RecountDuration(TMediaEncodeTask* task);

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    TMediaTaskMgr* Owner;

protected:
    std::vector<std::unique_ptr<TMediaEncodeTask>> FItems;

private:
    double FTotalDuration = 0;
};

// Where an encode task stands: a task is started once and never again while the list runs.
enum TEncodeTaskRunState { tsPending, tsRunning, tsEnded };

class TMediaParallelEncodeTaskList;

class TMediaParallelEncodeTask : public TMediaEncodeTask {
public:
    using TMediaEncodeTask::TMediaEncodeTask;
    bool Start() override;
    bool Abort() override;
    bool Pause() override;
    bool Resume() override;

    std::unique_ptr<TMediaBatchEncoder> Encoder;
    // Seconds of the task converted so far; the list keeps their sum as they change.
    double DoneTime() const { return FDoneTime; }
    TEncodeTaskRunState RunState() const { return FRunState; }
    // Why the task's last start or run failed, for whoever shows it; "" after a success.
    const std::string& LastError() const { return FLastError; }

private:
    friend class TMediaParallelEncodeTaskList; // moves the task through its run states
    TEncodeTaskRunState FRunState = tsPending;
    double FDoneTime = 0;
    std::string FLastError;
    void SetDoneTime(double seconds);
    void EncoderProgress(TMediaBatchEncoder* sender, int32_t state, int32_t position, int32_t max,
                         int32_t reserved);
    void AddRecords(TMediaBatchEncoder& encoder);
};

using TEncodeTaskEvent =
    TEvent<int32_t(TMediaEncodeTask* task, int32_t state, int32_t position, int32_t max, int32_t reserved)>;

class TMediaParallelEncodeTaskList : public TMediaEncodeTaskList {
public:
    explicit TMediaParallelEncodeTaskList(TMediaTaskMgr* manager);
    ~TMediaParallelEncodeTaskList() override;

    bool StartNextTasks();
    void PauseAllTasks();
    void ResumeAllTasks();
    void AbortAllTasks();
    // The sum of every task's DoneTime, kept as they change: the window asks many times a second.
    double GetDoneTime() const { return FDoneTime; }
    // Every task has ended and none runs.
    bool Finished() const;

    int32_t Limit = 1; // the most runs at once, set by the owner
    TEncodeTaskEvent OnTaskEvent;
    // The first task not started yet, the runs started and not ended, the optical drives read.
    int32_t NextIndex() const { return FNextIndex; }
    int32_t Running() const { return FRunning; }
    const TStringList& BusyDrives() const { return FBusyDrives; }

private:
    friend class TMediaParallelEncodeTask;
    TMediaParallelEncodeTask* Task(int32_t index) const;
    void Release(TMediaParallelEncodeTask* task);
    int32_t FNextIndex = 0;
    int32_t FRunning = 0;
    double FDoneTime = 0;
    TStringList FBusyDrives;
    // Encoders of ended runs, freed at the next end: an encoder is never freed inside its own
    // event, and a long batch does not keep one (with its window and thread) per task.
    std::vector<std::unique_ptr<TMediaBatchEncoder>> FRetired;
    TBatchHeap FHeap;
    int32_t TaskEvent(TMediaParallelEncodeTask* task, int32_t state, int32_t position, int32_t max,
                      int32_t reserved);
    void AddTasks(TMediaTaskList* list);
    bool FScanning = false, FRescan = false;
};

// Steps 1 and 2 of filling a record from a task: source, decoder parameters, range, edits.
// Raises Exception when a path does not fit its field.
void FillBatchTaskItem(TMediaTask* task, TBatchTaskItem& item);
// Step 3: output file, encode record with codecs completed, stream copy, crop mode.
void FillBatchEncParam(TMediaTask* task, TBatchTaskItem& item);

// The drives a task reads from: the mount points of its sources.
std::vector<std::string> TaskDriveRoots(TMediaTask* task);

// How drives are told apart (tests replace it): the root of a path and whether a root is an
// optical drive.
struct TDriveQuery {
    std::string (*RootOf)(const std::string& path) = nullptr;
    bool (*IsOptical)(const std::string& root) = nullptr;
};
void SetDriveQuery(const TDriveQuery& query); // empty members restore the system's
std::string MountRootOf(const std::string& path);
bool IsOpticalMount(const std::string& root);

} // namespace engine
