#pragma once
// The conversion-task tree: root tasks in the manager's list, each with its multi-profile
// variants and time segments (clips); merge tasks join root tasks into one output. Everything
// here runs on the interface thread.
#include "engine/MediaEncoders.h"
#include "engine/MediaTaskEditParams.h"
#include "engine/MediaTaskParams.h"
#include "engine/MediaTaskSource.h"
#include "foundation/FSClasses.h"
#include "rtl/Events.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class TMediaTaskList;
class TMediaClipTaskList;
class TMediaTaskMgr;
class TMediaBaseTask;

enum TMediaTaskKind : uint8_t { tkBase = 0, tkClip = 1, tkMultiProfile = 2, tkMerge = 3 };
// Whether Assign also replaces the children (variants, and clips of base tasks) with clones.
enum TAssignChildren : uint8_t { acWithoutChildren, acWithChildren };

// Task IDs: one counter for the whole program; the first task gets 1, after 2147483647 comes 0.
int32_t NextTaskID();
int32_t TaskIDCounter();
void SetTaskIDCounter(int32_t value); // tests

// Language texts of the engine ("ClipTaskTitle"); the language manager installs its lookup.
using TLangTextFunc = std::string (*)(const std::string& name, const std::string& def);
void SetEngineLangTextFunc(TLangTextFunc func);

class TMediaTask : public TObject {
public:
    explicit TMediaTask(TMediaTaskList* owner);
    ~TMediaTask() override;

    // The virtual constructor: a new task of the same class on owner.
    virtual TMediaTask* NewInstance(TMediaTaskList* owner) const = 0;
    virtual TMediaTaskMediaSource* GetSource() = 0;
    virtual TMediaTaskEncodeParams* GetEncodeParams();
    virtual TMediaTaskEditParams* GetEditParams() = 0;
    virtual void Assign(TMediaTask* source, TAssignChildren children);
    // Builds the encoder chain; the caller owns the encoder.
    virtual std::unique_ptr<TMediaEncoder> CreateEncoder();
    virtual TMediaTaskList* GetChildList();

    // A new task of the same class on list (Owner when null), assigned with children; not
    // added to any list.
    TMediaTask* Clone(TMediaTaskList* list = nullptr);
    TMediaTask* CreateMultiProfileTask();
    void AddChild(TMediaTask* task);
    void RemoveChild(TMediaTask* task);
    // Tells the manager's listeners, then removes the task from its owner list (which frees it
    // when the list owns it).
    void Delete();

    double GetDuration();
    double GetStartTime();
    double GetSourceDuration();
    std::string GetOutputFileName() const;
    void GetOutputSize(int32_t& width, int32_t& height);
    // Width over height of the output as shown (a DVD title's 4:3 or 16:9); 0 without a size.
    double GetOutputDisplayAspect();
    int64_t EstimateOutputSize();

    TMediaTaskList* Owner() const { return FOwner; }
    void SetOwner(TMediaTaskList* owner) { FOwner = owner; }
    TMediaTaskMgr* Manager() const;
    // The lists below the task (variants, clips) take the manager the task now belongs to.
    virtual void AdoptManager(TMediaTaskMgr* manager);
    int32_t ID() const { return FID; }
    TMediaTaskKind Kind() const { return FKind; }
    TMediaTaskEncodeParams* EncodeParams() const { return FEncodeParams.get(); }
    TMediaTaskList* Children() const { return FChildren.get(); }

    int32_t Order = 0;
    std::string Name;
    std::string OutputName;
    bool Merged = false;
    int32_t ProfileID = 0;
    std::string Format;

protected:
    void ChildNotify(TMediaTask* task, TListNotification action);
    TMediaTaskList* FOwner;
    int32_t FID;
    TMediaTaskKind FKind = tkBase;
    std::unique_ptr<TMediaTaskEncodeParams> FEncodeParams;
    std::unique_ptr<TMediaTaskList> FChildren;
    std::unique_ptr<TMediaTaskList> FChildList; // GetChildList's, not owning

private:
    friend class TMediaTaskList;
    bool FDeleteNotified = false;
};

class TMediaBaseTask : public TMediaTask {
public:
    // The source (may be null) becomes the task's; OutputName is its file-name part.
    TMediaBaseTask(TMediaTaskList* owner, TMediaTaskMediaSource* source = nullptr,
                   const std::string& name = {});
    ~TMediaBaseTask() override;
    TMediaTask* NewInstance(TMediaTaskList* owner) const override { return new TMediaBaseTask(owner); }
    TMediaTaskMediaSource* GetSource() override { return FSource.get(); }
    TMediaTaskEditParams* GetEditParams() override { return FEditParams.get(); }
    void Assign(TMediaTask* source, TAssignChildren children) override;
    TMediaTaskList* GetChildList() override;

    virtual bool AddVideoSegment(TVideoSlideDecoderEx* decoder, double offset);
    virtual bool AddAudioSegment(TAudioSlideDecoderEx* decoder, double offset);
    virtual uint32_t CreateVideoProcessor(TVideoSlideDecoderEx* decoder, int32_t mode);
    virtual uint32_t CreateAudioProcessor(TAudioSlideDecoderEx* decoder, int32_t mode);

    int32_t NextClipNumber();
    TMediaTask* AddClip();
    void RemoveClip(TMediaTask* clip);
    TMediaClipTaskList* Clips() const { return FClips.get(); }
    int32_t ClipCounter = 0;
    void AdoptManager(TMediaTaskMgr* manager) override;
    // Replaces the source (owned; null for none).
    void SetSource(TMediaTaskMediaSource* source);

protected:
    void ClipNotify(TMediaTask* task, TListNotification action);
    std::unique_ptr<TMediaTaskMediaSource> FSource;
    std::unique_ptr<TMediaTaskEditParams> FEditParams;
    TVideoMediaProcessor* FVideoProcessor = nullptr; // cached for the segment decoder
    TAudioMediaProcessor* FAudioProcessor = nullptr;
    std::unique_ptr<TMediaClipTaskList> FClips;
    TDVDDecoder* FDVDDecoder = nullptr; // weak, shared by the DVD source's decoders

private:
    // Segment decoders name the task by a token, never by its address: a task deleted while a
    // joined decoder lives is then not found, and its segments keep only their own stages.
    void* SegmentToken();
    void ForgetSegments();
    uintptr_t FSegmentToken = 0;
};

class TMediaClipTask : public TMediaBaseTask {
public:
    // A clip of parent: a copy of the parent's source, the next clip number, added to list.
    TMediaClipTask(TMediaBaseTask* parent, const std::string& name, TMediaClipTaskList* list);
    explicit TMediaClipTask(TMediaTaskList* owner);
    ~TMediaClipTask() override;
    TMediaTask* NewInstance(TMediaTaskList* owner) const override { return new TMediaClipTask(owner); }
    TMediaTaskEditParams* GetEditParams() override;
    void Assign(TMediaTask* source, TAssignChildren children) override;

    TMediaBaseTask* Parent = nullptr;
    int32_t ClipNumber = 0;
};

class TMediaMultiProfileTask : public TMediaTask {
public:
    TMediaMultiProfileTask(TMediaTask* parent, const std::string& name, TMediaTaskList* owner);
    explicit TMediaMultiProfileTask(TMediaTaskList* owner);
    ~TMediaMultiProfileTask() override;
    TMediaTask* NewInstance(TMediaTaskList* owner) const override {
        return new TMediaMultiProfileTask(owner);
    }
    TMediaTaskMediaSource* GetSource() override;
    TMediaTaskEditParams* GetEditParams() override;

    TMediaTask* Parent = nullptr;
};

class TMediaMergeTask : public TMediaTask {
public:
    explicit TMediaMergeTask(TMediaTaskList* owner, const std::string& name = {});
    ~TMediaMergeTask() override;
    TMediaTask* NewInstance(TMediaTaskList* owner) const override { return new TMediaMergeTask(owner); }
    TMediaTaskMediaSource* GetSource() override;
    TMediaTaskEditParams* GetEditParams() override { return nullptr; }
    void Assign(TMediaTask* source, TAssignChildren children) override;
    std::unique_ptr<TMediaEncoder> CreateEncoder() override;
    void AdoptManager(TMediaTaskMgr* manager) override;
    TMediaTaskMergeSource* MergeSource() const { return FSource.get(); }

private:
    std::unique_ptr<TMediaTaskMergeSource> FSource;
};

// ---- lists ---------------------------------------------------------------------------------------

using TMediaTaskListHook = TEvent<void(TMediaTask* task, TListNotification action)>;

class TMediaTaskListEnumerator {
public:
    explicit TMediaTaskListEnumerator(const TMediaTaskList* list) : FList(list) {}
    bool MoveNext();
    TMediaTask* GetCurrent() const;

private:
    const TMediaTaskList* FList;
    int32_t FIndex = -1;
};

enum TTaskListOwnership : uint8_t { tloNotOwning, tloOwning };
enum TTaskListAssignMode : int32_t { lamAdd = 0, lamReplace = 1, lamClone = 2 };

class TMediaTaskList : public TObject {
public:
    TMediaTaskList(TMediaTaskMgr* owner, TTaskListOwnership owns);
    ~TMediaTaskList() override;

    int32_t Add(TMediaTask* task);
    // The former index, -1 when absent; an owning list frees the task.
    int32_t Remove(TMediaTask* task);
    // Takes the task out without freeing it.
    TMediaTask* Extract(TMediaTask* task);
    void Clear();
    int32_t GetCount() const { return FItems.Count(); }
    TMediaTask* GetItem(int32_t index) const { return static_cast<TMediaTask*>(FItems.GetItem(index)); }
    TMediaTask* operator[](int32_t index) const { return GetItem(index); }
    // Null for an empty list.
    TMediaTask* GetLast() const;
    int32_t IndexOf(const TMediaTask* task) const { return FItems.IndexOf(task); }
    void Move(int32_t from, int32_t to) { FItems.Move(from, to); }
    TMediaTask* FindByID(int32_t id) const;
    TMediaTaskListEnumerator GetEnumerator() const { return TMediaTaskListEnumerator(this); }
    void SortByOrder();
    void Assign(const TMediaTaskList* source, int32_t mode);
    int32_t CountNameUses(const TMediaTask* task, const std::string& name) const;
    void MakeUniqueName(const TMediaTask* task, const std::string& base, std::string& name,
                        const std::string& extension) const;

    TMediaTaskMgr* Owner() const { return FOwner; }
    // A list made before its task joined a manager takes it, and so do the tasks it holds.
    void SetManager(TMediaTaskMgr* owner);
    bool OwnsItems() const { return FItems.OwnsObjects(); }
    TMediaTaskListHook AddHook;

    // Range-for over the tasks.
    class iterator {
    public:
        iterator(const TMediaTaskList* l, int32_t i) : FList(l), FIndex(i) {}
        TMediaTask* operator*() const { return FList->GetItem(FIndex); }
        iterator& operator++() {
            ++FIndex;
            return *this;
        }
        bool operator!=(const iterator& o) const { return FIndex != o.FIndex; }

    private:
        const TMediaTaskList* FList;
        int32_t FIndex;
    };
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, GetCount()}; }

protected:
    void ItemsNotify(void* ptr, TListNotification action);
    TMediaTaskMgr* FOwner;
    TFSObjectList FItems;
};

class TMediaClipTaskListEnumerator;

class TMediaClipTaskList : public TMediaTaskList {
public:
    TMediaClipTaskList(TMediaTaskMgr* owner, TMediaBaseTask* parent)
        : TMediaTaskList(owner, tloOwning), FParent(parent) {}
    TMediaBaseTask* Parent() const { return FParent; }
    TMediaClipTask* GetClip(int32_t index) const;
    TMediaClipTaskListEnumerator GetEnumerator() const;

private:
    TMediaBaseTask* FParent;
};

class TMediaClipTaskListEnumerator {
public:
    explicit TMediaClipTaskListEnumerator(const TMediaClipTaskList* list) : FList(list) {}
    bool MoveNext();
    TMediaClipTask* GetCurrent() const;

private:
    const TMediaClipTaskList* FList;
    int32_t FIndex = -1;
};

inline TMediaClipTaskListEnumerator TMediaClipTaskList::GetEnumerator() const {
    return TMediaClipTaskListEnumerator(this);
}

// ---- manager -------------------------------------------------------------------------------------

using TMediaTaskDeleteEvent = TEvent<void(TMediaTask* task)>;

class TMediaTaskMgr : public TObject {
public:
    TMediaTaskMgr();
    ~TMediaTaskMgr() override;

    void AddListener(const TMediaTaskDeleteEvent& method);
    void RemoveListener(const TMediaTaskDeleteEvent& method);
    void NotifyDelete(TMediaTask* task);

    TMediaTaskList* Tasks() const { return FTasks.get(); }
    TCustomProfileSettings* Settings() const { return FSettings.get(); }
    TFSEventList* Listeners() const { return FListeners.get(); }
    std::string OutputFolder;

private:
    std::unique_ptr<TFSEventList> FListeners;
    std::unique_ptr<TCustomProfileSettings> FSettings;
    std::unique_ptr<TMediaTaskList> FTasks;
};

} // namespace engine
