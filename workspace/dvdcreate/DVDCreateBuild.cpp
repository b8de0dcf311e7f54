// The start of the DVD creation window: folder and space checks, DVD-compliant settings and
// names for the titles, the conversion list with its stage rows, the parallel conversion and
// the build of the DVD structure with its progress.
#include "workspace/dvdcreate/DVDCreateForm.h"

#include <memory>

#include "controls/FSButton.h"
#include "controls/FSButtonEdit.h"
#include "controls/FSComCtrls.h"
#include "controls/FSListView.h"
#include "controls/FSPanel.h"
#include "controls/FSRadioButton.h"
#include "controls/QZMsgBox.h"
#include "dvd/DVDBuilder.h"
#include "dvd/DVDMenuPageMgr.h"
#include "engine/MediaParallelEncode.h"
#include "engine/MediaTaskParams.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTaskSource.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "rtl/DateUtils.h"
#include "rtl/MathUtils.h"
#include "rtl/SysUtils.h"
#include "rtl/TestPause.h"
#include "vcl/Application.h"
#include "win/WinApi.h"
#include "workspace/options/OptionsForm.h"
#include "workspace/services/PrjUtils.h"

using engine::TMediaTask;

namespace {

std::string Lang(const char* Id) {
    return GetLangString(Id);
}

// What the user calls a title: its task's name (a file's name without its folder), else its
// source file's; the work file's name ("Slide0.mpg") means nothing to them.
std::string TitleCaption(const TMediaTask* Task) {
    if (!Task->Name.empty()) return WideExtractFileName(Task->Name);
    const engine::TMediaTaskMediaSource* src = const_cast<TMediaTask*>(Task)->GetSource();
    return src ? WideExtractFileName(src->FileName) : Task->OutputName;
}

bool SameDrive(const std::string& A, const std::string& B) {
    if (A.empty() || B.empty()) return false;
    return engine::MountRootOf(A) == engine::MountRootOf(B);
}
} // namespace

// ---- the start -----------------------------------------------------------------------------------

void TDVDCreateForm::StartOutput() {
    const int target = GetOutputTarget();
    const std::string output = target == otISOImage    ? FISOFilePath
                               : target == otDVDFolder ? FDVDFolderPath
                                                       : std::string();
    if (!WideDirectoryExists(FTempFolder) && !WideForceDirectories(FTempFolder)) {
        ShowMsgBox(Lang("Info_Title"), Lang("INF_CreateFolder_Error"), 7);
        ShowReducedOptions();
        return;
    }
    if (!output.empty() && WideIncludeTrailingBackslash(output).find(
                               WideIncludeTrailingBackslash(FTempFolder)) != std::string::npos) {
        ShowMsgBox(Lang("Info_Title"), Lang("INF_SameDir"), 7);
        return;
    }
    // The room is known before anything is made: a refused start leaves no folder behind.
    const double need = EstimateSizeMB();
    const int space =
        DVDCheckSpace(target, need, GetDiskFreeMB(FTempFolder), output.empty() ? -1 : GetDiskFreeMB(output),
                      SameDrive(FTempFolder, output));
    if (space == 1) {
        ShowMsgBox(Lang("Info_Title"), Lang("INF_TempDirInsufficientSpace"), 64);
        ShowReducedOptions();
        return;
    }
    if (space == 2) {
        ShowMsgBox(Lang("Info_Title"), Lang("INF_OutputDirInsufficientSpace"), 64);
        if (target == otISOImage)
            beISOFilePath->SetFocus();
        else
            beDVDFolderPath->SetFocus();
        return;
    }
    if (target == otISOImage && WideFileExists(FISOFilePath)) {
        const std::string question =
            Format(Lang("INF_Replace_File"), {TVarRec(WideExtractFileName(FISOFilePath))});
        if (ShowMsgBoxText(question, 3) != mrYes) return;
        if (!WideDeleteFile(FISOFilePath)) {
            // The image would be written over a file another program holds: stop here.
            ShowMsgBox(Lang("Info_Title"), Lang("INF_ISOIsUsed"), 64);
            return;
        }
    }
    // The image is written into its folder: one that is missing is made now, not found
    // missing after the whole conversion.
    const std::string imageFolder = target == otISOImage ? WideExtractFileDir(FISOFilePath) : std::string();
    if (!imageFolder.empty() && !WideDirectoryExists(imageFolder) && !WideForceDirectories(imageFolder)) {
        ShowMsgBox(Lang("Info_Title"), Lang("INF_CreateFolder_Error"), 64);
        beISOFilePath->SetFocus();
        return;
    }
    if (target == otDVDFolder && !WideDirectoryExists(FDVDFolderPath)) {
        bool made = false;
        try {
            made = WideForceDirectories(FDVDFolderPath);
        } catch (const Exception&) {
            made = WideDirectoryExists(FDVDFolderPath);
        }
        if (!made) {
            ShowMsgBox(Lang("Info_Title"), Lang("INF_CreateFolder_Error"), 64);
            beDVDFolderPath->SetFocus();
            return;
        }
    }
    // The titles and images of this run go into a folder of its own inside the chosen one; it
    // goes whole with the window, or at the next start if the program is killed first.
    FRun = TOwnWorkFolder(FTempFolder);
    if (!FRun.Valid()) {
        ShowMsgBox(Lang("Info_Title"), Lang("INF_CreateFolder_Error"), 7);
        ShowReducedOptions();
        return;
    }
    FDoneCount = 0;
    FFailReason.clear();
    SetDVDEncodeParams();
    FillEncodeList();
    StartEncode();
    GotoStep(true);
}

namespace {
// The browse button of the temporary folder: a folder picker writing into the edit.
struct TTempFolderChoice {
    TOptionsForm* Options;
    void Click(TObject*) {
        std::string folder = Options->beTempFolder->GetText();
        if (SelectDirectory(GetLangStringDef("INF_Select_Folder", "Select a folder"), "", folder, 1 | 2 | 8,
                            Options))
            Options->beTempFolder->SetText(folder);
    }
};
} // namespace

void TDVDCreateForm::CompactOptionsForm(TOptionsForm* Options) {
    for (TControl* c : std::initializer_list<TControl*>{Options->grpUpdate, Options->btnDefault,
                                                        Options->grpCPUCore, Options->grpLanguage})
        c->SetVisible(false);
    Options->SetHeight(182);
    Options->grpTempBurnFolder->SetTop(Options->grpLanguage->Top());
    // The options window keeps this group hidden and read-only; here it is the only choice left,
    // so it is shown and can be changed.
    Options->grpTempBurnFolder->SetVisible(true);
    Options->beTempFolder->SetReadOnly(false);
    Options->btnOK->SetTop(Options->Height() - 63);
    Options->btnCancel->SetTop(Options->Height() - 63);
}

// The options window reduced to the temporary folder: a confirmed folder becomes the work folder.
bool TDVDCreateForm::ShowReducedOptions() {
    std::unique_ptr<TOptionsForm> options(CreateForm<TOptionsForm>(this));
    CompactOptionsForm(options.get());
    TTempFolderChoice choice{options.get()};
    options->beTempFolder->OnButtonClick = MakeEvent<&TTempFolderChoice::Click>(&choice);
    if (options->ShowModal() != mrOk) return false;
    FTempFolder = GetTempFolder();
    return true;
}

// ---- titles --------------------------------------------------------------------------------------

void TDVDCreateForm::SetDVDEncodeParams() {
    const TDVDEncodeRecord record = MakeDVDEncodeRecord(
        rdbTVNTSC->Checked() ? TTVSystem::NTSC : TTVSystem::PAL,
        rdbratio43->Checked() ? TDVDAspect::Aspect4x3 : TDVDAspect::Aspect16x9, GetQuality());
    if (!FTaskMgr) return;
    FTaskMgr->OutputFolder = FRun.Path();
    int counter = 0;
    for (TMediaTask* t : *FTaskMgr->Tasks())
        SetTaskOutputNames(t, record, counter);
}

void TDVDCreateForm::SetTaskOutputNames(TMediaTask* Task, const TDVDEncodeRecord& Record, int& Counter) {
    if (!Task->Merged) {
        Task->Format = ".mpg";
        Task->OutputName = DVDTitleName(Counter++);
        if (engine::TMediaTaskEncodeParams* params = Task->GetEncodeParams())
            ApplyDVDEncodeRecord(Record, params->GetParams());
    }
    if (engine::TMediaTaskList* children = Task->GetChildList()) {
        for (TMediaTask* c : *children)
            SetTaskOutputNames(c, Record, Counter);
    }
}

void TDVDCreateForm::AddTitleRow(TMediaTask* Task) {
    TFSListItem* row = lvEncodeList->Items()->Add();
    row->SetCaption(TitleCaption(Task));
    const double seconds = Task->GetDuration();
    row->SubItems()->Add(SecondsToTimeStr(seconds > 0 ? static_cast<uint32_t>(Round(seconds)) : 0));
    row->SubItems()->Add(Lang("INF_TaskReadyConverter"));
    row->SetImageIndex(riReady);
    row->SetData(reinterpret_cast<intptr_t>(Task));
}

void TDVDCreateForm::FillEncodeList() {
    lvEncodeList->Items()->BeginUpdate();
    lvEncodeList->Items()->Clear();
    FBuildRow = FBurnRow = FISORow = -1;
    if (FTaskMgr) {
        for (TMediaTask* t : *FTaskMgr->Tasks()) {
            if (!t->Merged) AddTitleRow(t);
            if (engine::TMediaTaskList* children = t->GetChildList()) {
                for (TMediaTask* c : *children)
                    if (!c->Merged) AddTitleRow(c);
            }
        }
    }
    auto addStage = [&](TDVDStageRow kind, int& index) {
        index = lvEncodeList->Items()->Count();
        lvEncodeList->Items()->Add();
        PrepareStageRow(kind);
    };
    const int target = GetOutputTarget();
    if (target != otNone) addStage(TDVDStageRow::Build, FBuildRow);
    if (target == otDisc) addStage(TDVDStageRow::Burn, FBurnRow);
    if (target == otISOImage) addStage(TDVDStageRow::ISO, FISORow);
    lvEncodeList->Items()->EndUpdate();
}

TFSListItem* TDVDCreateForm::StageRow(TDVDStageRow Kind) const {
    const int index = Kind == TDVDStageRow::Build  ? FBuildRow
                      : Kind == TDVDStageRow::Burn ? FBurnRow
                                                   : FISORow;
    if (!lvEncodeList || index < 0 || index >= lvEncodeList->Items()->Count()) return nullptr;
    return lvEncodeList->Items()->GetItem(index);
}

TFSListItem* TDVDCreateForm::PrepareStageRow(TDVDStageRow Kind) {
    TFSListItem* row = StageRow(Kind);
    if (!row) return nullptr;
    switch (Kind) {
    case TDVDStageRow::Burn:
        row->SetCaption(Lang("INF_BurnDVD"));
        row->SetImageIndex(riBurnStage);
        break;
    case TDVDStageRow::ISO:
        row->SetCaption(Lang("INF_CreateISOFile"));
        row->SetImageIndex(riISOStage);
        break;
    case TDVDStageRow::Build:
        row->SetCaption(Lang("INF_CreateDVDFolder"));
        row->SetImageIndex(riBuildStage);
        break;
    }
    row->SubItems()->Clear();
    row->SubItems()->Add("-");
    row->SubItems()->Add(Lang("INF_TaskReadyConverter"));
    return row;
}

void TDVDCreateForm::SetStageState(TDVDStageRow Kind, const std::string& Text) {
    SetRowState(StageRow(Kind), Text);
}

TFSListItem* TDVDCreateForm::FindTitleRow(TMediaTask* Task) const {
    for (int i = 0; i < lvEncodeList->Items()->Count(); ++i) {
        TFSListItem* row = lvEncodeList->Items()->GetItem(i);
        if (row->Data() == reinterpret_cast<intptr_t>(Task)) return row;
    }
    return nullptr;
}

TFSListItem* TDVDCreateForm::FindTitleRowByFile(const std::string& File) const {
    for (int i = 0; i < lvEncodeList->Items()->Count(); ++i) {
        TFSListItem* row = lvEncodeList->Items()->GetItem(i);
        auto* task = reinterpret_cast<TMediaTask*>(row->Data());
        if (task && task->GetOutputFileName() == File) return row;
    }
    return nullptr;
}

// ---- conversion ----------------------------------------------------------------------------------

void TDVDCreateForm::StartEncode() {
    FEncodeList = std::make_unique<engine::TMediaParallelEncodeTaskList>(FTaskMgr);
    FEncodeList->Limit = GetCPUCores();
    FEncodeList->OnTaskEvent = MakeEvent<&TDVDCreateForm::DoEncodeTaskEvent>(this);
    FEncodeIdle = false;
    FEncodeList->StartNextTasks();
}

int32_t TDVDCreateForm::DoEncodeTaskEvent(engine::TMediaEncodeTask* Task, int32_t State, int32_t Position,
                                          int32_t Max, int32_t) {
    TFSListItem* row = Task ? FindTitleRow(Task->Task) : nullptr;
    if (!row) return 1;
    switch (State) {
    case 1: {
        SetRowState(row, Format("%d", {TVarRec(DVDPercent(Position, Max))}));
        int image = row->ImageIndex() + 1;
        if (image < riConvertingFirst || image > riConvertingLast) image = riConvertingFirst;
        row->SetImageIndex(image);
        break;
    }
    case 2:
        if (FPageMgr) FPageMgr->SetTaskOutput(Task->Task, Task->Task->GetOutputFileName());
        SetRowState(row, Lang("INF_TaskDoneConverter"));
        row->SetImageIndex(riDone);
        row->MakeVisible(false);
        if (FCancelling || !FFailReason.empty()) break;
        FEncodeList->StartNextTasks();
        ++FDoneCount;
        // The build runs its own message loop: it starts from the queue, not inside this event.
        if (FDoneCount == FEncodeList->GetCount()) PostMessage(Handle(), WM_DVDSTARTBUILD, 0, 0);
        break;
    default: {
        SetRowState(row, "Error");
        row->SetImageIndex(riError);
        if (FCancelling) break;
        auto* parallel = dynamic_cast<engine::TMediaParallelEncodeTask*>(Task);
        std::string why = parallel ? parallel->LastError() : std::string();
        if (why.empty()) why = Lang("INF_TaskErrorConverter");
        FailTitle(Task->Task, why);
        break;
    }
    }
    return 1;
}

// A DVD with a hole is worse than none: the other titles stop and the reason is shown.
void TDVDCreateForm::FailTitle(TMediaTask* Task, const std::string& Reason) {
    if (!FFailReason.empty()) return;
    FFailReason = (Task ? TitleCaption(Task) + ": " : std::string()) + Reason;
    WriteLogA("DVD title failed: " + FFailReason);
    if (FEncodeList) FEncodeList->AbortAllTasks();
    RemovePartialOutput();
    FEncodeIdle = true;
    PostMessage(Handle(), WM_DVDREPORTFAILURE, 0, 0);
}

void TDVDCreateForm::RemovePartialOutput() {
    FRun.Remove();
    // A DVD folder this run made that did not become whole goes too; one that was there is not ours.
    if (FBuildFolderMade && WideDirectoryExists(FBuildFolder) && GetOutputTarget() == otDVDFolder &&
        !FBuildDone)
        WideDeleteDirectory(FBuildFolder, 0, true);
    FBuildFolderNote.Drop();
}

// ---- build ---------------------------------------------------------------------------------------

void TDVDCreateForm::BuildDVD() {
    if (FCancelling || !FFailReason.empty()) return;
    const int target = GetOutputTarget();
    FBuildFolder =
        target == otDVDFolder ? MakeDVDBuildFolder(FDVDFolderPath, Now(), &FBuildFolderNote) : FRun.Path();
    FBuildDone = false;
    FBuildFolderMade = target == otDVDFolder && !FBuildFolder.empty();
    if (FBuildFolder.empty()) {
        FFailReason = Lang("INF_CreateFolder_Error");
        WriteLogA("DVD build failed: no folder of its own in " + FDVDFolderPath);
        SetStageState(TDVDStageRow::Build, "Error");
        RemovePartialOutput();
        FEncodeIdle = true;
        if (btnCancel) btnCancel->SetEnabled(true);
        ShowMsgBoxText(FFailReason, 0);
        return;
    }
    FBuildProgress = {};
    HRESULT result = -1;
    TComPtr<dvd::TDVDBuildEventSink> sink(new dvd::TDVDBuildEventSink);
    sink->OnProgress = MakeEvent<&TDVDCreateForm::BuildProgress>(this);
    sink->OnNotice = MakeEvent<&TDVDCreateForm::BuildNotice>(this);
    try {
        FBuilder = std::make_unique<dvd::TDVDBuilderMgr>(FPageMgr.get());
        FBuilder->SetTVStandard(rdbTVNTSC->Checked() ? 1 : 2);
        FBuilder->SetAspect(rdbratio43->Checked() ? 2 : 3);
        FBuilder->SetAudioValue1(2);
        FBuilder->SetAudioValue2(2);
        FBuilder->SetAudioSampleRate(48000);
        FBuilder->SetBuildEvent(sink.Get());
        FBuilder->SetBuildOption(true);
        FBuilder->HasMenu = FPageMgr && FPageMgr->HasMenu();
        FBuilding = true;
        result = FBuilder->Build(FBuildFolder);
    } catch (const Exception& e) {
        FFailReason = e.Message();
    }
    FBuilding = false;
    FBuilder.reset();
    if (FCancelling) {
        RemovePartialOutput();
        Close();
        return;
    }
    if (result >= 0) {
        FBuildDone = true;
        FBuildFolderNote.Drop(); // the user's DVD now
        SetStageState(TDVDStageRow::Build, Lang("INF_TaskDoneConverter"));
        if (target == otDVDFolder) {
            FRun.Remove();
            ShowOutputSuccess();
        } else {
            StartBurnOutput();
        }
        return;
    }
    // The library's own words say why; nothing half-built stays as if it were a DVD.
    if (FFailReason.empty()) FFailReason = dvd::DVDBuildLastError();
    if (FFailReason.empty()) FFailReason = Lang("INF_TaskErrorConverter");
    WriteLogA("DVD build failed: " + FFailReason);
    SetStageState(TDVDStageRow::Build, "Error");
    RemovePartialOutput();
    FEncodeIdle = true;
    if (btnCancel) btnCancel->SetEnabled(true);
    ShowMsgBoxText(FFailReason, 0);
}

// A title the encoder could not hold within the disc's rate: the user reads which one and why,
// and no DVD is made of it.
void TDVDCreateForm::BuildNotice(int32_t Code, int32_t Value) {
    if (Code != dvdbuild::DVDB_E_RATE || !FBuilder) return;
    const size_t number = static_cast<uint32_t>(Value) >> 16;
    if (number < 1 || number > FBuilder->TitlesAdded.size()) return;
    const std::string& file = FBuilder->TitlesAdded[number - 1];
    TFSListItem* row = FindTitleRowByFile(file);
    auto* task = row ? reinterpret_cast<TMediaTask*>(row->Data()) : nullptr;
    const std::string caption = task ? TitleCaption(task) : WideExtractFileName(file);
    const double mbit = (Value & 0xFFFF) / 100.0;
    FFailReason = Format(Lang("INF_DVDTitleOverRate"), {TVarRec(caption), TVarRec(mbit)});
    if (row) {
        SetRowState(row, "Error");
        row->SetImageIndex(riError);
    }
}

void TDVDCreateForm::BuildProgress(int32_t Stage, int32_t Position, int32_t Total, bool& Cancel) {
    TestPausePoint("dvd-build");
    if (btnCancel) btnCancel->SetEnabled(false);
    const int percent = FBuildProgress.Report(Stage, Position, Total);
    SetStageState(TDVDStageRow::Build, Format("%d", {TVarRec(percent)}));
    if (Application) Application->ProcessMessages();
    if (FCancelling) {
        Cancel = true;
        PostMessage(Handle(), WM_CLOSE, 0, 0);
    }
}
