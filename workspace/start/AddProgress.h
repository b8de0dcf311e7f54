#pragma once
// The small window shown while files or DVD titles are added: the file being added and a
// progress bar. It never takes the activation and can close itself a little later.
#include <chrono>
#include <string>

#include "skin/SkinForm.h"

class TLabel;
class TFSProgressBar;

inline constexpr UINT_PTR AddProgressCloseTimer = 1000;
// The screen's pace: the window is painted no more often than a screen shows it.
inline constexpr std::chrono::milliseconds AddProgressPaintInterval{16};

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
    // Paints what changed now, at most at the screen's pace: a long list changes the window
    // far more often than anyone sees, and the message loop paints the rest in time.
    void UpdatePaced();

protected:
    void CreateParams(TCreateParams& Params) override;
    void WndProc(TMessage& Message) override;

private:
    std::string FTemplate;
    std::chrono::steady_clock::time_point FLastPaint{};
};

// The open add-progress window while files or a DVD folder are added; the callers set it. A
// window that frees itself clears it.
extern TAddProgressForm* AddProgressForm;
