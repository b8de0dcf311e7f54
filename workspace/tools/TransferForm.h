#pragma once
// The progress window of one copy job: the manager copies on its worker and reports each file's
// progress and end through the copy callback, on the interface thread. The first activation starts
// the copy; closing the window before the end stops it; the callback is unregistered on close.
#include <cstdint>
#include <string>
#include <vector>

#include "rtl/ComObj.h"
#include "skin/SkinForm.h"

namespace engine {
class TMediaTaskMgr;
}
namespace shell {
struct IUsbDeviceMgr;
}
class TFSProgressBar;
class TFSLabel;
class TFSSkinButton;
class TFSCheckBox;

class TTransferForm : public TSkinForm {
    VC_CLASS(TTransferForm, TSkinForm)
public:
    // Registers the callback with the manager (which is held with a reference).
    explicit TTransferForm(TComponent* AOwner, engine::TMediaTaskMgr* TaskMgr = nullptr,
                           shell::IUsbDeviceMgr* DeviceMgr = nullptr);
    ~TTransferForm() override;

    TFSProgressBar* pbTotal = nullptr;
    TFSLabel* lblCurrFileName = nullptr;
    TFSLabel* lblTotalPro = nullptr;
    TFSSkinButton* btnCancel = nullptr;
    TFSCheckBox* cbOpenTarget = nullptr;

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void btnCancelClick(TObject* Sender);
    void UpdateTexts();

    // One event of the copy (the callback's code, file index and position).
    void CopyEvent(int32_t Code, int32_t Index, int32_t Position);
    static int32_t CopyCallback(void* UserData, int32_t Code, int32_t Index, int32_t Position,
                                int32_t Reserved);

    int FileCount() const { return static_cast<int>(FFiles.size()); }
    const std::string& CurrentFileName() const { return FCurrentFileName; }
    bool FileDone() const { return FFileDone; }
    bool Started() const { return FStarted; }

protected:
    void WndProc(TMessage& Message) override;

private:
    void Check(HRESULT Result, const char* What);

    engine::TMediaTaskMgr* FTaskMgr = nullptr; // the tool window's
    TComPtr<shell::IUsbDeviceMgr> FDeviceMgr;
    std::string FCurrentFileName;
    bool FFileDone = false;
    bool FStarted = false;
    std::string FTotalFormat;
    std::string FFileFormat;
    std::vector<std::string> FFiles; // the job's files, in its order
};

TTransferForm* CreateTransferForm(TComponent* Owner, engine::TMediaTaskMgr* TaskMgr,
                                  shell::IUsbDeviceMgr* DeviceMgr);
