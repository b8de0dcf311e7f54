#include "workspace/tools/TransferForm.h"

#include "controls/FSCheckBox.h"
#include "controls/FSLabel.h"
#include "controls/FSProgressBar.h"
#include "controls/FSSkinButton.h"
#include "controls/QZMsgBox.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTaskSource.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "foundation/WideFileUtils.h"
#include "rtl/SysUtils.h"
#include "shell/UsbDeviceMgr.h"
#include "workspace/services/PrjUtils.h"

VC_PUBLISH(TTransferForm) {
    using T = TTransferForm;
    P.Field("pbTotal", &T::pbTotal);
    P.Field("lblCurrFileName", &T::lblCurrFileName);
    P.Field("lblTotalPro", &T::lblTotalPro);
    P.Field("btnCancel", &T::btnCancel);
    P.Field("cbOpenTarget", &T::cbOpenTarget);
    P.Method<&T::FormCreate>("FormCreate");
    P.Method<&T::FormActivate>("FormActivate");
    P.Method<&T::FormClose>("FormClose");
    P.Method<&T::btnCancelClick>("btnCancelClick");
}

TTransferForm::TTransferForm(TComponent* AOwner, engine::TMediaTaskMgr* TaskMgr,
                             shell::IUsbDeviceMgr* DeviceMgr)
    : TSkinForm(AOwner), FTaskMgr(TaskMgr), FDeviceMgr(DeviceMgr) {
    if (FTaskMgr)
        for (engine::TMediaTask* t : *FTaskMgr->Tasks())
            if (t && !t->Merged) FFiles.push_back(t->GetSource() ? t->GetSource()->FileName : std::string());
    if (FDeviceMgr) Check(FDeviceMgr->SetCopyCallback(&TTransferForm::CopyCallback, this), "SetCopyCallback");
    FFileDone = true;
}

TTransferForm::~TTransferForm() {
    FDeviceMgr.Reset();
}

TTransferForm* CreateTransferForm(TComponent* Owner, engine::TMediaTaskMgr* TaskMgr,
                                  shell::IUsbDeviceMgr* DeviceMgr) {
    auto* f = new TTransferForm(Owner, TaskMgr, DeviceMgr);
    try {
        f->InitInheritedComponent();
        f->AfterConstruction();
    } catch (...) {
        if (DeviceMgr) DeviceMgr->SetCopyCallback(nullptr, nullptr);
        delete f;
        throw;
    }
    return f;
}

void TTransferForm::Check(HRESULT Result, const char* What) {
    if (Failed(Result))
        throw Exception(Format("%s failed (%d).", {std::string(What), static_cast<int>(Result)}));
}

void TTransferForm::FormCreate(TObject*) {
    if (!TranslateForm(this) || FTotalFormat.empty()) UpdateTexts();
}

void TTransferForm::WndProc(TMessage& Message) {
    if (Message.Msg == WM_LANGUAGECHANGED) {
        inherited::WndProc(Message);
        UpdateTexts();
        return;
    }
    inherited::WndProc(Message);
}

void TTransferForm::UpdateTexts() {
    // A caption this window has already filled in keeps the template it came from.
    if (lblTotalPro && (FTotalFormat.empty() || lblTotalPro->Caption().find('%') != std::string::npos))
        FTotalFormat = lblTotalPro->Caption();
    if (lblCurrFileName && (FFileFormat.empty() || FFileDone)) FFileFormat = lblCurrFileName->Caption();
    if (lblTotalPro) lblTotalPro->SetCaption(Format(FTotalFormat, {0, FileCount()}));
}

void TTransferForm::FormActivate(TObject*) {
    if (FStarted || !Active()) return;
    FStarted = true;
    if (pbTotal) pbTotal->SetMax(FileCount() * shell::UsbProgressMax);
    if (FDeviceMgr) Check(FDeviceMgr->StartCopy(), "StartCopy");
}

void TTransferForm::btnCancelClick(TObject*) {
    Close();
}

void TTransferForm::FormClose(TObject*, TCloseAction&) {
    if (!FDeviceMgr) return;
    if (ModalResult() != mrOk) Check(FDeviceMgr->StopCopy(), "StopCopy");
    FDeviceMgr->SetCopyCallback(nullptr, nullptr);
}

int32_t TTransferForm::CopyCallback(void* UserData, int32_t Code, int32_t Index, int32_t Position, int32_t) {
    if (auto* f = static_cast<TTransferForm*>(UserData)) f->CopyEvent(Code, Index, Position);
    return 0;
}

void TTransferForm::CopyEvent(int32_t Code, int32_t Index, int32_t Position) {
    const int count = FileCount();
    switch (Code) {
    case shell::ucProgress: {
        FFileDone = false;
        FCurrentFileName = Index >= 0 && Index < count ? FFiles[Index] : std::string();
        if (lblCurrFileName) {
            const std::string name = WideExtractFileName(FCurrentFileName);
            lblCurrFileName->SetCaption(FFileFormat.find("%s") != std::string::npos
                                            ? Format(FFileFormat, {name})
                                            : FFileFormat + " " + name);
        }
        if (pbTotal) pbTotal->SetPosition(Index * shell::UsbProgressMax + Position);
        break;
    }
    case shell::ucFileDone:
        FCurrentFileName.clear();
        FFileDone = true;
        if (pbTotal) pbTotal->SetPosition(Index * shell::UsbProgressMax + shell::UsbProgressMax);
        if (lblTotalPro) lblTotalPro->SetCaption(Format(FTotalFormat, {Index + 1, count}));
        if (Index >= count - 1) {
            if (cbOpenTarget && cbOpenTarget->Checked())
                ShellOpen(MainConfig.ReadString("DeviceSetting", "DevicePath", ""));
            ShowMsgBoxText(GetLangString("INF_CopyDone"), 0);
            SetModalResult(mrOk);
        }
        break;
    case shell::ucDeviceRemoved:
        // Why the copy stopped: the folder is no longer on the device chosen.
        ShowMsgBoxText(GetLangString("INF_DelDevice") + "\n" +
                           GetLangStringDef("INF_CopyDeviceGone",
                                            "The device is no longer there. The copy was stopped; "
                                            "nothing was written to this computer's disk in its place."),
                       0);
        SetModalResult(mrOk);
        break;
    case shell::ucWriteFailed:
    case shell::ucReadFailed:
        ShowMsgBoxText(GetLangString("INF_DelDevice"), 0);
        SetModalResult(mrOk);
        break;
    default:
        break;
    }
}
