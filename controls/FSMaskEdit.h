#pragma once
// Masked input on the skinned edit: the mask (see EditMask.h) says which character may stand at
// each position. The caret always selects one editable position, typing overwrites it, literals
// are skipped, refused characters beep, and leaving or Enter validates the whole text. Escape
// restores the text the control had when it was entered.
#include <string>

#include "controls/EditMask.h"
#include "controls/FSEdit.h"
#include "rtl/SysUtils.h"

class EDBEditError : public Exception {
public:
    using Exception::Exception;
};

class TFSCustomMaskEdit : public TFSCustomEdit {
    VC_CLASS(TFSCustomMaskEdit, TFSCustomEdit)
public:
    static constexpr const char* InvalidInputMessage =
        "Invalid input value.  Use escape key to abandon changes";
    static constexpr const char* InvalidValueMessage = "Invalid input value";

    explicit TFSCustomMaskEdit(TComponent* AOwner);

    const TEditMask& EditMask() const { return FEditMask; }
    void SetEditMask(const TEditMask& Value);
    bool IsMasked() const { return FMask.Masked(); }
    const TEditMaskEngine& Mask() const { return FMask; }
    // The window's text with literals and blanks.
    std::string EditText() const { return TCustomEdit::GetText(); }
    void SetEditText(const std::string& Value);
    // The value: without the literals unless the mask saves them.
    std::string Text() const;
    void SetMaskedText(const std::string& Value);
    int MaxLength() const { return TCustomEdit::MaxLength(); }
    void SetMaxLength(int Value);

    virtual bool EditCanModify() { return true; }
    virtual void Reset();
    // -1: valid; else the first position that fails.
    virtual int Validate(const std::string& Value);
    [[noreturn]] virtual void ValidateError();
    virtual void ValidateEdit();
    void Clear() { SetMaskedText(""); }
    int CaretPosition() const { return FCaretPos; }

    void WndProc(TMessage& Message) override;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void KeyPress(char32_t& Key) override;

private:
    std::u16string EditText16() const;
    void SetCursor(int Pos);
    void CheckCursor();
    void SetSel(int Start, int End);
    void GetSel(int& Start, int& End);
    void Apply(const TMaskEditResult& R);
    void DeleteKeys(TEditMaskEngine::TDeleteKey Key);
    void ArrowKey(Word Key, TShiftState Shift);
    void Paste();

    TEditMask FEditMask;
    TEditMaskEngine FMask;
    bool FReEntering = false;
    bool FUserEdit = false;
    int FCaretPos = 0;
    int FPressX = 0;
    std::string FOldValue;
};

class TFSMaskEdit : public TFSCustomMaskEdit {
    VC_CLASS(TFSMaskEdit, TFSCustomMaskEdit)
public:
    using TFSCustomMaskEdit::TFSCustomMaskEdit;
};
