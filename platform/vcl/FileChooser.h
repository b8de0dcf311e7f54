#pragma once
// What the open, save and folder dialogs ask and get back, whoever draws them: the desktop's
// file chooser (the portal over the session bus) first, else the fallback the program
// registered, else the framework's plain dialog.
#include <cstdint>
#include <string>
#include <vector>

#include "vcl/Dialogs.h"

enum class TMultiSelect { No, Yes };
enum class THiddenFiles { Hide, Show };

struct TFileChooserRequest {
    TFileDialogKind Kind = TFileDialogKind::Open;
    std::string Title;
    std::vector<TFileFilter> Filters; // never empty
    int FilterIndex = 1;              // 1-based into Filters
    TMultiSelect Multiple = TMultiSelect::No;
    THiddenFiles Hidden = THiddenFiles::Hide;
    std::string Folder;              // where it starts; an existing folder
    std::string Name;                // the proposed name (save)
    TSelectDirExtOpts FolderOptions; // folder dialog only
    uintptr_t ParentWindow = 0;      // the X window it belongs to, 0 for none
};

enum class TChooserOutcome { Chosen, Cancelled, Unavailable };

struct TFileChooserAnswer {
    TChooserOutcome Outcome = TChooserOutcome::Unavailable;
    std::vector<std::string> Paths; // absolute, as the user chose them
    int FilterIndex = 0;            // 1-based filter the user ended with, 0 when not known
    std::string Folder;             // the folder shown last (the plain dialog), else empty
};

// The desktop's file chooser (org.freedesktop.portal.FileChooser on the session bus). Waits
// for its answer while the program's own messages go on; the program's windows are disabled
// meanwhile. Unavailable when there is no bus, no portal or the portal failed.
TFileChooserAnswer AskPortalFileChooser(const TFileChooserRequest& Request);

// A dialog of the program's own that stands in when the portal does not answer; nullptr
// puts back the framework's plain dialog.
using TFileChooserFallback = TFileChooserAnswer (*)(const TFileChooserRequest& Request);
void SetFileChooserFallback(TFileChooserFallback Fallback);

// The portal first, then the fallback.
TFileChooserAnswer ChooseFiles(const TFileChooserRequest& Request);

// The framework's plain dialog.
TFileChooserAnswer RunPlainFileChooser(const TFileChooserRequest& Request);

// "file:///a%20b" to "/a b"; empty for anything that is not a local absolute path.
std::string FileUriToPath(const std::string& Uri);
// The portal's name of an X window: "x11:" and the id in hexadecimal; empty for none.
std::string PortalParentWindow(uintptr_t XWindow);
// A pattern as the portal's (case-sensitive) globs match it without regard to case:
// "*.mp4" becomes "*.[mM][pP]4".
std::string CaseFreeGlob(const std::string& Pattern);
