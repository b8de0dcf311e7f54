#pragma once
// A small modal window asking for one line of text.
#include <string>

#include "skin/SkinForm.h"

class TLabel;
class TFSEdit;
class TFSButton;

// Typing stops once the text holds this many characters.
inline constexpr int InputQueryTypingLimit = 61;

enum class TPasswordInput { No, Yes };
enum class TAllowEmpty { No, Yes };

class TInputQueryForm : public TSkinForm {
    VC_CLASS(TInputQueryForm, TSkinForm)
public:
    explicit TInputQueryForm(TComponent* AOwner);

    TLabel* lbPrompt = nullptr;
    TFSEdit* edInput = nullptr;
    TFSButton* btnOk = nullptr;
    TFSButton* btnCancel = nullptr;

    void FormCreate(TObject* Sender);
    void edInputChange(TObject* Sender);
    void edInputKeyPress(TObject* Sender, char& Key);
    void btnCancelClick(TObject* Sender);

    // Caption, prompt, value, echo, empty texts and the maximum length (0 = none).
    void Setup(const std::string& Caption, const std::string& Prompt, const std::string& Value,
               TPasswordInput Password, TAllowEmpty AllowEmpty, int MaxLength);

private:
    bool FAllowEmpty = false;
};

// Asks for a text; true with the typed text in Value after OK, else Value is unchanged. A
// control as the owner stands for its form.
bool InputQueryBox(TComponent* Owner, const std::string& Caption, const std::string& Prompt,
                   std::string& Value, TPasswordInput Password, TAllowEmpty AllowEmpty, int MaxLength);
