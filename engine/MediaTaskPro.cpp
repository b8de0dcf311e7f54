#include "engine/MediaTaskPro.h"

#include "engine/MediaTables.h"
#include "foundation/WideFileUtils.h"
#include "rtl/OutputFiles.h"
#include "rtl/SysUtils.h"

#include <climits>

namespace engine {

namespace {
int32_t GTaskIDCounter = 0;
TLangTextFunc GLangText = nullptr;

std::string LangText(const char* name, const char* def) {
    return GLangText ? GLangText(name, def) : std::string(def);
}
} // namespace

int32_t NextTaskID() {
    GTaskIDCounter = GTaskIDCounter == INT32_MAX ? 0 : GTaskIDCounter + 1;
    return GTaskIDCounter;
}
int32_t TaskIDCounter() {
    return GTaskIDCounter;
}
void SetTaskIDCounter(int32_t value) {
    GTaskIDCounter = value;
}
void SetEngineLangTextFunc(TLangTextFunc func) {
    GLangText = func;
}

// ---- TMediaTask ----------------------------------------------------------------------------------

TMediaTask::TMediaTask(TMediaTaskList* owner) : FOwner(owner), FID(NextTaskID()) {
    FEncodeParams = std::make_unique<TMediaTaskEncodeParams>(this);
    FChildren = std::make_unique<TMediaTaskList>(owner ? owner->Owner() : nullptr, tloOwning);
    FChildren->AddHook = MakeEvent<&TMediaTask::ChildNotify>(this);
}

TMediaTask::~TMediaTask() {
    FChildList.reset();
    FChildren.reset();
}

void TMediaTask::ChildNotify(TMediaTask* task, TListNotification action) {
    if (action != lnAdded) return;
    if (auto* variant = dynamic_cast<TMediaMultiProfileTask*>(task)) variant->Parent = this;
}

TMediaTaskMgr* TMediaTask::Manager() const {
    return FOwner ? FOwner->Owner() : nullptr;
}

void TMediaTask::AdoptManager(TMediaTaskMgr* manager) {
    FChildren->SetManager(manager);
    if (FChildList) FChildList->SetManager(manager);
}

TMediaTaskEncodeParams* TMediaTask::GetEncodeParams() {
    FEncodeParams->FillMissingCodecs();
    return FEncodeParams.get();
}

void TMediaTask::Assign(TMediaTask* source, TAssignChildren children) {
    if (!source || source == this) return;
    Order = source->Order;
    Name = source->Name;
    OutputName = source->OutputName;
    Merged = source->Merged;
    ProfileID = source->ProfileID;
    Format = source->Format;
    FEncodeParams->Assign(source->FEncodeParams.get());
    if (children == acWithChildren) {
        FChildren->Clear();
        for (TMediaTask* child : *source->FChildren)
            FChildren->Add(child->Clone(FChildren.get()));
    }
}

TMediaTask* TMediaTask::Clone(TMediaTaskList* list) {
    TMediaTask* task = NewInstance(list ? list : FOwner);
    task->Assign(this, acWithChildren);
    return task;
}

TMediaTask* TMediaTask::CreateMultiProfileTask() {
    auto* task = new TMediaMultiProfileTask(this, std::string(), FChildren.get());
    task->Assign(this, acWithoutChildren);
    return task;
}

void TMediaTask::AddChild(TMediaTask* task) {
    if (task) FChildren->Add(task);
}

void TMediaTask::RemoveChild(TMediaTask* task) {
    FChildren->Remove(task);
}

void TMediaTask::Delete() {
    if (TMediaTaskMgr* mgr = Manager()) mgr->NotifyDelete(this);
    FDeleteNotified = true;
    if (FOwner) FOwner->Remove(this);
}

TMediaTaskList* TMediaTask::GetChildList() {
    if (!FChildList) FChildList = std::make_unique<TMediaTaskList>(Manager(), tloNotOwning);
    FChildList->Clear();
    for (TMediaTask* child : *FChildren)
        FChildList->Add(child);
    return FChildList.get();
}

double TMediaTask::GetDuration() {
    TMediaTaskMediaSource* s = GetSource();
    return s ? s->GetDuration() : 0;
}

double TMediaTask::GetStartTime() {
    TMediaTaskMediaSource* s = GetSource();
    return s ? s->StartTime : 0;
}

double TMediaTask::GetSourceDuration() {
    TMediaTaskMediaSource* s = GetSource();
    return s ? s->TotalTime : 0;
}

std::string TMediaTask::GetOutputFileName() const {
    TMediaTaskMgr* mgr = Manager();
    if (!mgr || mgr->OutputFolder.empty()) return OutputName;
    // Whatever the stored name holds, the output lands in the folder the user chose.
    return WideIncludeTrailingBackslash(mgr->OutputFolder) + OutputLeafName(OutputName);
}

void TMediaTask::GetOutputSize(int32_t& width, int32_t& height) {
    const uint32_t* r = FEncodeParams->GetParams();
    width = static_cast<int32_t>(r[ewWidth]);
    height = static_cast<int32_t>(r[ewHeight]);
    if (width == 0 || height == 0) {
        TMediaTaskMediaSource* s = GetSource();
        width = s ? s->VideoWidth() : 0;
        height = s ? s->VideoHeight() : 0;
    }
}

double TMediaTask::GetOutputDisplayAspect() {
    int32_t w = 0, h = 0;
    GetOutputSize(w, h);
    if (w <= 0 || h <= 0) return 0;
    switch (FEncodeParams->GetParams()[ewAspect]) {
    case 2:
        return 4.0 / 3.0;
    case 3:
        return 16.0 / 9.0;
    default:
        return static_cast<double>(w) / h;
    }
}

int64_t TMediaTask::EstimateOutputSize() {
    std::array<uint32_t, EncodeRecordWords> copy{};
    const uint32_t* r = GetEncodeParams()->GetParams();
    std::copy(r, r + EncodeRecordWords, copy.begin());
    TMediaTaskMediaSource* s = GetSource();
    copy[ewNoVideo] = s && !s->HasVideo ? 0xFFFFFFFFu : 0;
    copy[ewNoAudio] = s && !s->HasAudio ? 0xFFFFFFFFu : 0;
    LoadConverter();
    return static_cast<int64_t>(QEGetEstimateDiskSpaceEx(copy.data(), GetDuration()));
}

// ---- TMediaBaseTask ------------------------------------------------------------------------------

TMediaBaseTask::TMediaBaseTask(TMediaTaskList* owner, TMediaTaskMediaSource* source, const std::string& name)
    : TMediaTask(owner) {
    FKind = tkBase;
    Name = name;
    FEditParams = std::make_unique<TMediaTaskEditParams>(this);
    FClips = std::make_unique<TMediaClipTaskList>(Manager(), this);
    FClips->AddHook = MakeEvent<&TMediaBaseTask::ClipNotify>(this);
    if (source) {
        SetSource(source);
        OutputName = WideExtractFileName(source->FileName);
    }
}

TMediaBaseTask::~TMediaBaseTask() {
    ForgetSegments();
    FDVDDecoder = nullptr;
    // Variants reach our source while they go, so they go first.
    FChildList.reset();
    FChildren.reset();
    FClips.reset();
    FSource.reset();
    FEditParams.reset();
}

void TMediaBaseTask::AdoptManager(TMediaTaskMgr* manager) {
    TMediaTask::AdoptManager(manager);
    if (FClips) FClips->SetManager(manager);
}

void TMediaBaseTask::SetSource(TMediaTaskMediaSource* source) {
    FSource.reset(source);
    if (source) source->Owner = this;
}

void TMediaBaseTask::ClipNotify(TMediaTask* task, TListNotification action) {
    if (action != lnAdded) return;
    if (auto* clip = dynamic_cast<TMediaClipTask*>(task)) clip->Parent = this;
}

void TMediaBaseTask::Assign(TMediaTask* source, TAssignChildren children) {
    if (!source || source == this) return;
    TMediaTask::Assign(source, children);
    auto* other = dynamic_cast<TMediaBaseTask*>(source);
    if (!other) return;
    ClipCounter = other->ClipCounter;
    if (other->FSource) {
        if (FSource) {
            FSource->Assign(other->FSource.get());
        } else {
            TMediaTaskMediaSource* copy = other->FSource->NewInstance();
            copy->Assign(other->FSource.get());
            SetSource(copy);
        }
    }
    FEditParams->Assign(other->FEditParams.get());
    if (children == acWithChildren) {
        FClips->Clear();
        for (TMediaTask* clip : *other->FClips)
            FClips->Add(clip->Clone(FClips.get()));
    }
}

TMediaTaskList* TMediaBaseTask::GetChildList() {
    TMediaTaskList* list = TMediaTask::GetChildList();
    for (TMediaTask* clip : *FClips)
        list->Add(clip);
    return list;
}

int32_t TMediaBaseTask::NextClipNumber() {
    ClipCounter = ClipCounter == INT32_MAX ? 0 : ClipCounter + 1;
    return ClipCounter;
}

TMediaTask* TMediaBaseTask::AddClip() {
    TMediaTask* last = FClips->GetLast();
    auto* clip = new TMediaClipTask(this, std::string(), FClips.get());
    clip->Assign(this, acWithoutChildren);
    clip->Name = LangText("ClipTaskTitle", "Segment") + " " + IntToStr(FClips->GetCount());
    TMediaTaskMediaSource* prev = last ? last->GetSource() : nullptr;
    if (prev && clip->GetSource()) {
        clip->GetSource()->StartTime = prev->GetEndTime();
        clip->GetSource()->EndTime = prev->TotalTime;
    }
    return clip;
}

void TMediaBaseTask::RemoveClip(TMediaTask* clip) {
    FClips->Remove(clip);
}

// ---- TMediaClipTask ------------------------------------------------------------------------------

TMediaClipTask::TMediaClipTask(TMediaTaskList* owner) : TMediaBaseTask(owner) {
    FKind = tkClip;
}

TMediaClipTask::TMediaClipTask(TMediaBaseTask* parent, const std::string& name, TMediaClipTaskList* list)
    : TMediaBaseTask(list, nullptr, name) {
    FKind = tkClip;
    Parent = parent;
    if (parent) {
        if (TMediaTaskMediaSource* s = parent->GetSource()) {
            TMediaTaskMediaSource* copy = s->NewInstance();
            copy->Assign(s);
            SetSource(copy);
        }
        ClipNumber = parent->NextClipNumber();
    }
    if (list) list->Add(this);
}

TMediaClipTask::~TMediaClipTask() {
    if (Parent && Parent->Clips()) Parent->Clips()->Extract(this);
}

TMediaTaskEditParams* TMediaClipTask::GetEditParams() {
    return Parent ? Parent->GetEditParams() : FEditParams.get();
}

void TMediaClipTask::Assign(TMediaTask* source, TAssignChildren children) {
    if (!source || source == this) return;
    TMediaBaseTask::Assign(source, children);
    if (auto* clip = dynamic_cast<TMediaClipTask*>(source)) ClipNumber = clip->ClipNumber;
}

// ---- TMediaMultiProfileTask ----------------------------------------------------------------------

TMediaMultiProfileTask::TMediaMultiProfileTask(TMediaTaskList* owner) : TMediaTask(owner) {
    FKind = tkMultiProfile;
}

TMediaMultiProfileTask::TMediaMultiProfileTask(TMediaTask* parent, const std::string& name,
                                               TMediaTaskList* owner)
    : TMediaTask(owner) {
    FKind = tkMultiProfile;
    Name = name;
    Parent = parent;
    if (parent) {
        FEncodeParams->Assign(parent->EncodeParams());
        parent->AddChild(this);
    }
}

TMediaMultiProfileTask::~TMediaMultiProfileTask() {
    FChildList.reset();
    FChildren.reset();
    if (!Parent) return;
    // The parent's source must not keep pointing at a variant that is gone.
    if (TMediaTaskMediaSource* s = Parent->GetSource(); s && s->Owner == this) s->Owner = Parent;
    if (Parent->Children()) Parent->Children()->Extract(this);
}

TMediaTaskMediaSource* TMediaMultiProfileTask::GetSource() {
    TMediaTaskMediaSource* s = Parent ? Parent->GetSource() : nullptr;
    if (s) s->Owner = this;
    return s;
}

TMediaTaskEditParams* TMediaMultiProfileTask::GetEditParams() {
    return Parent ? Parent->GetEditParams() : nullptr;
}

// ---- TMediaMergeTask -----------------------------------------------------------------------------

TMediaMergeTask::TMediaMergeTask(TMediaTaskList* owner, const std::string& name) : TMediaTask(owner) {
    FKind = tkMerge;
    Name = name;
    FSource = std::make_unique<TMediaTaskMergeSource>(this);
}

void TMediaMergeTask::AdoptManager(TMediaTaskMgr* manager) {
    TMediaTask::AdoptManager(manager);
    if (FSource) FSource->ListenTo(manager);
}

TMediaMergeTask::~TMediaMergeTask() {
    FChildList.reset();
    FChildren.reset();
    FSource.reset();
}

TMediaTaskMediaSource* TMediaMergeTask::GetSource() {
    FSource->Refresh();
    return FSource.get();
}

void TMediaMergeTask::Assign(TMediaTask* source, TAssignChildren children) {
    if (!source || source == this) return;
    TMediaTask::Assign(source, children);
    if (auto* other = dynamic_cast<TMediaMergeTask*>(source)) FSource->Assign(other->FSource.get());
}

} // namespace engine
