#pragma once
// The open, save and folder dialog drawn from the skin, for when the desktop's chooser does
// not answer: places, a path box that completes, the folder's entries in sortable columns
// (name, size, type, date), the filters, and the keys users know (Shift and Ctrl selection,
// type-ahead, Backspace or Alt+Up to the parent, Enter, Esc).
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "skin/SkinForm.h"
#include "vcl/FileChooser.h"
#include "vcl/ListControls.h"

class TFSEdit;
class TFSListBox;
class TFSListView;
class TFSListItem;
class TFSListColumn;
class TFSComboBox;
class TFSButton;
struct NMLVCUSTOMDRAW;

struct TChooserEntry {
    std::string Name;
    bool Folder = false;
    uintmax_t Size = 0;
    std::time_t Modified = 0;
    std::string Type; // the extension in capitals, "Folder" for folders
};

enum class TChooserSort { Name, Size, Type, Modified };

// The entries of a folder that the dialog shows: hidden ones only when asked, folders always,
// files when they match the filter (none in the folder dialog); folders first, then by Sort.
std::vector<TChooserEntry> ListChooserFolder(const std::string& Folder, TFileDialogKind Kind,
                                             const TFileFilter& Filter, THiddenFiles Hidden);
void SortChooserEntries(std::vector<TChooserEntry>& Entries, TChooserSort Sort, bool Descending);
// What Tab completes a typed path to: the longest start shared by the entries of its folder
// that begin with its last part (a folder gets its "/"); the text itself when none does.
std::string CompleteChooserPath(const std::string& Typed, const std::string& Folder);
// The name box's text for selected files: one name as it is; several each in quotes, a quote or
// backslash inside a name escaped with a backslash.
std::string QuoteChooserNames(const std::vector<std::string>& Names);
// The names of a name box's text: quoted names when the whole text is a row of them, else the
// text as one name.
std::vector<std::string> SplitChooserNames(const std::string& Text);

class TFileChooserForm : public TSkinForm {
    VC_CLASS(TFileChooserForm, TSkinForm)
public:
    explicit TFileChooserForm(const TFileChooserRequest& Request);
    ~TFileChooserForm() override;

    void Open(const std::string& Folder);
    const std::string& Folder() const { return FFolder; }
    const std::vector<TChooserEntry>& Entries() const { return FEntries; }
    TFileChooserAnswer Answer() const;

    TFSEdit* edPath = nullptr;
    TFSListBox* lbPlaces = nullptr;
    TFSListView* lvFiles = nullptr;
    TFSEdit* edName = nullptr;
    TFSComboBox* cbFilter = nullptr;
    TFSButton* btnNewFolder = nullptr;
    TFSButton* btnOk = nullptr;
    TFSButton* btnCancel = nullptr;

    void WndProc(TMessage& Message) override;

private:
    void Build();
    void AddPlaces();
    void Refill(const std::string& Focus = {});
    int FocusedRow() const;
    std::vector<int> SelectedRows() const;
    // Focuses a row, and selects it unless told not to.
    void FocusRow(int Row, bool Select = true);
    std::string Join(const std::string& Name) const;
    void GoUp();
    void GoToTyped(const std::string& Text);
    void Choose(const std::vector<std::string>& Paths);
    void OpenOrChoose();
    void AcceptName();
    void ChooseTypedFiles(const std::vector<std::string>& Names);
    void SelectAllRows();
    // The name box shows the files selected in the list.
    void ShowSelectedNames();
    void TypeAhead(char32_t Ch);
    void FilesWindowProc(TMessage& M);
    void NameWindowProc(TMessage& M);
    void MarkSelectedRow(NMLVCUSTOMDRAW& CD);

    void PlacesDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
    void FilesData(TObject* Sender, TFSListItem* Item);
    void FilesColumnClick(TObject* Sender, TFSListColumn* Column);
    void FilesDblClick(TObject* Sender);
    void FilesKeyPress(TObject* Sender, char& Key);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void PlacesClick(TObject* Sender);
    void FilterSelect(TObject* Sender);
    void NewFolderClick(TObject* Sender);
    void OkClick(TObject* Sender);
    void Shown(TObject* Sender);

    TFileChooserRequest FRequest;
    int FCallerFilters = 0;
    std::string FFolder;
    std::vector<TChooserEntry> FEntries;
    std::vector<std::string> FPlaces;
    TChooserSort FSort = TChooserSort::Name;
    bool FDescending = false;
    std::string FTyped; // type-ahead so far
    DWORD FTypedAt = 0;
    std::vector<std::string> FChosen;
    TWndMethod FFilesProc;
    TWndMethod FNameProc;
    bool FClicking = false;
    bool FSelectNamesOnUp = false;
    std::string FShownNames; // the name box's text as the rows picked last set it
    // The row selected because the folder just opened, until the user touches the list.
    bool FAutoSelected = false;
    bool FRefilling = false;
    std::string FListedFolder; // the folder the list was last filled from
};

// Runs the skinned dialog; the framework's plain one when no skin is loaded.
TFileChooserAnswer RunSkinnedFileChooser(const TFileChooserRequest& Request);
