#pragma once
// The common dialogs: open and save file and choose folder (the desktop's chooser first, see
// FileChooser.h), choose font (families from fontconfig) and choose colour, made of our own
// windows. Each runs modally over the active form and answers true when the user confirmed.
#include <string>
#include <vector>

#include "rtl/StringList.h"
#include "vcl/Forms.h"

enum TOpenOption {
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofShowHelp,
    ofNoValidate,
    ofAllowMultiSelect,
    ofExtensionDifferent,
    ofPathMustExist,
    ofFileMustExist,
    ofCreatePrompt,
    ofShareAware,
    ofNoReadOnlyReturn,
    ofNoTestFileCreate,
    ofNoNetworkButton,
    ofNoLongNames,
    ofOldStyleDialog,
    ofNoDereferenceLinks,
    ofEnableIncludeNotify,
    ofEnableSizing,
    ofDontAddToRecent,
    ofForceShowHidden
};
VC_DECLARE_ENUM(TOpenOption)
using TOpenOptions = TSet<TOpenOption>;

class TCommonDialog : public TComponent {
    VC_CLASS(TCommonDialog, TComponent)
public:
    using TComponent::TComponent;
    virtual bool Execute() = 0;
    TNotifyEvent OnShow, OnClose;
};

// One filter of a filter text "Description|*.a;*.b|Other|*.*".
struct TFileFilter {
    std::string Description;
    std::vector<std::string> Patterns; // trimmed, never empty ("*" when none were given)
};
std::vector<TFileFilter> ParseFileFilter(const std::string& Filter);
// Whether a file name matches one of the patterns (case-insensitive, "*" and "?").
bool MatchesFileFilter(const std::string& Name, const TFileFilter& Filter);

enum class TFileDialogKind { Open, Save, Folder };

// What a dialog's files are for: each purpose starts where it was last used, else in the
// user's folder for it. Any: judged from the filters (a folder dialog: the folders files come
// from). Output: where the program writes, which no other dialog's folder stands for.
enum class TFolderPurpose { Any, Video, Audio, Pictures, Other, Output };
TFolderPurpose PurposeOfFilters(const std::vector<TFileFilter>& Filters);
// Where a dialog starts: Initial when it is a folder other than the program's; else the folder
// last used for Kind and Purpose; else the user's folder for Purpose (Videos, Music,
// Pictures); else the home.
std::string DialogStartFolder(TFileDialogKind Kind, TFolderPurpose Purpose, const std::string& Initial);
void RememberDialogFolder(TFileDialogKind Kind, TFolderPurpose Purpose, const std::string& Folder);
// Where the last folders are kept between runs: the program gives its configuration at start;
// without one they are kept for the run only. Keys look like "OpenVideo" or "Folder".
struct TDialogFolderStore {
    std::string (*Read)(const std::string& Key) = nullptr;
    void (*Write)(const std::string& Key, const std::string& Folder) = nullptr;
};
void SetDialogFolderStore(const TDialogFolderStore& Store);

class TOpenDialog : public TCommonDialog {
    VC_CLASS(TOpenDialog, TCommonDialog)
public:
    explicit TOpenDialog(TComponent* AOwner);
    bool Execute() override;

    std::string Title;
    std::string FileName;   // full path of the (first) chosen file
    std::string Filter;     // "Description|patterns|..."
    int FilterIndex = 1;    // 1-based
    std::string InitialDir; // empty: see DialogStartFolder
    std::string DefaultExt; // added to a typed name without an extension (no dot)
    TFolderPurpose Purpose = TFolderPurpose::Any;
    TOpenOptions Options{ofHideReadOnly, ofEnableSizing};
    TStrings* Files() { return &FFiles; }

protected:
    virtual TFileDialogKind Kind() const { return TFileDialogKind::Open; }

private:
    TStringList FFiles;
};

class TSaveDialog : public TOpenDialog {
    VC_CLASS(TSaveDialog, TOpenDialog)
public:
    using TOpenDialog::TOpenDialog;

protected:
    TFileDialogKind Kind() const override { return TFileDialogKind::Save; }
};

class TOpenPictureDialog : public TOpenDialog {
    VC_CLASS(TOpenPictureDialog, TOpenDialog)
public:
    explicit TOpenPictureDialog(TComponent* AOwner);
};

// The folder picker: true with the chosen folder in Directory. sdNewFolder adds a button that
// makes a folder (named by the edit, else "New folder"); sdShowEdit shows the edit for a typed
// folder; sdValidateDir refuses a typed folder that does not exist ("\"%s\" is an invalid
// path") and keeps the dialog open. The other options are accepted and change nothing here.
enum TSelectDirExtOpt { sdNewFolder, sdShowEdit, sdShowShares, sdNewUI, sdShowFiles, sdValidateDir };
VC_DECLARE_ENUM(TSelectDirExtOpt)
using TSelectDirExtOpts = TSet<TSelectDirExtOpt>;
bool SelectDirectory(const std::string& Caption, const std::string& Root, std::string& Directory,
                     TSelectDirExtOpts Options = {sdNewUI, sdShowEdit},
                     TFolderPurpose Purpose = TFolderPurpose::Any);

class TFontDialog : public TCommonDialog {
    VC_CLASS(TFontDialog, TCommonDialog)
public:
    explicit TFontDialog(TComponent* AOwner);
    bool Execute() override;
    TFont* Font() { return &FFont; }
    void SetFont(TFont* v) { FFont.Assign(v); }

private:
    TFont FFont;
};

class TColorDialog : public TCommonDialog {
    VC_CLASS(TColorDialog, TCommonDialog)
public:
    using TCommonDialog::TCommonDialog;
    bool Execute() override;
    TColor Color = clBlack;
};

// Font family names the system offers (fontconfig), sorted, without duplicates.
std::vector<std::string> FontFamilies();

// A font window of the program's own in place of the framework's plain one: it starts from Font
// and changes it when the user chooses; Unavailable (no skin) puts the plain one back.
enum class TFontChoice { Chosen, Cancelled, Unavailable };
using TFontChooser = TFontChoice (*)(TFont& Font);
void SetFontChooser(TFontChooser Chooser); // nullptr: the plain dialog

// Called with each dialog's form once it shows and has the focus (tests drive dialogs by
// keys from here); nullptr for none.
using TDialogShownHook = void (*)(TForm* Dialog);
void SetDialogShownHook(TDialogShownHook Hook);
// Dialogs made outside the framework (the skinned file dialog) call the hook the same way.
void CallDialogShownHook(TForm* Dialog);
