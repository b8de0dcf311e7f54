// One task's picture effects or watermark given to every task of the list.
#include <set>

#include "controls/QZMsgBox.h"
#include "engine/MediaTaskPro.h"
#include "foundation/LangMgr.h"
#include "workspace/mainwin/MainForm.h"

using namespace engine;

namespace {
// Every task of the tree, a task before its variants, each set of edit values once (variants and
// clips may share their parent's).
template <typename F> void ForEachEditTarget(TMediaTaskList* Roots, TMediaTask* Source, F&& Apply) {
    std::set<TMediaTaskEditParams*> done;
    if (TMediaTaskEditParams* own = Source->GetEditParams()) done.insert(own);
    auto visit = [&](auto&& self, TMediaTaskList* List, int Depth) -> void {
        if (!List || Depth > 8) return;
        for (TMediaTask* t : *List) {
            TMediaTaskEditParams* e = t->GetEditParams();
            if (e && done.insert(e).second) Apply(t, e);
            self(self, t->Children(), Depth + 1);
        }
    };
    visit(visit, Roots, 0);
}

void CopyEffects(const TMediaTaskEditParams* From, TMediaTaskEditParams* To) {
    To->Brightness = From->Brightness;
    To->Contrast = From->Contrast;
    To->Saturation = From->Saturation;
    To->ExFilter = From->ExFilter;
    To->Deinterlace = From->Deinterlace;
}

// The place and size are fractions of the output and go across as they are, with the shape they
// were set on: a target shown in another shape draws the box as wide as it was seen (a round
// logo stays round) instead of stretching pixels scaled by the two sizes.
void CopyWatermark(TMediaTask* Source, TMediaTaskEditParams* From, TMediaTaskEditParams* To) {
    To->SetWatermarkEnabled(From->WatermarkEnabled());
    To->WatermarkKind = From->WatermarkKind;
    To->WatermarkText = From->WatermarkText;
    To->WatermarkFile = From->WatermarkFile;
    To->SetWatermarkFont(From->WatermarkFont());
    To->WatermarkTransparency = From->WatermarkTransparency;
    To->SetWatermarkImage(From->GetWatermarkImage());
    To->WatermarkPos = From->WatermarkPos;
    To->WatermarkSize = From->WatermarkSize;
    // A place set before shapes were remembered was seen on the source as it is now.
    To->WatermarkShape = From->WatermarkShape > 0 ? From->WatermarkShape
                                                  : static_cast<float>(Source->GetOutputDisplayAspect());
}

bool AskApplyToAll(const char* Id) {
    return ShowMsgBox(GetLangString("Info_Title"), GetLangString(Id), 3) == mrYes;
}
} // namespace

void TMainForm::mniEffectApplytoAllClick(TObject*) {
    TMediaTask* task = GetSelectedTask();
    if (task && AskApplyToAll("INF_ApplyToAllEffectHint")) ApplyEffectsToAll(task);
}

void TMainForm::mniWatermarkApplyToAllClick(TObject*) {
    TMediaTask* task = GetSelectedTask();
    if (task && AskApplyToAll("INF_ApplyToAllWatermarkHint")) ApplyWatermarkToAll(task);
}

void TMainForm::ApplyEffectsToAll(TMediaTask* Source) {
    TMediaTaskEditParams* from = Source ? Source->GetEditParams() : nullptr;
    if (!from || !FTaskMgr) return;
    ForEachEditTarget(FTaskMgr->Tasks(), Source,
                      [&](TMediaTask*, TMediaTaskEditParams* To) { CopyEffects(from, To); });
}

void TMainForm::ApplyWatermarkToAll(TMediaTask* Source) {
    TMediaTaskEditParams* from = Source ? Source->GetEditParams() : nullptr;
    if (!from || !FTaskMgr) return;
    ForEachEditTarget(FTaskMgr->Tasks(), Source,
                      [&](TMediaTask*, TMediaTaskEditParams* To) { CopyWatermark(Source, from, To); });
}
