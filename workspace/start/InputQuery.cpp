#include "workspace/start/InputQuery.h"

#include <memory>

#include "controls/FSButton.h"
#include "controls/FSEdit.h"
#include "foundation/LangTranslate.h"
#include "rtl/SysUtils.h"
#include "vcl/Label.h"

VC_PUBLISH(TInputQueryForm) {
    P.Field("lbPrompt", &TInputQueryForm::lbPrompt);
    P.Field("edInput", &TInputQueryForm::edInput);
    P.Field("btnOk", &TInputQueryForm::btnOk);
    P.Field("btnCancel", &TInputQueryForm::btnCancel);
    P.Method<&TInputQueryForm::FormCreate>("FormCreate");
    P.Method<&TInputQueryForm::edInputChange>("edInputChange");
    P.Method<&TInputQueryForm::edInputKeyPress>("edInputKeyPress");
    P.Method<&TInputQueryForm::btnCancelClick>("btnCancelClick");
}

namespace {
// Characters, not bytes: the text is UTF-8.
int CharCount(const std::string& Text) {
    int n = 0;
    for (unsigned char c : Text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
} // namespace

TInputQueryForm::TInputQueryForm(TComponent* AOwner) : TSkinForm(AOwner) {}

void TInputQueryForm::FormCreate(TObject*) {
    // The skinned edit publishes no events, so they are joined here.
    edInput->OnChange = MakeEvent<&TInputQueryForm::edInputChange>(this);
    edInput->OnKeyPress = MakeEvent<&TInputQueryForm::edInputKeyPress>(this);
    TranslateForm(this);
}

void TInputQueryForm::edInputChange(TObject*) {
    if (btnOk && edInput) btnOk->SetEnabled(FAllowEmpty || !Trim(edInput->GetText()).empty());
}

void TInputQueryForm::edInputKeyPress(TObject*, char& Key) {
    if (edInput && CharCount(edInput->GetText()) >= InputQueryTypingLimit && Key != '\b') Key = 0;
}

void TInputQueryForm::btnCancelClick(TObject*) {
    Close();
}

void TInputQueryForm::Setup(const std::string& Caption, const std::string& Prompt, const std::string& Value,
                            TPasswordInput Password, TAllowEmpty AllowEmpty, int MaxLength) {
    FAllowEmpty = AllowEmpty == TAllowEmpty::Yes;
    SetCaption(Caption);
    lbPrompt->SetCaption(Prompt);
    edInput->SetText(Value);
    edInputChange(edInput);
    edInput->SetMaxLength(MaxLength);
    if (Password == TPasswordInput::Yes) edInput->SetPasswordChar('*');
}

bool InputQueryBox(TComponent* Owner, const std::string& Caption, const std::string& Prompt,
                   std::string& Value, TPasswordInput Password, TAllowEmpty AllowEmpty, int MaxLength) {
    if (auto* c = dynamic_cast<TControl*>(Owner))
        if (TCustomForm* f = c->GetParentForm()) Owner = f;
    std::unique_ptr<TInputQueryForm> form(CreateForm<TInputQueryForm>(Owner));
    form->Setup(Caption, Prompt, Value, Password, AllowEmpty, MaxLength);
    if (form->ShowModal() != mrOk) return false;
    Value = form->edInput->GetText();
    return true;
}
