// The edit control of the framework over the "EDIT" window.
#include "vcl/Edits.h"

#include "gdi/Gdi.h"
#include "vcl/ChangeEvents.h"
#include "vcl/StdWindows.h"

VC_DEFINE_ENUM(TEditCharCase, "ecNormal", "ecUpperCase", "ecLowerCase")

LRESULT ControlColorAnswer(TWinControl* Control, HDC DC) {
    SetTextColor(DC, ColorToRGB(Control->Font()->Color()));
    SetBkColor(DC, ColorToRGB(Control->Brush()->Color()));
    return reinterpret_cast<LRESULT>(Control->Brush()->GetHandle());
}

// Published here so every edit built on this class reads the same properties from forms.
VC_PUBLISH(TCustomEdit) {
    P.Prop("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).Default(1);
    P.Prop("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle).Default(bsSingle);
    P.Prop("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Default(ecNormal);
    P.Prop("Ctl3D", &TCustomEdit::Ctl3D, &TCustomEdit::SetCtl3D).Default(1);
    P.Prop("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection).Default(1);
    P.Prop("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0);
    P.Prop("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(0);
    P.Prop("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar).Default(0);
    P.Prop("Text", &TCustomEdit::GetText, &TCustomEdit::SetText);
    P.Prop("OnChange", &TCustomEdit::OnChange, &TCustomEdit::OnChange);
}

VC_PUBLISH(TEdit) {}

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    ControlStyle = {csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
    FWidth = 121;
    FHeight = 25;
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
    TControl::SetAutoSize(true);
}

void TCustomEdit::CreateParams(TCreateParams& P) {
    TWinControl::CreateParams(P);
    RegisterStdWindowClasses();
    CreateSubClass(P, EditClassName);
    P.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL;
    if (FBorderStyle == bsSingle) {
        if (FCtl3D)
            P.ExStyle |= WS_EX_CLIENTEDGE;
        else
            P.Style |= WS_BORDER;
    }
    if (FReadOnly) P.Style |= ES_READONLY;
    if (!FHideSelection) P.Style |= ES_NOHIDESEL;
    if (FCharCase == ecUpperCase) P.Style |= ES_UPPERCASE;
    if (FCharCase == ecLowerCase) P.Style |= ES_LOWERCASE;
    if (FPasswordChar) P.Style |= ES_PASSWORD;
}

void TCustomEdit::CreateWnd() {
    FCreating = true;
    TWinControl::CreateWnd();
    FCreating = false;
    HWND h = FHandle;
    SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->GetHandle()), 0);
    SendMessage(h, EM_SETLIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
    if (FPasswordChar) SendMessage(h, EM_SETPASSWORDCHAR, static_cast<unsigned char>(FPasswordChar), 0);
    SendMessage(h, EM_SETMODIFY, FModified ? TRUE : FALSE, 0);
    AdjustHeight();
}

void TCustomEdit::DestroyWnd() {
    FModified = Modified();
    FText = GetText();
    TWinControl::DestroyWnd();
}

std::string TCustomEdit::GetText() const {
    if (!FHandle) return FText;
    int n = GetWindowTextLength(FHandle);
    std::string t(static_cast<size_t>(n) + 1, '\0');
    int got = GetWindowText(FHandle, t.data(), n + 1);
    t.resize(static_cast<size_t>(got < 0 ? 0 : got));
    return t;
}

void TCustomEdit::SetAutoSize(bool v) {
    TControl::SetAutoSize(v);
    AdjustHeight();
}

int TCustomEdit::AutoHeight() {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font()->GetHandle());
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    return tm.tmHeight + (FBorderStyle == bsSingle ? (FCtl3D ? 8 : 6) : 2);
}

bool TCustomEdit::CanAutoSize(int&, int& NewHeight) {
    if (ComponentState().Contains(csLoading)) return false;
    NewHeight = AutoHeight();
    return true;
}

void TCustomEdit::AdjustHeight() {
    if (!AutoSize() || ComponentState().Contains(csLoading)) return;
    int h = AutoHeight();
    if (h != Height()) SetHeight(h);
}

void TCustomEdit::SetBorderStyle(TBorderStyle v) {
    if (v == FBorderStyle) return;
    FBorderStyle = v;
    AdjustHeight();
    if (HandleAllocated()) RecreateWnd();
}
void TCustomEdit::SetCharCase(TEditCharCase v) {
    if (v == FCharCase) return;
    FCharCase = v;
    if (HandleAllocated()) RecreateWnd();
}
void TCustomEdit::SetCtl3D(bool v) {
    if (v == FCtl3D) return;
    FCtl3D = v;
    AdjustHeight();
    if (HandleAllocated()) RecreateWnd();
}
void TCustomEdit::SetHideSelection(bool v) {
    if (v == FHideSelection) return;
    FHideSelection = v;
    if (HandleAllocated()) RecreateWnd();
}
void TCustomEdit::SetMaxLength(int v) {
    FMaxLength = v < 0 ? 0 : v;
    if (HandleAllocated()) SendMessage(FHandle, EM_SETLIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
}
void TCustomEdit::SetPasswordChar(char v) {
    if (v == FPasswordChar) return;
    FPasswordChar = v;
    if (HandleAllocated()) {
        SendMessage(FHandle, EM_SETPASSWORDCHAR, static_cast<unsigned char>(v), 0);
        Invalidate();
    }
}
void TCustomEdit::SetReadOnly(bool v) {
    FReadOnly = v;
    if (HandleAllocated()) SendMessage(FHandle, EM_SETREADONLY, v ? TRUE : FALSE, 0);
}
bool TCustomEdit::Modified() {
    return HandleAllocated() ? SendMessage(FHandle, EM_GETMODIFY, 0, 0) != 0 : FModified;
}
void TCustomEdit::SetModified(bool v) {
    FModified = v;
    if (HandleAllocated()) SendMessage(FHandle, EM_SETMODIFY, v ? TRUE : FALSE, 0);
}

int TCustomEdit::SelStart() {
    DWORD s = 0, e = 0;
    SendMessage(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    return static_cast<int>(s);
}
void TCustomEdit::SetSelStart(int v) {
    SendMessage(Handle(), EM_SETSEL, static_cast<WPARAM>(v), v);
}
int TCustomEdit::SelLength() {
    DWORD s = 0, e = 0;
    SendMessage(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    return static_cast<int>(e - s);
}
void TCustomEdit::SetSelLength(int v) {
    int s = SelStart();
    SendMessage(Handle(), EM_SETSEL, static_cast<WPARAM>(s), s + (v < 0 ? 0 : v));
}
std::string TCustomEdit::SelText() {
    std::u16string t = Utf8ToUtf16(GetText());
    int s = SelStart(), n = SelLength();
    if (s < 0 || s > static_cast<int>(t.size())) return {};
    return Utf16ToUtf8(std::u16string_view(t).substr(s, n));
}
void TCustomEdit::SetSelText(const std::string& v) {
    SendMessage(Handle(), EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(v.c_str()));
}
void TCustomEdit::SelectAll() {
    if (HandleAllocated()) SendMessage(FHandle, EM_SETSEL, 0, -1);
}
void TCustomEdit::ClearSelection() {
    SendMessage(Handle(), WM_CLEAR, 0, 0);
}
void TCustomEdit::CopyToClipboard() {
    SendMessage(Handle(), WM_COPY, 0, 0);
}
void TCustomEdit::CutToClipboard() {
    SendMessage(Handle(), WM_CUT, 0, 0);
}
void TCustomEdit::PasteFromClipboard() {
    SendMessage(Handle(), WM_PASTE, 0, 0);
}
void TCustomEdit::Undo() {
    if (HandleAllocated()) SendMessage(FHandle, WM_UNDO, 0, 0);
}
void TCustomEdit::ClearUndo() {
    if (HandleAllocated()) SendMessage(FHandle, EM_EMPTYUNDOBUFFER, 0, 0);
}
bool TCustomEdit::CanUndo() {
    return HandleAllocated() && SendMessage(FHandle, EM_CANUNDO, 0, 0) != 0;
}

void TCustomEdit::Change() {
    FireChange(this, OnChange, this);
}

void TCustomEdit::WndProc(TMessage& M) {
    switch (M.Msg) {
    case CN_COMMAND:
        if (HIWORD(M.WParam) == EN_CHANGE && !FCreating) {
            FText = GetText();
            Change();
        }
        return;
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC:
        M.Result = ControlColorAnswer(this, reinterpret_cast<HDC>(M.WParam));
        return;
    case CM_ENTER:
        TWinControl::WndProc(M);
        if (FAutoSelect && !ControlState.Contains(csLButtonDown)) SelectAll();
        return;
    case CM_FONTCHANGED:
        TWinControl::WndProc(M);
        if (HandleAllocated())
            SendMessage(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->GetHandle()), 1);
        AdjustHeight();
        return;
    case WM_SETTEXT:
        // The window's change notification reports the new text; the framework's own
        // text-change message follows it.
        TWinControl::WndProc(M);
        return;
    default:
        break;
    }
    TWinControl::WndProc(M);
}
