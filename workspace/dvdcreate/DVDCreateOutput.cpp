// Delivery of the built DVD: the checks of the disc in the chosen burner (another disc, an
// erase after confirmation), the burn and the ISO image on the burn thread, the success and
// failure reports and the shut-down countdown.
#include "workspace/dvdcreate/DVDCreateForm.h"

#include "controls/FSCheckBox.h"
#include "controls/FSComCtrls.h"
#include "controls/FSEdit.h"
#include "controls/FSListView.h"
#include "controls/QZMsgBox.h"
#include "dvd/ThreadedBurn.h"
#include "engine/QzBurner.h"
#include "foundation/LangMgr.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "rtl/DiskRoom.h"
#include "rtl/SysUtils.h"
#include "shell/DeviceNotices.h"
#include "vcl/Application.h"
#include "win/WinApi.h"
#include "workspace/batch/ShutDown.h"
#include "workspace/dvdcreate/ConfirmErase.h"
#include "workspace/services/PrjUtils.h"

namespace {
constexpr int MaxEraseTicks = 20;

std::string Number(int Value) {
    return Format("%d", {TVarRec(Value)});
}

std::string VolumeLabel(TFSEdit* Edit) {
    std::string label = Edit ? Edit->GetText() : std::string();
    if (label.empty()) label = "MyDVD";
    return label.substr(0, 15);
}
} // namespace

void TDVDCreateForm::StartBurnOutput() {
    FBurnTask.reset();
    switch (GetOutputTarget()) {
    case otISOImage: {
        auto task =
            std::make_unique<dvd::TBurnDirToImage>(FRun.Path(), FISOFilePath, VolumeLabel(edtDVDLabel));
        task->OnProgress = MakeEvent<&TDVDCreateForm::DoBurnImageProgress>(this);
        task->OnDone = MakeEvent<&TDVDCreateForm::DoBurnImageDone>(this);
        FBurnTask = std::move(task);
        dvd::QueueBurnTask(FBurnTask.get());
        break;
    }
    case otDisc: {
        if (!CheckDiscReady()) return;
        FEncodeIdle = true;
        if (!CheckDiscBlank()) return;
        if (!CheckDiscSpace()) return;
        FProgressAfterErase = FDiscErased;
        FWaitingForDisc = false;
        auto task = std::make_unique<dvd::TBurnDirToDisk>(FRun.Path(), FDrive, VolumeLabel(edtDVDLabel));
        task->OnProgress = MakeEvent<&TDVDCreateForm::DoBurnDiscProgress>(this);
        task->OnDone = MakeEvent<&TDVDCreateForm::DoBurnDiscDone>(this);
        FBurnTask = std::move(task);
        dvd::QueueBurnTask(FBurnTask.get());
        break;
    }
    default:
        break;
    }
}

// Both records of the disc; false when either cannot be read.
bool TDVDCreateForm::ReadDisc(uint8_t& HasData, uint8_t& Erasable, uint64_t* FreeBytes) {
    TQzBurnDiscInfo info{};
    TQzBurnDiscSpace space{};
    if (engine::QzBurnGetDiscInformation(FDrive.c_str(), info) != 0) return false;
    if (engine::QzBurnGetDiscSpace(FDrive.c_str(), space) != 0) return false;
    HasData = info.HasData;
    Erasable = info.Erasable;
    if (FreeBytes) *FreeBytes = space.Free > 0 ? static_cast<uint64_t>(space.Free) : 0;
    return true;
}

void TDVDCreateForm::EjectDrive() {
    engine::QzBurnEject(FDrive.c_str());
}

void TDVDCreateForm::PostArrivalIfDiscReady() {
    uint8_t data = 0, erasable = 0;
    if (ReadDisc(data, erasable, nullptr))
        PostMessage(Handle(), WM_DEVICECHANGE, shell::DBT_DEVICEARRIVAL, 0);
}

bool TDVDCreateForm::CheckDiscReady() {
    if (FDiscErased) return true;
    uint8_t data = 0, erasable = 0;
    if (!ReadDisc(data, erasable, nullptr)) {
        EjectDrive();
        FWaitingForDisc = true;
        ShowMsgBox(GetLangString("Info_Title"), GetLangString("INF_NoVTSDisc"), 7);
        return false;
    }
    if (data && !erasable) {
        EjectDrive();
        FWaitingForDisc = true;
        ShowMsgBox(GetLangString("Info_Title"), GetLangString("INF_DiscErro"), 7);
        return false;
    }
    return true;
}

bool TDVDCreateForm::CheckDiscBlank() {
    if (FDiscErased) return true;
    uint8_t data = 0, erasable = 0;
    if (!ReadDisc(data, erasable, nullptr)) return false;
    if (!(data && erasable)) return true;
    if (EraseWithoutAsking()) {
        FCloseAllowed = false;
        StartEraseDisc();
        return false;
    }
    std::unique_ptr<TConfirmEraseForm> confirm(CreateForm<TConfirmEraseForm>(this));
    if (confirm->ShowModal() == mrOk) {
        FCloseAllowed = false;
        StartEraseDisc();
    } else {
        EjectDrive();
        FWaitingForDisc = false;
        const int answer = ShowMsgBox(GetLangString("Info_Title"), GetLangString("INF_InsertAnotherDisc"), 1);
        FWaitingForDisc = answer == mrOk;
        if (FWaitingForDisc)
            PostArrivalIfDiscReady();
        else
            FCloseAllowed = true;
    }
    return false;
}

bool TDVDCreateForm::CheckDiscSpace() {
    uint8_t data = 0, erasable = 0;
    uint64_t freeBytes = 0;
    if (!ReadDisc(data, erasable, &freeBytes)) return true;
    const double freeMB = static_cast<double>(freeBytes / 1024 / 1024);
    if (freeMB >= EstimateSizeMB()) return true;
    EjectDrive();
    FWaitingForDisc = true;
    const int answer =
        ShowMessageBoxW(Handle(), GetLangString("INF_NoEnoughDiscSpace"), GetLangString("Info_Title"),
                        36); // Yes and No, question icon
    FWaitingForDisc = answer == 6;
    if (FWaitingForDisc)
        PostArrivalIfDiscReady();
    else
        FCloseAllowed = true;
    return false;
}

void TDVDCreateForm::StartEraseDisc() {
    if (!FEraseTask) FEraseTask = std::make_unique<dvd::TBurnEraseDisc>(FDrive);
    FEraseTask->OnProgress = MakeEvent<&TDVDCreateForm::DoEraseProgress>(this);
    FEraseTask->OnDone = MakeEvent<&TDVDCreateForm::DoEraseDone>(this);
    dvd::QueueBurnTask(FEraseTask.get());
    if (Application) Application->ProcessMessages();
    SetTimer(Handle(), EraseTimerId, EraseTimerPeriod, nullptr);
}

// The erase reports nothing on its way: the row counts to 20 in steps of the timer.
void TDVDCreateForm::EraseTimerTick() {
    TFSListItem* row = PrepareStageRow(TDVDStageRow::Burn);
    if (row) row->SetCaption(GetLangString("INF_EraseDisc"));
    if (FEraseTicks < MaxEraseTicks) ++FEraseTicks;
    SetRowState(row, Number(FEraseTicks));
    if (Application) Application->ProcessMessages();
}

void TDVDCreateForm::DoEraseProgress(dvd::TBurnTask*, int32_t Position, int32_t Max) {
    TFSListItem* row = PrepareStageRow(TDVDStageRow::Burn);
    const int v = DVDEraseTicks(Position, Max);
    WriteLogA(Number(v));
    SetRowState(row, Number(v));
}

void TDVDCreateForm::DoEraseDone(dvd::TBurnTask*, int32_t ResultCode) {
    KillTimer(Handle(), EraseTimerId);
    FEraseTicks = 0;
    if (ResultCode != 0) {
        // The disc was not erased: the window says so and may be closed again.
        WriteLogA(Format("Erase finish(Code=%d)", {TVarRec(DVDBurnLogCode(ResultCode))}));
        SetRowState(StageRow(TDVDStageRow::Burn), GetLangString("INF_TaskErrorConverter"));
        FCloseAllowed = true;
        ShowMsgBox(GetLangString("Info_Title"), GetLangString("INF_BurnDVDfaild"), 64);
        return;
    }
    if (TFSListItem* row = StageRow(TDVDStageRow::Burn)) {
        row->SetCaption(GetLangString("INF_BurnDVD"));
        SetRowState(row, "20");
    }
    FDiscErased = true;
    StartBurnOutput();
}

void TDVDCreateForm::DoBurnDiscProgress(dvd::TBurnTask*, int32_t Position, int32_t Max) {
    TFSListItem* row = StageRow(TDVDStageRow::Burn);
    if (!row) return;
    row->SetCaption(GetLangString("INF_BurnDVD"));
    SetRowState(
        row, Number(DVDBurnPercent(Position, Max, FProgressAfterErase ? TAfterErase::Yes : TAfterErase::No)));
}

void TDVDCreateForm::DoBurnDiscDone(dvd::TBurnTask*, int32_t ResultCode) {
    if (DeliveryDone(TDVDStageRow::Burn, ResultCode)) return;
    WriteLogA(Format("Burn finish(Code=%d)", {TVarRec(DVDBurnLogCode(ResultCode))}));
    FCloseAllowed = true;
    ShowMsgBox(GetLangString("Info_Title"), GetLangString("INF_BurnDVDfaild"), 64);
    // The built DVD stays in the work folder for another use.
    ShellOpen(FRun.Path());
}

void TDVDCreateForm::DoBurnImageProgress(dvd::TBurnTask*, int32_t Position, int32_t Max) {
    SetRowState(StageRow(TDVDStageRow::ISO), Number(DVDPercent(Position, Max)));
}

void TDVDCreateForm::DoBurnImageDone(dvd::TBurnTask*, int32_t ResultCode) {
    if (DeliveryDone(TDVDStageRow::ISO, ResultCode)) return;
    WriteLogA(Format("ISO finish(Code=%d)", {TVarRec(DVDBurnLogCode(ResultCode))}));
    std::string text = GetLangString("INF_BurnISOfaild");
    if (ResultCode == qbNoSpace) {
        // The image's folder had no room: which folder, and how much the image needs.
        const std::string folder = WideExcludeTrailingBackslash(WideExtractFilePath(FISOFilePath));
        const int64_t need = static_cast<int64_t>(EstimateSizeMB() * 1024 * 1024);
        const int error = RoomFor(folder, need);
        text += "\n" + NoRoomText(error ? error : ENOSPC, folder, need);
        WriteLogA("ISO image: " + text);
    }
    ShowMsgBox(GetLangString("Info_Title"), text, 7);
    Close();
}

// The end of a burn or an image on its row; true when it succeeded and the success was shown.
bool TDVDCreateForm::DeliveryDone(TDVDStageRow Row, int32_t ResultCode) {
    TFSListItem* row = StageRow(Row);
    if (ResultCode != 0) {
        SetRowState(row, GetLangString("INF_TaskErrorConverter"));
        return false;
    }
    SetRowState(row, GetLangString("INF_TaskDoneConverter"));
    FRun.Remove();
    ShowOutputSuccess();
    return true;
}

void TDVDCreateForm::AskShutdown() {
    ShowShutDownCountdown(this);
}

void TDVDCreateForm::ShowOutputSuccess() {
    const int target = GetOutputTarget();
    if (target == otDisc) EjectDrive();
    if (cbShutdown && cbShutdown->Checked()) AskShutdown();
    switch (target) {
    case otDisc:
        FCloseAllowed = true;
        FEncodeIdle = true;
        ShowMsgBox(GetLangString("Info_Title"), GetLangString("INF_BurnDVDSuccess"), 7);
        break;
    case otISOImage:
        if (cbOpenTarget && cbOpenTarget->Checked()) btnISOPathOpenClick(nullptr);
        FEncodeIdle = true;
        ShowMsgBox(GetLangString("Info_Title"), GetLangString("INF_BurnISOSuccess"), 7);
        break;
    case otDVDFolder:
        if (cbOpenTarget && cbOpenTarget->Checked()) ShellOpen(FBuildFolder);
        FEncodeIdle = true;
        ShowMsgBox(GetLangString("Info_Title"), GetLangString("INF_BurnDVDFolderSuccess"), 7);
        break;
    default:
        break;
    }
    SetModalResult(mrOk);
}
