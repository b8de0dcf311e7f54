#include "workspace/tasks/TaskListItem.h"

#include "engine/MediaLibs.h"
#include "engine/MediaTaskPro.h"
#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"
#include "rtl/MathUtils.h"
#include "skin/CommonFuncs.h"
#include "workspace/services/PrjUtils.h"

using namespace engine;

VC_PUBLISH(TFSTreeListTaskItem) {}

TFSTreeListTaskItem::TFSTreeListTaskItem(TFSListItems* Owner) : TFSTreeListItem(Owner) {}

TFSTreeListTaskItem::~TFSTreeListTaskItem() {
    if (TFSListItems* owner = Owner())
        if (TFSCustomListView* view = owner->Owner()) view->Delete(this);
}

void TFSTreeListTaskItem::Assign(TPersistent* Source) {
    TFSTreeListItem::Assign(Source);
    if (auto* s = dynamic_cast<TFSTreeListTaskItem*>(Source)) {
        Task = s->Task;
        Kind = s->Kind;
        Marked = s->Marked;
    }
}

TFSTreeListTaskItem* AddTaskNode(TFSCustomTreeListView* List, TFSTreeListItem* Parent, int Index) {
    TFSTreeListItems* owner = Parent ? Parent->Items() : List->Items();
    auto* row = new TFSTreeListTaskItem(owner);
    owner->AddItem(row, Index);
    return row;
}

TFSTreeListTaskItem* AsTaskRow(TFSListItem* Row) {
    return dynamic_cast<TFSTreeListTaskItem*>(Row);
}

TFSTreeListItem* TreeRow(TFSListItem* Row) {
    return dynamic_cast<TFSTreeListItem*>(Row);
}

TFSTreeListItem* ParentOf(TFSListItem* Row) {
    TFSTreeListItem* r = TreeRow(Row);
    return r ? r->Parent() : nullptr;
}

std::vector<TFSTreeListItem*> AllRows(TFSCustomTreeListView* List) {
    std::vector<TFSTreeListItem*> rows;
    TFSTreeListItems* items = List->Items();
    int n = items->GetTotalCount();
    rows.reserve(n);
    for (int i = 0; i < n; ++i)
        rows.push_back(items->GetTotalItem(i));
    return rows;
}

static bool SourceHasVideo(TMediaTask* Task) {
    TMediaTaskMediaSource* s = Task->GetSource();
    return s && s->HasVideo;
}

int TaskRowIcon(TMediaTask* Task) {
    if (!Task) return -1;
    bool video = SourceHasVideo(Task);
    switch (Task->Kind()) {
    case tkBase: {
        TMediaTaskMediaSource* s = Task->GetSource();
        // A title's name may hold "Chapter" through its disc's title, and the other way round.
        if (auto* dvd = dynamic_cast<TMediaTaskDVDSource*>(s))
            return dvd->Chapter < 0 ? tiDVDTitle : tiDVDChapter;
        if (s && s->Kind == skDVD)
            return Task->Name.find("Title") != std::string::npos ? tiDVDTitle : tiDVDChapter;
        return video ? tiVideo : tiAudio;
    }
    case tkClip:
        return video ? tiClip : tiAudio;
    case tkMultiProfile:
        return video ? tiMultiProfile : tiAudio;
    case tkMerge:
        return tiMerge;
    }
    return video ? -1 : tiAudio;
}

TAddSourceKind GetSourceKind(const std::string& Name) {
    if (TMediaTaskDVDSource::IsIFOFile(Name)) return askIFO;
    if (TMediaTaskDVDSource::IsISOFile(Name)) return askISO;
    return askMedia;
}

std::string TaskLengthText(TMediaTask* Task) {
    double seconds = Task ? Task->GetDuration() : 0;
    return SecondsToTimeStr(static_cast<uint32_t>(std::max<int64_t>(0, Round(seconds))));
}

bool IsMpegVideoOutput(TMediaTask* Task) {
    TMediaTaskEncodeParams* p = Task ? Task->GetEncodeParams() : nullptr;
    if (!p) return false;
    std::string fourcc = FourCCToStr(p->GetParams()[ewVideoCodec]);
    return SameText(fourcc, "MP2V") || SameText(fourcc, "MP1V") || fourcc == "HMP2" || fourcc == "mpg1" ||
           fourcc == "MP2A";
}

std::string EstimateSizeText(TMediaTask* Task) {
    TMediaTaskMediaSource* s = Task ? Task->GetSource() : nullptr;
    if (!s || s->HasStreamFlag2()) return GetLangStringDef("INF_Unknown", "Unknown");
    int64_t size = Task->EstimateOutputSize();
    if (IsMpegVideoOutput(Task)) size *= 2;
    return FormatByteSize1(static_cast<uint64_t>(std::max<int64_t>(0, size)));
}

void FillTaskRowColumns(TFSTreeListTaskItem* Row) {
    TSubItems* sub = Row->SubItems();
    while (sub->Count() < 4)
        sub->Add("");
    TMediaTask* task = Row->Task;
    if (Row->Kind == ittMergeItem) {
        for (int i = 0; i < 4; ++i)
            sub->Put(i, "-");
        return;
    }
    sub->Put(tcLength - 1, task ? TaskLengthText(task) : "");
    sub->Put(tcSize - 1, task ? EstimateSizeText(task) : "");
    std::string out = task && Row->HasCheckBox() ? WideExtractFileName(task->OutputName) : "";
    sub->Put(tcOutput - 1, WideChangeFileExt(out, ""));
    sub->Put(tcProfile - 1, WideExtractFileExt(out));
}
