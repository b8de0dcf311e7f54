#pragma once
// The device settings: the folder on the device the files go to, and the most space a copy may use
// there. Stored in "DeviceSetting" of the main configuration.
#include <cstdint>
#include <string>

#include "skin/SkinForm.h"

class TFSLabel;
class TFSEdit;
class TFSButton;
class TFSCheckBox;
class TFSComboBox;
class TFSSkinButton;

class TUsbSetForm : public TSkinForm {
    VC_CLASS(TUsbSetForm, TSkinForm)
public:
    // DeviceRow is the tool window's device row, "[drive:]label(name)".
    explicit TUsbSetForm(TComponent* AOwner, const std::string& DeviceRow = {});

    TFSLabel* lblOutputDir = nullptr;
    TFSEdit* edOutputDir = nullptr;
    TFSButton* btnBrowse = nullptr;
    TFSCheckBox* chbLimit = nullptr;
    TFSComboBox* cbLimit = nullptr;
    TFSSkinButton* btnOK = nullptr;
    TFSSkinButton* btnCancel = nullptr;

    void FormCreate(TObject* Sender);
    void SkinFormShow(TObject* Sender);
    void chbLimitClick(TObject* Sender);
    void btnBrowseClick(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);

    // The byte count of a limit row (4 GB for the row whose object is 0).
    static uint64_t RowBytes(int Row);
    static constexpr int LimitRowCount = 12;

private:
    std::string FDeviceRow;
};

TUsbSetForm* CreateUsbSetForm(TComponent* Owner, const std::string& DeviceRow);
