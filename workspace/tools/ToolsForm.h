#pragma once
// The file-list tool window: the files of one delivery job gathered before it starts. Mode 1
// (burn to DVD) starts with copies of the main window's tasks and goes on to the DVD creation
// window; mode 2 (copy to a device) starts with the last conversion's produced files, lists the
// devices and goes on to the copy window. The window owns a task manager of its own: every row
// stands for one of its tasks.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rtl/ComObj.h"
#include "skin/SkinForm.h"
#include "vcl/ListView.h"

namespace engine {
class TMediaTask;
class TMediaTaskMgr;
class TMediaTaskList;
} // namespace engine
namespace shell {
struct IUsbDeviceMgr;
}
class TFSLabel;
class TFSComboBox;
class TFSButton;
class TFSTreeListView;
class TFSCustomListView;
class TFSListItem;
class TPopupMenu;
class TMenuItem;
class TStrings;

enum class TToolsMode : uint8_t { BurnDVD = 1, CopyToDevice = 2 };

class TToolsForm : public TSkinForm {
    VC_CLASS(TToolsForm, TSkinForm)
public:
    explicit TToolsForm(TComponent* AOwner, TToolsMode Mode = TToolsMode::BurnDVD,
                        shell::IUsbDeviceMgr* DeviceMgr = nullptr);
    ~TToolsForm() override;

    TFSLabel* lblHeaderInfo = nullptr;
    TFSLabel* lblDevice = nullptr;
    TFSComboBox* cbDevice = nullptr;
    TFSButton* btnRefresh = nullptr;
    TFSButton* btnSettings = nullptr;
    TFSTreeListView* lvFileList = nullptr;
    TFSButton* btnAddVideo = nullptr;
    TFSButton* btnRemove = nullptr;
    TFSButton* btnMoveUp = nullptr;
    TFSButton* btnMoveDown = nullptr;
    TFSButton* btnAddFolder = nullptr;
    TFSButton* btnUsbRemove = nullptr;
    TFSButton* btnClear = nullptr;
    TFSButton* btnOk = nullptr;
    TFSButton* btnCancel = nullptr;
    TPopupMenu* pmFileList = nullptr;
    TMenuItem* miMoveUp = nullptr;
    TMenuItem* miMoveDown = nullptr;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormActivate(TObject* Sender);
    void btnRefreshClick(TObject* Sender);
    void cbDeviceDropDown(TObject* Sender);
    void btnSettingsClick(TObject* Sender);
    void btnAddVideoClick(TObject* Sender);
    void btnAddFolderClick(TObject* Sender);
    void btnRemoveClick(TObject* Sender);
    void btnUsbRemoveClick(TObject* Sender);
    void btnClearClick(TObject* Sender);
    void btnMoveUpClick(TObject* Sender);
    void btnMoveDownClick(TObject* Sender);
    void btnOkClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void lvFileListAdvancedCustomDrawItem(TFSCustomListView* Sender, TFSListItem* Item,
                                          TCustomDrawState State, TCustomDrawStage Stage, bool& DefaultDraw);
    void lvFileListChange(TObject* Sender, TFSListItem* Item, TItemChange Change);
    void lvFileListDeletion(TObject* Sender, TFSListItem* Item);
    void lvFileListKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

    // Clones of the tasks (and their children) with a row each.
    void LoadTasks(engine::TMediaTaskList* Tasks);
    void AddFiles(TStrings* Names);
    // One media file as a task with its row; null when it cannot be added, with the reason in Why.
    TFSListItem* AddMediaTask(const std::string& Path, std::string* Why = nullptr);
    void RemoveSelectedRows();
    void MoveCurrentRow(int Step);
    void UpdateButtons();
    // KeepChoice: the current device stays current while it is still listed.
    void RefreshDeviceList(bool KeepChoice = false);
    void StartDVDCreate();
    void StartCopyToDevice();

    TToolsMode Mode() const { return FMode; }
    engine::TMediaTaskMgr* TaskMgr() const { return FTaskMgr.get(); }
    shell::IUsbDeviceMgr* DeviceMgr() const { return FDeviceMgr.Get(); }
    bool Activated() const { return FActivated; }

protected:
    void WndProc(TMessage& Message) override;

private:
    void AddTaskRow(engine::TMediaTask* Task);
    TFSListItem* AppendRow(engine::TMediaTask* Task);
    void Renumber();
    void FitSourceColumn();
    // The tasks take the rows' order; excluded flags are cleared.
    void TakeRowOrder();
    // The device row's drive (its mount point); empty without a device row.
    std::string CurrentDeviceDrive() const;
    // "DevicePath" when it lies on the chosen device, else the device's drive and "Directory";
    // written back to "DevicePath".
    std::string EnsureDevicePath();

    std::unique_ptr<engine::TMediaTaskMgr> FTaskMgr;
    TComPtr<shell::IUsbDeviceMgr> FDeviceMgr;
    TToolsMode FMode;
    bool FActivated = false;
    bool FHeaderMoved = false;
    bool FClosing = false; // rows go with the window: their tasks go with the task manager
};

// Builds the window (read from its form) and fills it: Tasks in mode 1, Files in mode 2 (either may
// be null). The caller shows it modally and frees it.
TToolsForm* CreateToolsForm(TComponent* Owner, TToolsMode Mode, engine::TMediaTaskList* Tasks,
                            TStrings* Files, shell::IUsbDeviceMgr* DeviceMgr);

// The text of a device row, "[drive:]label(name)", and the drive back out of it.
std::string DeviceRowText(const std::string& Drive, const std::string& Label, const std::string& Name);
std::string DeviceRowDrive(const std::string& RowText);
// The size column of a row's task ("12.5MB"; "INF_Unknown"'s text when a file is missing).
std::string TaskSizeText(engine::TMediaTask* Task);
// "LimitSize" as bytes: "0" stands for 4 GB; missing or unreadable is 2 MB.
uint64_t DeviceLimitBytes();
