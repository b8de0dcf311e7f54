#pragma once
// The countdown before the computer is shut down at the end of a run: 30 seconds, then the
// power-off; the user may shut down at once or cancel.
#include <string>

#include "skin/SkinForm.h"

class TFSLabel;
class TFSButton;

inline constexpr UINT_PTR ShutDownTimerId = 0x2000;
inline constexpr int ShutDownSeconds = 30;

class TShutDownForm : public TSkinForm {
    VC_CLASS(TShutDownForm, TSkinForm)
public:
    explicit TShutDownForm(TComponent* AOwner);

    TFSLabel* lblInfo = nullptr;
    TFSButton* btnShutDown = nullptr;
    TFSButton* btnCancel = nullptr;

    void FormCreate(TObject* Sender);
    void SkinFormDestroy(TObject* Sender);
    void btnShutDownClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);

    int SecondsLeft() const { return FSeconds; }

protected:
    void WndProc(TMessage& Message) override;

private:
    void ShowSeconds();
    void ShutDownNow();

    std::string FText;
    int FSeconds = ShutDownSeconds;
    bool FAsked = false; // the power-off was asked for once
};

// Shows the countdown modally with the owner and frees it; its modal result (mrCancel when the
// user cancelled).
int ShowShutDownCountdown(TComponent* Owner);
