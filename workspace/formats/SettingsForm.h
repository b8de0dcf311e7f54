#pragma once
// The parameter editor of one output format: video codec, size, frame rate and bit rate; audio
// codec, sample rate, channels and bit rate; and the selected task's split by time or size. The
// main window fills its custom settings from the task, shows it modally and takes the settings
// over after OK.
#include <memory>
#include <string>

#include "skin/SkinForm.h"

namespace engine {
class TMediaTask;
class TCustomProfileSettings;
} // namespace engine
namespace workspace {
class TQZProfileEdit;
class TProfileItem;
class TProfileCategory;
} // namespace workspace
class TLabel;
class TFSButton;
class TFSCheckBox;
class TFSComboBox;
class TFSGroupBox;
class TFSRadioButton;

enum class TMergeAll { No, Yes };

class TSettingsForm : public TSkinForm {
    VC_CLASS(TSettingsForm, TSkinForm)
public:
    // The window for one task; the main window's merge-all choice disables the split.
    explicit TSettingsForm(TComponent* AOwner, engine::TMediaTask* SelectedTask = nullptr,
                           TMergeAll MergeAll = TMergeAll::No);
    ~TSettingsForm() override;

    TLabel* lblFormat = nullptr;
    workspace::TQZProfileEdit* cbProfile = nullptr;
    TFSGroupBox* gbVideo = nullptr;
    TLabel *lblVEnc = nullptr, *lblReso = nullptr, *lblVFRate = nullptr, *lblVBRate = nullptr;
    TFSComboBox *cboVEnc = nullptr, *cboReso = nullptr, *cboVFRate = nullptr, *cboVBRate = nullptr;
    TFSGroupBox* gbAudio = nullptr;
    TLabel *lblAEnc = nullptr, *lblSRate = nullptr, *lblChannel = nullptr, *lblABRate = nullptr;
    TFSComboBox *cboAEnc = nullptr, *cboSRate = nullptr, *cboChannel = nullptr, *cboABRate = nullptr;
    TFSCheckBox* cbSplitEnable = nullptr;
    TFSGroupBox* gbAutoSplit = nullptr;
    TFSRadioButton *rbSplitSec = nullptr, *rbSplitMb = nullptr;
    TFSComboBox *cbSplitSec = nullptr, *cbSplitMb = nullptr;
    TLabel *lblSplitSec = nullptr, *lblSplitMb = nullptr, *lblSplitInfo = nullptr;
    TFSButton *btnOK = nullptr, *btnCancel = nullptr, *btnDefault = nullptr, *btnSaveAs = nullptr;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void cboResoChange(TObject* Sender);
    void cboResoKeyPress(TObject* Sender, char& Key);
    void cboVFRateChange(TObject* Sender);
    void cboVFRateKeyPress(TObject* Sender, char& Key);
    void cboVEncChange(TObject* Sender);
    void cboAEncChange(TObject* Sender);
    void cboSRateChange(TObject* Sender);
    void cboChannelChange(TObject* Sender);
    void cbSplitEnableClick(TObject* Sender);
    void rbSplitSecClick(TObject* Sender);
    void cbSplitMbKeyPress(TObject* Sender, char& Key);
    void btnDefaultClick(TObject* Sender);
    void btnSaveAsClick(TObject* Sender);
    void cbProfileProfileChange(TObject* Sender);
    void cbProfileDeleteItem(TObject* Sender, workspace::TProfileCategory* Cate,
                             workspace::TProfileItem* Item);
    void ProfilePaneTAssociateSkinButtonClick(TObject* Sender);

    // Filled by the caller before ShowModal and read after mrOk.
    engine::TCustomProfileSettings* GetCustomSettings() { return FSettings.get(); }
    // The user formats were saved or deleted here: the caller reloads its picker.
    bool FormatsChanged() const { return FFormatsChanged; }
    bool HasVideo() const { return FHasVideo; }
    bool HasAudio() const { return FHasAudio; }

    // The steps of showing and of OK, for the window's own use and its tests.
    void ShowCustomSettings();
    void ApplyFormat();
    void UpdateHDState();
    void LoadSplitSettings();
    bool ApplySplitSettings();
    bool SaveCustomSettings();
    bool ValidateSettings();

protected:
    void WndProc(TMessage& Message) override;

private:
    workspace::TProfileItem* CurrentFormat() const;
    void FillOptionLists(workspace::TProfileItem* F);
    void FillCodecLists(uint32_t FormatFourCC, uint32_t VideoFourCC, uint32_t AudioFourCC);
    void ShowFormatValues(workspace::TProfileItem* F);
    void KeepWhatTheCodecsTake();
    void UpdateHDVideoLists();
    void UpdateHDAudioBitrates();
    void EnableSplitControls(bool On);
    void KeepLabelFonts();
    void BindEvents();
    uint32_t SelectedCodec(TFSComboBox* Combo) const;

    engine::TMediaTask* FTask = nullptr; // lent
    bool FMergeAll = false;
    bool FKeepResolution = false, FKeepFrameRate = false;
    bool FHasVideo = false, FHasAudio = false;
    std::unique_ptr<engine::TCustomProfileSettings> FSettings;
    bool FFormatsChanged = false;
    int FFilling = 0; // lists are being filled: their change handlers stay quiet
};

// The entry of the resolution list that keeps the source's size, and of the frame-rate list.
inline constexpr const char* KeepOriginalText = "Keep original";
inline constexpr const char* KeepOriginalRateText = "Keep original frame rate";
