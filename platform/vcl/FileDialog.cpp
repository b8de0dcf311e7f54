// The open, save and folder dialogs: a form of our own with the folder's entries in a list box,
// a name edit that also takes typed paths and patterns, the filters in a combo box, and a
// button that shows hidden entries. The last folder of each kind of dialog is remembered.
#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "rtl/SysUtils.h"
#include "vcl/Dialogs.h"
#include "vcl/DialogsInternal.h"
#include "vcl/FileChooser.h"
#include "vcl/Screen.h"
#include "vcl/StdCtrls.h"
#include "win/WinSystem.h"

namespace fs = std::filesystem;

VC_DEFINE_ENUM(TOpenOption, "ofReadOnly", "ofOverwritePrompt", "ofHideReadOnly", "ofNoChangeDir",
               "ofShowHelp", "ofNoValidate", "ofAllowMultiSelect", "ofExtensionDifferent", "ofPathMustExist",
               "ofFileMustExist", "ofCreatePrompt", "ofShareAware", "ofNoReadOnlyReturn",
               "ofNoTestFileCreate", "ofNoNetworkButton", "ofNoLongNames", "ofOldStyleDialog",
               "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing", "ofDontAddToRecent",
               "ofForceShowHidden")

VC_DEFINE_ENUM(TSelectDirExtOpt, "sdNewFolder", "sdShowEdit", "sdShowShares", "sdNewUI", "sdShowFiles",
               "sdValidateDir")

namespace {
TDialogShownHook GShownHook = nullptr;
constexpr size_t MaxEntries = 100000; // a bound on one folder's listing
constexpr UINT WM_DIALOGSHOWN = WM_APP + 0x319;

struct TEntry {
    std::string Name;
    bool Folder = false;
};
} // namespace

void SetDialogShownHook(TDialogShownHook Hook) {
    GShownHook = Hook;
}

void CallDialogShownHook(TForm* Dialog) {
    if (GShownHook) GShownHook(Dialog);
}

void TDialogForm::WndProc(TMessage& M) {
    if (M.Msg == WM_DIALOGSHOWN) {
        if (GShownHook) GShownHook(this);
        return;
    }
    TForm::WndProc(M);
}

void TDialogForm::Run(TWinControl* First) {
    SetPosition(poScreenCenter);
    SetActiveControl(First);
    OnShow = MakeEvent<&TDialogForm::Shown>(this);
}

void TDialogForm::Shown(TObject*) {
    PostMessage(Handle(), WM_DIALOGSHOWN, 0, 0);
}

TButton* TDialogForm::AddButton(const std::string& Caption, TModalResult Result, int X, int Y) {
    auto* b = new TButton(this);
    b->SetParent(this);
    b->SetCaption(Caption);
    b->SetBounds(X, Y, 80, 26);
    b->SetModalResult(Result);
    return b;
}

std::vector<TFileFilter> ParseFileFilter(const std::string& Filter) {
    std::vector<TFileFilter> out;
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= Filter.size(); ++i)
        if (i == Filter.size() || Filter[i] == '|') {
            parts.push_back(Filter.substr(start, i - start));
            start = i + 1;
        }
    for (size_t i = 0; i + 1 < parts.size() || (i < parts.size() && !parts[i].empty()); i += 2) {
        TFileFilter f;
        f.Description = parts[i];
        std::string pats = i + 1 < parts.size() ? parts[i + 1] : "*";
        size_t s = 0;
        for (size_t k = 0; k <= pats.size(); ++k)
            if (k == pats.size() || pats[k] == ';') {
                std::string p = Trim(pats.substr(s, k - s));
                if (!p.empty()) f.Patterns.push_back(p == "*.*" ? "*" : p);
                s = k + 1;
            }
        if (f.Patterns.empty()) f.Patterns.push_back("*");
        out.push_back(std::move(f));
    }
    if (out.empty()) out.push_back(TFileFilter{"", {"*"}});
    return out;
}

bool MatchesFileFilter(const std::string& Name, const TFileFilter& Filter) {
    for (const std::string& p : Filter.Patterns)
        if (fnmatch(p.c_str(), Name.c_str(), FNM_CASEFOLD) == 0) return true;
    return false;
}

namespace {

// A message with one button; the text is the title.
void ShowError(const std::string& Text) {
    TDialogForm f(nullptr);
    f.SetCaption(Text);
    f.SetBounds(0, 0, 320, 90);
    auto* ok = f.AddButton("OK", mrOk, 120, 20);
    ok->SetDefault(true);
    ok->SetCancel(true);
    f.Run(ok);
    f.ShowModal();
}

class TFileDialogForm : public TDialogForm {
public:
    TFileDialogForm(TFileDialogKind Kind, const std::string& Title, const std::vector<TFileFilter>& Filters,
                    int FilterIndex, bool Multi, bool ShowHidden, TSelectDirExtOpts FolderOptions = {})
        : TDialogForm(nullptr), FKind(Kind), FFilters(Filters), FShowHidden(ShowHidden),
          FOptions(FolderOptions) {
        SetCaption(Title);
        SetBounds(0, 0, 520, 400);
        FPath = new TEdit(this);
        FPath->SetParent(this);
        FPath->SetBounds(10, 10, 500, 0);
        FPath->SetReadOnly(true);
        FPath->SetTabStop(false);
        FList = new TListBox(this);
        FList->SetParent(this);
        FList->SetBounds(10, 44, 500, 230);
        FList->SetMultiSelect(Multi);
        FList->OnDblClick = MakeEvent<&TFileDialogForm::ListDblClick>(this);
        FList->OnKeyDown = MakeEvent<&TFileDialogForm::ListKeyDown>(this);
        FList->OnClick = MakeEvent<&TFileDialogForm::ListClick>(this);
        FName = new TEdit(this);
        FName->SetParent(this);
        FName->SetBounds(10, 284, 320, 0);
        FFilter = new TComboBox(this);
        FFilter->SetStyle(csDropDownList);
        FFilter->SetParent(this);
        FFilter->SetBounds(340, 284, 170, 24);
        for (const TFileFilter& f : FFilters)
            FFilter->Items()->Add(f.Description);
        FFilter->SetItemIndex(std::clamp(FilterIndex - 1, 0, static_cast<int>(FFilters.size()) - 1));
        FFilter->OnSelect = MakeEvent<&TFileDialogForm::FilterSelect>(this);
        FFilter->SetVisible(Kind != TFileDialogKind::Folder);
        auto* hidden = AddButton("Hidden", mrNone, 10, 330);
        hidden->OnClick = MakeEvent<&TFileDialogForm::ToggleHidden>(this);
        if (Kind == TFileDialogKind::Folder) {
            FName->SetVisible(FOptions.Contains(sdShowEdit));
            if (FOptions.Contains(sdNewFolder))
                AddButton("New folder", mrNone, 100, 330)->OnClick =
                    MakeEvent<&TFileDialogForm::NewFolder>(this);
        }
        FOk = AddButton(Kind == TFileDialogKind::Save     ? "Save"
                        : Kind == TFileDialogKind::Folder ? "Choose"
                                                          : "Open",
                        mrNone, 340, 330);
        FOk->SetDefault(true);
        FOk->OnClick = MakeEvent<&TFileDialogForm::OkClick>(this);
        AddButton("Cancel", mrCancel, 430, 330)->SetCancel(true);
        KeyPreview = true;
        OnKeyDown = MakeEvent<&TFileDialogForm::FormKeyDown>(this);
        Run(FList);
    }

    void Open(const std::string& Folder) {
        std::error_code ec;
        fs::path p =
            fs::absolute(Folder.empty() ? fs::current_path(ec) : fs::path(Folder), ec).lexically_normal();
        std::string s = p.string();
        if (s.size() > 1 && s.back() == '/') s.pop_back();
        if (!fs::is_directory(p, ec)) return;
        FFolder = s;
        FPath->SetText(FFolder);
        Refill();
    }

    std::string Folder() const { return FFolder; }
    int FilterIndex() const { return FFilter->ItemIndex() + 1; }
    void ProposeName(const std::string& Name) { FName->SetText(Name); }
    std::vector<std::string> Chosen; // full paths
    std::string Typed;               // the name edit's text when confirmed

private:
    void Refill() {
        FEntries.clear();
        std::error_code ec;
        const TFileFilter& filter =
            FFilters[std::clamp(FFilter->ItemIndex(), 0, static_cast<int>(FFilters.size()) - 1)];
        for (fs::directory_iterator it(FFolder, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end && FEntries.size() < MaxEntries; it.increment(ec)) {
            std::string name = it->path().filename().string();
            if (!FShowHidden && !name.empty() && name[0] == '.') continue;
            bool folder = it->is_directory(ec);
            if (!folder && (FKind == TFileDialogKind::Folder || !MatchesFileFilter(name, filter))) continue;
            FEntries.push_back({name, folder});
        }
        std::sort(FEntries.begin(), FEntries.end(), [](const TEntry& a, const TEntry& b) {
            if (a.Folder != b.Folder) return a.Folder;
            return WideCompareText(a.Name, b.Name) < 0;
        });
        if (FFolder != "/") FEntries.insert(FEntries.begin(), TEntry{"..", true});
        FList->Items()->BeginUpdate();
        FList->Items()->Clear();
        for (const TEntry& e : FEntries)
            FList->Items()->Add(e.Folder ? e.Name + "/" : e.Name);
        FList->Items()->EndUpdate();
        if (!FEntries.empty()) FList->SetItemIndex(0);
    }

    std::string Join(const std::string& Name) const {
        if (Name == "..") return fs::path(FFolder).parent_path().string();
        return FFolder == "/" ? "/" + Name : FFolder + "/" + Name;
    }

    // Enter on the list: a folder opens, a file is taken.
    void OpenOrTake() {
        int i = FList->ItemIndex();
        if (i < 0 || i >= static_cast<int>(FEntries.size())) return;
        if (FEntries[i].Folder) {
            Open(Join(FEntries[i].Name));
            return;
        }
        Accept(TFrom::List);
    }

    void ListKeyDown(TObject*, Word& Key, TShiftState) {
        if (Key == VK_RETURN) {
            OpenOrTake();
            Key = 0;
        } else if (Key == VK_BACK) {
            Open(Join(".."));
            Key = 0;
        }
    }
    void FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
        if (Key == 'H' && Shift.Contains(ssCtrl)) {
            ToggleHidden(nullptr);
            Key = 0;
        } else if (Key == VK_RETURN && ActiveControl() == FName) {
            Accept(TFrom::Name);
            Key = 0;
        }
    }
    void ListDblClick(TObject*) { OpenOrTake(); }
    void ListClick(TObject*) {
        int i = FList->ItemIndex();
        if (i >= 0 && i < static_cast<int>(FEntries.size()) && !FEntries[i].Folder)
            FName->SetText(FEntries[i].Name);
    }
    void FilterSelect(TObject*) { Refill(); }
    // Makes a folder in the one shown, named by the edit or "New folder" with a number.
    void NewFolder(TObject*) {
        std::string base = Trim(FName->GetText());
        if (base.empty() || base.find('/') != std::string::npos || base == "." || base == "..")
            base = "New folder";
        std::string name = base;
        std::error_code ec;
        for (int n = 2; fs::exists(Join(name), ec) && n < 1000; ++n)
            name = base + " (" + std::to_string(n) + ")";
        if (!fs::create_directory(Join(name), ec)) {
            ShowError("Cannot create the folder \"" + name + "\"");
            return;
        }
        FName->SetText("");
        Refill();
        for (size_t i = 0; i < FEntries.size(); ++i)
            if (FEntries[i].Name == name) FList->SetItemIndex(static_cast<int>(i));
        FList->SetFocus();
    }
    void ToggleHidden(TObject*) {
        FShowHidden = !FShowHidden;
        Refill();
    }
    void OkClick(TObject*) {
        if (ActiveControl() == FList && FKind != TFileDialogKind::Folder)
            OpenOrTake();
        else
            Accept(ActiveControl() == FList ? TFrom::List : TFrom::Name);
    }

    // Takes what the name edit or the list holds: a typed folder opens, a typed pattern
    // filters, anything else is the answer; an empty name takes the list's selection.
    enum class TFrom { Name, List };
    void Accept(TFrom From) {
        std::string typed = From == TFrom::Name ? Trim(FName->GetText()) : std::string();
        Chosen.clear();
        if (!typed.empty()) {
            if (typed.find_first_of("*?") != std::string::npos) {
                FFilters.push_back(TFileFilter{typed, {typed}});
                FFilter->Items()->Add(typed);
                FFilter->SetItemIndex(FFilter->GetCount() - 1);
                FName->SetText("");
                Refill();
                return;
            }
            if (typed[0] == '~') typed = std::string(getenv("HOME") ? getenv("HOME") : "") + typed.substr(1);
            std::string full = typed[0] == '/' ? typed : Join(typed);
            std::error_code ec;
            if (fs::is_directory(full, ec)) {
                Open(full);
                FName->SetText("");
                return;
            }
            if (FKind == TFileDialogKind::Folder && FOptions.Contains(sdValidateDir)) {
                ShowError("\"" + typed + "\" is an invalid path");
                return;
            }
            Typed = typed;
            Chosen.push_back(fs::path(full).lexically_normal().string());
        } else {
            int n = FList->GetCount();
            for (int i = 0; i < n && i < static_cast<int>(FEntries.size()); ++i) {
                bool sel = FList->MultiSelect() ? FList->Selected(i) : i == FList->ItemIndex();
                if (sel && (!FEntries[i].Folder || FKind == TFileDialogKind::Folder) &&
                    FEntries[i].Name != "..")
                    Chosen.push_back(Join(FEntries[i].Name));
            }
            if (Chosen.empty() && FKind == TFileDialogKind::Folder) Chosen.push_back(FFolder);
            if (Chosen.empty()) return;
        }
        SetModalResult(mrOk);
    }

    TFileDialogKind FKind;
    std::vector<TFileFilter> FFilters;
    bool FShowHidden;
    TSelectDirExtOpts FOptions;
    std::string FFolder;
    std::vector<TEntry> FEntries;
    TEdit* FPath = nullptr;
    TListBox* FList = nullptr;
    TEdit* FName = nullptr;
    TComboBox* FFilter = nullptr;
    TButton* FOk = nullptr;
};

// A yes-or-no question with the question as the title.
bool Confirm(const std::string& Question) {
    TDialogForm f(nullptr);
    f.SetCaption(Question);
    f.SetBounds(0, 0, 300, 90);
    auto* yes = f.AddButton("Yes", mrYes, 50, 20);
    yes->SetDefault(true);
    f.AddButton("No", mrNo, 160, 20)->SetCancel(true);
    f.Run(yes);
    return f.ShowModal() == mrYes;
}

} // namespace

VC_PUBLISH(TCommonDialog) {}
VC_PUBLISH(TOpenDialog) {}
VC_PUBLISH(TSaveDialog) {}
VC_PUBLISH(TOpenPictureDialog) {}

TOpenDialog::TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

TOpenPictureDialog::TOpenPictureDialog(TComponent* AOwner) : TOpenDialog(AOwner) {
    Purpose = TFolderPurpose::Pictures;
    Filter = "All pictures|*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.tif;*.tiff;*.ico|PNG pictures (*.png)|*.png|"
             "JPEG pictures (*.jpg;*.jpeg)|*.jpg;*.jpeg|Bitmaps (*.bmp)|*.bmp|All files (*.*)|*.*";
}

namespace {
TFileChooserFallback GFallback = nullptr;

TFileChooserRequest MakeRequest(TFileDialogKind Kind, const std::string& Title) {
    TFileChooserRequest q;
    q.Kind = Kind;
    q.Title = Title;
    if (Screen && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated())
        q.ParentWindow = WinNativeWindow(Screen->ActiveForm()->Handle());
    return q;
}
} // namespace

void SetFileChooserFallback(TFileChooserFallback Fallback) {
    GFallback = Fallback;
}

TFileChooserAnswer ChooseFiles(const TFileChooserRequest& Request) {
    TFileChooserAnswer a = AskPortalFileChooser(Request);
    if (a.Outcome != TChooserOutcome::Unavailable) return a;
    a = GFallback ? GFallback(Request) : RunPlainFileChooser(Request);
    if (a.Outcome == TChooserOutcome::Unavailable) a.Outcome = TChooserOutcome::Cancelled;
    return a;
}

TFileChooserAnswer RunPlainFileChooser(const TFileChooserRequest& Q) {
    TFileDialogForm f(Q.Kind, Q.Title, Q.Filters, Q.FilterIndex, Q.Multiple == TMultiSelect::Yes,
                      Q.Hidden == THiddenFiles::Show, Q.FolderOptions);
    f.Open(Q.Folder);
    if (Q.Kind == TFileDialogKind::Save) f.ProposeName(Q.Name);
    TFileChooserAnswer a;
    a.Outcome =
        f.ShowModal() == mrOk && !f.Chosen.empty() ? TChooserOutcome::Chosen : TChooserOutcome::Cancelled;
    if (a.Outcome == TChooserOutcome::Chosen) a.Paths = f.Chosen;
    if (f.FilterIndex() <= static_cast<int>(Q.Filters.size())) a.FilterIndex = f.FilterIndex();
    a.Folder = f.Folder();
    return a;
}

bool TOpenDialog::Execute() {
    TFileDialogKind kind = Kind();
    TFileChooserRequest q =
        MakeRequest(kind, Title.empty() ? (kind == TFileDialogKind::Save ? "Save As" : "Open") : Title);
    q.Filters = ParseFileFilter(Filter);
    q.FilterIndex = std::clamp(FilterIndex, 1, static_cast<int>(q.Filters.size()));
    q.Multiple = Options.Contains(ofAllowMultiSelect) && kind == TFileDialogKind::Open ? TMultiSelect::Yes
                                                                                       : TMultiSelect::No;
    q.Hidden = Options.Contains(ofForceShowHidden) ? THiddenFiles::Show : THiddenFiles::Hide;
    TFolderPurpose purpose = Purpose == TFolderPurpose::Any ? PurposeOfFilters(q.Filters) : Purpose;
    std::string start = InitialDir;
    if (start.empty() && !FileName.empty()) start = fs::path(FileName).parent_path().string();
    q.Folder = DialogStartFolder(kind, purpose, start);
    if (kind == TFileDialogKind::Save && !FileName.empty()) q.Name = fs::path(FileName).filename().string();
    if (OnShow) OnShow(this);
    while (true) {
        TFileChooserAnswer a = ChooseFiles(q);
        if (a.Outcome != TChooserOutcome::Chosen) {
            if (OnClose) OnClose(this);
            return false;
        }
        std::vector<std::string> chosen = a.Paths;
        std::error_code ec;
        bool ok = true;
        for (std::string& c : chosen) {
            if (kind == TFileDialogKind::Save && !DefaultExt.empty() && fs::path(c).extension().empty())
                c += "." + (DefaultExt[0] == '.' ? DefaultExt.substr(1) : DefaultExt);
            bool exists = fs::exists(c, ec);
            if (Options.Contains(ofFileMustExist) && !exists) ok = false;
            if (Options.Contains(ofPathMustExist) && !fs::is_directory(fs::path(c).parent_path(), ec))
                ok = false;
            if (kind == TFileDialogKind::Save && exists && Options.Contains(ofOverwritePrompt) &&
                !Confirm(fs::path(c).filename().string() + " exists. Replace it?"))
                ok = false;
        }
        std::string folder = !a.Folder.empty() ? a.Folder : fs::path(chosen.front()).parent_path().string();
        if (!ok) { // asked again, where the user was
            q.Folder = DialogStartFolder(kind, purpose, folder);
            if (a.FilterIndex > 0) q.FilterIndex = a.FilterIndex;
            continue;
        }
        FFiles.Clear();
        for (const std::string& c : chosen)
            FFiles.Add(c);
        FileName = chosen.front();
        if (a.FilterIndex > 0) FilterIndex = a.FilterIndex;
        RememberDialogFolder(kind, purpose, folder);
        if (OnClose) OnClose(this);
        return true;
    }
}

bool SelectDirectory(const std::string& Caption, const std::string& Root, std::string& Directory,
                     TSelectDirExtOpts Options, TFolderPurpose Purpose) {
    TFileChooserRequest q = MakeRequest(TFileDialogKind::Folder, Caption);
    q.Filters = {TFileFilter{"", {"*"}}};
    q.FolderOptions = Options;
    std::error_code ec;
    std::string start = Directory;
    if (!start.empty() && !fs::is_directory(start, ec)) start.clear();
    if (start.empty()) start = Root;
    q.Folder = DialogStartFolder(TFileDialogKind::Folder, Purpose, start);
    TFileChooserAnswer a = ChooseFiles(q);
    if (a.Outcome != TChooserOutcome::Chosen) return false;
    Directory = a.Paths.front();
    // The output folder is the one chosen; sources are looked for where the user browsed.
    RememberDialogFolder(TFileDialogKind::Folder, Purpose,
                         a.Folder.empty() || Purpose == TFolderPurpose::Output ? Directory : a.Folder);
    return true;
}
