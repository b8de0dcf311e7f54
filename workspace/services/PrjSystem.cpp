// Project helpers: power, the shell, processes, the message pump and control states.
#include <unistd.h>

#include "controls/QZMsgBox.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "rtl/SysUtils.h"
#include "shell/SystemControl.h"
#include "vcl/Bitmap.h"
#include "vcl/ComboBoxes.h"
#include "vcl/Controls.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "win/WinApi.h"
#include "workspace/services/PrjUtils.h"

bool ShutdownComputer() {
    return shell::SystemControl().PowerOff();
}

bool ShellOpen(const std::string& Target) {
    return WideShellExecute(0, "open", Target, "", "", SW_SHOW) > 32;
}

bool KillProcessByName(const std::string& Name) {
    if (Name.empty()) return false;
    const std::string want = UpperCase(Name);
    // The program on this platform carries no ".exe".
    const std::string bare = want.size() > 4 && want.compare(want.size() - 4, 4, ".EXE") == 0
                                 ? want.substr(0, want.size() - 4)
                                 : want;
    bool last = false;
    for (const shell::TProcessInfo& p : shell::ListUserProcesses()) {
        std::string exe = UpperCase(p.Exe), file = UpperCase(WideExtractFileName(p.Exe));
        if (file == want || file == bare || exe == want)
            last = shell::SystemControl().TerminateProcess(p.Pid);
    }
    return last;
}

void DelayWithMessages(uint32_t Milliseconds) {
    const DWORD start = GetTickCount();
    do {
        if (Application) Application->ProcessMessages();
        ::usleep(1000);
    } while (GetTickCount() - start < Milliseconds);
}

bool ControlInList(TControl* Control, const std::vector<TControl*>& List) {
    for (TControl* c : List)
        if (c == Control) return true;
    return false;
}

void EnableControlsExcept(TWinControl* Parent, bool Enabled, const std::vector<TControl*>& Except) {
    if (!Parent) return;
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        TControl* c = Parent->Controls(i);
        if (!c || ControlInList(c, Except)) continue;
        c->SetEnabled(Enabled);
        if (auto* w = dynamic_cast<TWinControl*>(c)) EnableControlsExcept(w, Enabled, Except);
    }
}

void FitDropDownToRows(TCustomCombo* Box) {
    if (!Box || !Box->HandleAllocated()) return;
    TBitmap measure;
    measure.Canvas()->Font()->Assign(Box->Font());
    TStrings* rows = Box->Items();
    int width = Box->Width();
    // With more rows than the list shows, a scroll bar takes room beside them.
    const bool fits = rows->Count() - 1 <= Box->DropDownCount();
    for (int i = 0; i < rows->Count(); ++i) {
        const int w = measure.Canvas()->TextWidth(rows->Get(i));
        if (fits && w > width - 5) width = w + 8;
        if (!fits && w > width - 25) width = w + 25;
    }
    SendMessage(Box->Handle(), CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
}

void MinimizeThroughMainForm(TCustomForm* Main) {
    if (!Main) return;
    if (Main->HandleAllocated()) {
        if (!CanMinimizeWindow(Main->Handle())) return;
        EnableWindow(Main->Handle(), TRUE);
    }
    Main->SetWindowState(wsMinimized);
}

bool SelectDirectory(const std::string& Caption, const std::string& Root, std::string& Folder, int Options,
                     TWinControl* Owner) {
    return SelectDirectory(Caption, Root, Folder, Options, Owner, TFolderPurpose::Any);
}

bool SelectDirectory(const std::string& Caption, const std::string& Root, std::string& Folder, int Options,
                     TWinControl* Owner, TFolderPurpose Purpose) {
    // The dialog is modal over the application's windows whoever the owner is.
    (void)Owner;
    if (!Folder.empty() && !WideDirectoryExists(Folder)) Folder.clear();
    TSelectDirExtOpts opts;
    if (Options & 1) opts.Include(sdNewFolder);
    if (Options & 2) opts.Include(sdShowEdit);
    if (Options & 8) opts.Include(sdNewUI);
    if (Options & 32) opts.Include(sdValidateDir);
    return ::SelectDirectory(Caption, Root, Folder, opts, Purpose);
}

// The system's box is the program's own skinned one. The answers are the same numbers: the
// framework's modal results are the system's IDOK, IDCANCEL, IDYES and IDNO.
int ShowMessageBoxW(HWND Owner, const std::string& Text, const std::string& Caption, uint32_t Flags) {
    (void)Owner; // the box is modal over every window of the program
    constexpr uint32_t ButtonsMask = 0x0F, IconMask = 0xF0;
    constexpr uint32_t OkOnly = 0, OkCancel = 1, YesNoCancel = 3, YesNo = 4;
    constexpr uint32_t IconError = 0x10, IconWarning = 0x30;
    TMsgBoxStyle style = 0;
    switch (Flags & ButtonsMask) {
    case OkOnly:
        style = (Flags & IconMask) == IconError ? 6 : (Flags & IconMask) == IconWarning ? 9 : 0;
        break;
    case OkCancel:
        style = 1;
        break;
    case YesNoCancel:
        style = 2;
        break;
    case YesNo:
        style = 3;
        break;
    default:
        // No skinned box has these buttons: like a box that could not be shown.
        WriteLog("No message box with the buttons " + std::to_string(Flags & ButtonsMask) + ": " + Text);
        return 0;
    }
    const int answer = ShowMsgBox(Caption, Text, style);
    return answer > 0 ? answer : 0;
}
