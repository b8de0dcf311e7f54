#pragma once
// The media information of one task: its file, length and the source's video and audio values,
// in read-only fields.
#include "skin/SkinForm.h"

namespace engine {
class TMediaTask;
}
class TLabel;
class TFSEdit;
class TFSGroupBox;
class TFSButton;

class TPropertiesForm : public TSkinForm {
    VC_CLASS(TPropertiesForm, TSkinForm)
public:
    explicit TPropertiesForm(TComponent* AOwner);

    TLabel* lblFileName = nullptr;
    TFSEdit* edtFileName = nullptr;
    TLabel* lblLength = nullptr;
    TFSEdit* edtlength = nullptr;
    TFSGroupBox* gbvideo = nullptr;
    TLabel* lblReso = nullptr;
    TFSEdit* edtReso = nullptr;
    TLabel* lblVBitrate = nullptr;
    TFSEdit* edtVBitrate = nullptr;
    TLabel* lblFRate = nullptr;
    TFSEdit* edtFRate = nullptr;
    TFSGroupBox* gbAudio = nullptr;
    TLabel* lblSRate = nullptr;
    TFSEdit* edtSRate = nullptr;
    TLabel* lblChannel = nullptr;
    TFSEdit* edtChannel = nullptr;
    TLabel* lblABitRate = nullptr;
    TFSEdit* edtABitRate = nullptr;
    TFSButton* btnOk = nullptr;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

protected:
    void WndProc(TMessage& Message) override;

private:
    void KeepLabelFonts();
};

// Fills the window from the task and its source. The main window creates the window with itself
// as owner, calls this, shows it modally and frees it.
void ShowProperties(TPropertiesForm* Window, engine::TMediaTask* Task);
