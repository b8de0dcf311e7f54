#include "workspace/tools/UsbSetForm.h"

#include <algorithm>

#include "controls/FSButton.h"
#include "controls/FSCheckBox.h"
#include "controls/FSComboBox.h"
#include "controls/FSEdit.h"
#include "controls/FSLabel.h"
#include "controls/FSSkinButton.h"
#include "controls/QZMsgBox.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "foundation/WideFileUtils.h"
#include "rtl/SysUtils.h"
#include "shell/Mounts.h"
#include "skin/CommonFuncs.h"
#include "workspace/services/PrjUtils.h"
#include "workspace/tools/ToolsForm.h"

namespace {
// 2 MB doubling up to 4 GB; the 4 GB row is stored as 0.
uint64_t LimitOfRow(int Row) {
    return uint64_t(1) << (21 + Row);
}
uint32_t RowObject(int Row) {
    return static_cast<uint32_t>(LimitOfRow(Row)); // the 4 GB row's low 32 bits are 0
}
} // namespace

VC_PUBLISH(TUsbSetForm) {
    using T = TUsbSetForm;
    P.Field("lblOutputDir", &T::lblOutputDir);
    P.Field("edOutputDir", &T::edOutputDir);
    P.Field("btnBrowse", &T::btnBrowse);
    P.Field("chbLimit", &T::chbLimit);
    P.Field("cbLimit", &T::cbLimit);
    P.Field("btnOK", &T::btnOK);
    P.Field("btnCancel", &T::btnCancel);
    P.Method<&T::FormCreate>("FormCreate");
    P.Method<&T::SkinFormShow>("SkinFormShow");
    P.Method<&T::chbLimitClick>("chbLimitClick");
    P.Method<&T::btnBrowseClick>("btnBrowseClick");
    P.Method<&T::btnOKClick>("btnOKClick");
    P.Method<&T::btnCancelClick>("btnCancelClick");
}

TUsbSetForm::TUsbSetForm(TComponent* AOwner, const std::string& DeviceRow)
    : TSkinForm(AOwner), FDeviceRow(DeviceRow) {}

TUsbSetForm* CreateUsbSetForm(TComponent* Owner, const std::string& DeviceRow) {
    auto* f = new TUsbSetForm(Owner, DeviceRow);
    try {
        f->InitInheritedComponent();
        f->AfterConstruction();
    } catch (...) {
        delete f;
        throw;
    }
    return f;
}

uint64_t TUsbSetForm::RowBytes(int Row) {
    return Row >= 0 && Row < LimitRowCount ? LimitOfRow(Row) : 0;
}

void TUsbSetForm::FormCreate(TObject*) {
    TranslateForm(this);
    edOutputDir->SetText(MainConfig.ReadString("DeviceSetting", "DevicePath", ""));
    chbLimit->SetChecked(MainConfig.ReadBool("DeviceSetting", "SpaceLimit", false));
    chbLimitClick(chbLimit);
    cbLimit->Clear();
    for (int i = 0; i < LimitRowCount; ++i)
        cbLimit->AddItem(FormatByteSize1(LimitOfRow(i)), reinterpret_cast<TObject*>(uintptr_t(RowObject(i))));
    const int64_t stored =
        StrToInt64Def(MainConfig.ReadString("DeviceSetting", "LimitSize", "2097152"), 2097152);
    const uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(stored));
    int current = 0;
    for (int i = 0; i < LimitRowCount; ++i)
        if (RowObject(i) == low) {
            current = i;
            break;
        }
    cbLimit->SetItemIndex(current);
}

void TUsbSetForm::SkinFormShow(TObject*) {
    if (btnBrowse && btnBrowse->CanFocus()) btnBrowse->SetFocus();
}

void TUsbSetForm::chbLimitClick(TObject*) {
    cbLimit->SetEnabled(chbLimit->Checked());
}

void TUsbSetForm::btnBrowseClick(TObject*) {
    std::string folder = edOutputDir->GetText();
    if (folder.empty()) folder = WideIncludeTrailingBackslash(DeviceRowDrive(FDeviceRow));
    if (!WideDirectoryExists(folder)) {
        ShowMsgBoxText(GetLangString("INF_NoDevice"), 0);
        return;
    }
    if (SelectDirectory(GetLangStringW("INF_SelectIn_Folder"), shell::MountPointOf(folder), folder, 11, this))
        edOutputDir->SetText(folder);
}

void TUsbSetForm::btnOKClick(TObject*) {
    MainConfig.WriteString("DeviceSetting", "DevicePath", edOutputDir->GetText());
    MainConfig.WriteBool("DeviceSetting", "SpaceLimit", chbLimit->Checked());
    const int row = std::max(cbLimit->ItemIndex(), 0);
    MainConfig.WriteString("DeviceSetting", "LimitSize", std::to_string(RowObject(row) ? RowBytes(row) : 0));
    SetModalResult(mrOk);
}

void TUsbSetForm::btnCancelClick(TObject*) {
    SetModalResult(mrCancel);
}
