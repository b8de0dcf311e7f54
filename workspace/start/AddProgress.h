#pragma once
// The small window shown while files or DVD titles are added: the file being added and a
// progress bar. It never takes the activation and can close itself a little later.
#include <string>

#include "skin/SkinForm.h"

class TLabel;
class TFSProgressBar;

inline constexpr UINT_PTR AddProgressCloseTimer = 1000;

class TAddProgressForm : public TSkinForm {
    VC_CLASS(TAddProgressForm, TSkinForm)
public:
    explicit TAddProgressForm(TComponent* AOwner);
    ~TAddProgressForm() override;

    TLabel* lblCurrentFile = nullptr;
    TFSProgressBar* ProgressBar = nullptr;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    void SetMax(int Value);
    void SetPosition(int Value);
    int GetMax() const;
    int GetPosition() const;
    // The label's template filled with the name.
    void SetCurrentFile(const std::string& Name);
    // The text as it stands.
    void SetCaptionText(const std::string& Text);
    // Closes and frees the window 500 ms from now.
    void CloseDelayed();

protected:
    void CreateParams(TCreateParams& Params) override;
    void WndProc(TMessage& Message) override;

private:
    std::string FTemplate;
};

// The open add-progress window while files or a DVD folder are added; the callers set it. A
// window that frees itself clears it.
extern TAddProgressForm* AddProgressForm;
