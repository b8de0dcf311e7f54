#include "controls/FSMaskEdit.h"

#include <algorithm>

#include "rtl/ScopeGuard.h"
#include "vcl/StdWindowsInternal.h"

VC_PUBLISH(TFSCustomMaskEdit) {}

VC_PUBLISH(TFSMaskEdit) {
    P.Prop("BorderColor", &TFSMaskEdit::BorderColor, &TFSMaskEdit::SetBorderColor).Default(clWindowFrame);
    P.Prop("SkinName", &TFSMaskEdit::SkinName, &TFSMaskEdit::SetSkinName)
        .Stored(&TFSMaskEdit::SkinNameStored);
    P.Prop("EditMask", &TFSMaskEdit::EditMask, &TFSMaskEdit::SetEditMask).NoDefault();
    P.Prop("Text", &TFSMaskEdit::Text, &TFSMaskEdit::SetMaskedText).NoDefault();
}

TFSCustomMaskEdit::TFSCustomMaskEdit(TComponent* AOwner) : TFSCustomEdit(AOwner) {}

std::u16string TFSCustomMaskEdit::EditText16() const {
    return Utf8ToUtf16(EditText());
}

void TFSCustomMaskEdit::SetEditText(const std::string& Value) {
    if (Value == EditText()) return;
    TCustomEdit::SetText(Value);
    CheckCursor();
}

void TFSCustomMaskEdit::SetEditMask(const TEditMask& Value) {
    if (Value == FEditMask) return;
    if (ComponentState().Contains(csDesigning) && !ComponentState().Contains(csLoading) && !Value.empty())
        TCustomEdit::SetText("");
    int selStart = 0, selEnd = 0;
    if (HandleAllocated()) GetSel(selStart, selEnd);
    // The value carries over from the old mask's editable positions, or the whole plain text.
    std::u16string value = FMask.Masked() ? FMask.Unformatted(EditText16()) : EditText16();
    if (FMask.Masked())
        for (char16_t& c : value)
            if (c == FMask.Blank()) c = u'\0';
    FEditMask = Value;
    FMask.SetMask(Value);
    if (FMask.Masked()) {
        for (char16_t& c : value)
            if (c == u'\0') c = FMask.Blank();
        TCustomEdit::SetText(Utf16ToUtf8(FMask.FormatValue(value, FMask.Blank())));
    } else {
        value.erase(std::remove(value.begin(), value.end(), u'\0'), value.end());
        TCustomEdit::SetText(Utf16ToUtf8(value));
    }
    TCustomEdit::SetMaxLength(FMask.Masked() ? FMask.MaxChars() : 0);
    if (Focused() && !ComponentState().Contains(csDesigning)) SetCursor(selStart);
}

void TFSCustomMaskEdit::SetMaxLength(int Value) {
    TCustomEdit::SetMaxLength(FMask.Masked() ? FMask.MaxChars() : Value);
}

std::string TFSCustomMaskEdit::Text() const {
    if (!FMask.Masked()) return EditText();
    return Utf16ToUtf8(FMask.TextFromEditText(EditText16()));
}

void TFSCustomMaskEdit::SetMaskedText(const std::string& Value) {
    if (!FMask.Masked()) {
        TCustomEdit::SetText(Value);
        return;
    }
    std::u16string edit = FMask.EditTextFromText(Utf8ToUtf16(Value));
    if (ComponentState().Contains(csDesigning) && !ComponentState().Contains(csLoading) &&
        FMask.Validate(edit) >= 0)
        throw EDBEditError(InvalidValueMessage);
    SetEditText(Utf16ToUtf8(edit));
}

void TFSCustomMaskEdit::Reset() {
    if (!Modified()) return;
    TCustomEdit::SetText(FOldValue);
    SetModified(false);
}

int TFSCustomMaskEdit::Validate(const std::string& Value) {
    return FMask.Validate(Utf8ToUtf16(Value));
}

void TFSCustomMaskEdit::ValidateError() {
    MessageBeep(0);
    throw EDBEditError(InvalidInputMessage);
}

void TFSCustomMaskEdit::ValidateEdit() {
    if (!FMask.Masked() || !Modified()) return;
    int pos = Validate(EditText());
    if (pos < 0) return;
    if (!ComponentState().Contains(csDesigning)) {
        FReEntering = true;
        if (CanFocus() && !Focused()) SetFocus();
    }
    SetCursor(pos);
    ValidateError();
}

void TFSCustomMaskEdit::GetSel(int& Start, int& End) {
    DWORD s = 0, e = 0;
    if (HandleAllocated())
        SendMessage(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    Start = static_cast<int>(s);
    End = static_cast<int>(e);
}

void TFSCustomMaskEdit::SetSel(int Start, int End) {
    if (HandleAllocated()) SendMessage(Handle(), EM_SETSEL, static_cast<WPARAM>(Start), End);
}

void TFSCustomMaskEdit::SetCursor(int Pos) {
    if (!HandleAllocated()) return;
    if (!FMask.Masked()) {
        int n = static_cast<int>(EditText16().size());
        Pos = std::clamp(Pos, 0, n);
        SetSel(Pos, Pos);
        FCaretPos = Pos;
        return;
    }
    Pos = std::max(Pos, 0);
    if (Pos >= FMask.MaxChars()) {
        Pos = FMask.MaxChars();
        SetSel(Pos, Pos);
    } else {
        SetSel(Pos, Pos + 1);
    }
    FCaretPos = Pos;
}

void TFSCustomMaskEdit::CheckCursor() {
    if (!HandleAllocated() || !FMask.Masked()) return;
    int s = 0, e = 0;
    GetSel(s, e);
    if (s == e) SetCursor(s);
}

void TFSCustomMaskEdit::Apply(const TMaskEditResult& R) {
    std::string text = Utf16ToUtf8(R.Text);
    if (text != EditText()) {
        // A change typed by the user keeps the value from entering, for Escape.
        TemporaryChange<bool> editing(FUserEdit, true);
        TCustomEdit::SetText(text);
        SetModified(true);
    }
    SetCursor(R.Caret);
}

void TFSCustomMaskEdit::DeleteKeys(TEditMaskEngine::TDeleteKey Key) {
    if (ReadOnly() || !EditCanModify()) return;
    int s = 0, e = 0;
    GetSel(s, e);
    TMaskEditResult r = FMask.Delete(EditText16(), {s, e}, Key);
    if (r.Typed == TMaskTyped::Refused) return;
    Apply(r);
}

void TFSCustomMaskEdit::ArrowKey(Word Key, TShiftState Shift) {
    int s = 0, e = 0;
    GetSel(s, e);
    if (Shift.Contains(ssShift)) {
        // The window extends the selection; the stored position follows it.
        FCaretPos = std::clamp(FCaretPos + (Key == VK_LEFT ? -1 : 1), 0, FMask.MaxChars());
        return;
    }
    if (e - s > 1) {
        SetCursor(FCaretPos == e ? FCaretPos - 1 : FCaretPos);
        return;
    }
    if (Key == VK_LEFT)
        SetCursor(FMask.PrevEditable(s - 1));
    else
        SetCursor(e == s ? s : FMask.NextEditable(e));
}

void TFSCustomMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
    TFSCustomEdit::KeyDown(Key, Shift);
    if (!FMask.Masked() || Key == 0 || Shift.Contains(ssAlt)) return;
    switch (Key) {
    case VK_LEFT:
    case VK_RIGHT:
        if (Shift.Contains(ssCtrl)) return;
        ArrowKey(Key, Shift);
        if (!Shift.Contains(ssShift)) Key = 0;
        return;
    case VK_UP:
    case VK_DOWN:
        Key = 0;
        return;
    case VK_HOME:
    case VK_END: {
        int to = Key == VK_HOME ? 0 : FMask.MaxChars();
        if (Shift.Contains(ssShift)) {
            int s = 0, e = 0;
            GetSel(s, e);
            int anchor = FCaretPos == s ? e : s;
            SetSel(std::min(anchor, to), std::max(anchor, to));
            FCaretPos = to;
        } else {
            SetCursor(to);
        }
        Key = 0;
        return;
    }
    case VK_DELETE:
        if (Shift.Contains(ssShift)) break;
        DeleteKeys(TEditMaskEngine::TDeleteKey::Delete);
        Key = 0;
        return;
    case VK_BACK:
        DeleteKeys(TEditMaskEngine::TDeleteKey::Backspace);
        Key = 0;
        return;
    default:
        break;
    }
    CheckCursor();
}

void TFSCustomMaskEdit::KeyUp(Word& Key, TShiftState Shift) {
    TFSCustomEdit::KeyUp(Key, Shift);
    if (FMask.Masked() && (Key == VK_LEFT || Key == VK_RIGHT) && Shift.Contains(ssCtrl)) CheckCursor();
}

void TFSCustomMaskEdit::KeyPress(char32_t& Key) {
    TFSCustomEdit::KeyPress(Key);
    if (!FMask.Masked() || Key == 0) return;
    // Select all, copy, paste and cut stay with the window.
    if (Key == 1 || Key == 3 || Key == 22 || Key == 24) return;
    const char32_t ch = Key;
    Key = 0;
    if (ch == 27) {
        Reset();
        return;
    }
    if (!EditCanModify() || ReadOnly() || ch == '\b') return;
    if (ch == '\r') {
        ValidateEdit();
        return;
    }
    int s = 0, e = 0;
    GetSel(s, e);
    TMaskEditResult r =
        ch < 0x10000 ? FMask.Type(EditText16(), {s, e}, static_cast<char16_t>(ch)) : TMaskEditResult{};
    if (ch >= 0x10000 || r.Typed == TMaskTyped::Refused) {
        MessageBeep(0);
        return;
    }
    Apply(r);
}

void TFSCustomMaskEdit::Paste() {
    int s = 0, e = 0;
    GetSel(s, e);
    TMaskEditResult r = FMask.Paste(EditText16(), {s, e}, ClipboardText(Handle()));
    if (r.Typed == TMaskTyped::Refused) MessageBeep(0);
    Apply(r);
}

void TFSCustomMaskEdit::WndProc(TMessage& M) {
    if (!FMask.Masked()) {
        TFSCustomEdit::WndProc(M);
        return;
    }
    switch (M.Msg) {
    case WM_CUT:
        SendMessage(Handle(), WM_COPY, 0, 0);
        DeleteKeys(TEditMaskEngine::TDeleteKey::Delete);
        return;
    case WM_PASTE:
        if (!ReadOnly() && EditCanModify()) Paste();
        return;
    case WM_LBUTTONDOWN:
        FPressX = GET_X_LPARAM(M.LParam);
        break;
    case WM_LBUTTONUP: {
        TFSCustomEdit::WndProc(M);
        int s = 0, e = 0;
        GetSel(s, e);
        FCaretPos = e > s && GET_X_LPARAM(M.LParam) > FPressX ? e : s;
        CheckCursor();
        return;
    }
    case WM_SETFOCUS:
        TFSCustomEdit::WndProc(M);
        CheckCursor();
        return;
    case CM_ENTER:
        if (!ComponentState().Contains(csDesigning)) {
            if (!FReEntering) {
                FOldValue = EditText();
                TFSCustomEdit::WndProc(M);
            }
            FReEntering = false;
            CheckCursor();
            return;
        }
        break;
    case CM_EXIT:
        if (!ComponentState().Contains(csDesigning)) {
            ValidateEdit();
            CheckCursor();
        }
        break;
    case CM_WANTSPECIALKEY:
        if (M.WParam == VK_ESCAPE && Modified()) {
            M.Result = 1;
            return;
        }
        break;
    case CM_TEXTCHANGED: {
        TFSCustomEdit::WndProc(M);
        if (!FUserEdit) FOldValue = EditText();
        int s = 0, e = 0;
        GetSel(s, e);
        if (HandleAllocated() && FMask.IsLiteral(s) && s < FMask.MaxChars()) SetCursor(FMask.NextEditable(s));
        return;
    }
    default:
        break;
    }
    TFSCustomEdit::WndProc(M);
}
