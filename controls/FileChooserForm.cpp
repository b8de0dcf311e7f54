#include "controls/FileChooserForm.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "controls/FSButton.h"
#include "controls/FSComboBox.h"
#include "controls/FSEdit.h"
#include "controls/FSListBox.h"
#include "controls/FSListView.h"
#include "controls/QZMsgBox.h"
#include "controls/SkinnedDialog.h"
#include "foundation/LangMgr.h"
#include "rtl/ScopeGuard.h"
#include "rtl/SysUtils.h"
#include "shell/Drives.h"
#include "shell/UserFolders.h"
#include "skin/SkinEngine.h"
#include "vcl/CommCtrl.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t MaxEntries = 100000;  // a bound on one folder's listing
constexpr DWORD TypeAheadPause = 1000; // ms after which typing starts a new name
constexpr UINT WM_CHOOSERSHOWN = WM_APP + 0x31A;
constexpr TColor FrameColor = static_cast<TColor>(0xDDD5D0); // the frame of the boxes
// Selected rows in the skin's accent (its default buttons), paler while the list is not focused:
// the system's light highlight is hard to tell from the list's white.
constexpr COLORREF SelectedFocused = RGB(47, 111, 235), SelectedUnfocused = RGB(160, 186, 240);

std::string Lower(std::string S) {
    std::transform(S.begin(), S.end(), S.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return S;
}

std::string TypeOf(const std::string& Name) {
    size_t dot = Name.rfind('.');
    if (dot == std::string::npos || dot == 0) return GetLangStringDef("INF_FileDlg_File", "File");
    std::string ext = Name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return ext;
}

std::string SizeText(uintmax_t Bytes) {
    if (Bytes < 1024) return std::to_string(Bytes) + " B";
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double v = static_cast<double>(Bytes) / 1024;
    int u = 0;
    while (v >= 1024 && u < 3) {
        v /= 1024;
        ++u;
    }
    char buf[32];
    snprintf(buf, sizeof buf, v < 10 ? "%.1f %s" : "%.0f %s", v, units[u]);
    return buf;
}

std::string DateText(std::time_t T) {
    if (!T) return {};
    std::tm tm{};
    localtime_r(&T, &tm);
    char buf[32];
    strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
    return buf;
}

bool IsFolder(const std::string& Path) {
    std::error_code ec;
    return fs::is_directory(Path, ec);
}

std::string ParentOf(const std::string& Folder) {
    if (Folder == "/") return Folder;
    std::string p = fs::path(Folder).parent_path().string();
    return p.empty() ? "/" : p;
}

} // namespace

std::vector<TChooserEntry> ListChooserFolder(const std::string& Folder, TFileDialogKind Kind,
                                             const TFileFilter& Filter, THiddenFiles Hidden) {
    std::vector<TChooserEntry> out;
    std::error_code ec;
    for (fs::directory_iterator it(Folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end && out.size() < MaxEntries; it.increment(ec)) {
        TChooserEntry e;
        e.Name = it->path().filename().string();
        if (Hidden == THiddenFiles::Hide && !e.Name.empty() && e.Name[0] == '.') continue;
        struct stat st {};
        if (::stat(it->path().c_str(), &st) != 0) continue; // a dangling link has nothing to open
        e.Folder = S_ISDIR(st.st_mode);
        if (!e.Folder && (Kind == TFileDialogKind::Folder || !MatchesFileFilter(e.Name, Filter))) continue;
        e.Size = e.Folder ? 0 : static_cast<uintmax_t>(st.st_size);
        e.Modified = st.st_mtime;
        e.Type = e.Folder ? GetLangStringDef("INF_FileDlg_Folder", "Folder") : TypeOf(e.Name);
        out.push_back(std::move(e));
    }
    SortChooserEntries(out, TChooserSort::Name, false);
    return out;
}

void SortChooserEntries(std::vector<TChooserEntry>& Entries, TChooserSort Sort, bool Descending) {
    std::stable_sort(Entries.begin(), Entries.end(), [&](const TChooserEntry& a, const TChooserEntry& b) {
        if (a.Folder != b.Folder) return a.Folder;
        int c = 0;
        switch (Sort) {
        case TChooserSort::Size:
            c = a.Size < b.Size ? -1 : a.Size > b.Size;
            break;
        case TChooserSort::Type:
            c = WideCompareText(a.Type, b.Type);
            break;
        case TChooserSort::Modified:
            c = a.Modified < b.Modified ? -1 : a.Modified > b.Modified;
            break;
        case TChooserSort::Name:
            break;
        }
        if (c == 0) c = WideCompareText(a.Name, b.Name);
        if (c == 0) c = a.Name.compare(b.Name);
        return Descending ? c > 0 : c < 0;
    });
}

std::string CompleteChooserPath(const std::string& Typed, const std::string& Folder) {
    std::string text = Typed;
    if (!text.empty() && text[0] == '~') text = shell::HomeFolder() + text.substr(1);
    std::string full = !text.empty() && text[0] == '/' ? text : (Folder == "/" ? "/" : Folder + "/") + text;
    size_t slash = full.rfind('/');
    std::string dir = slash == 0 ? "/" : full.substr(0, slash), part = full.substr(slash + 1);
    std::vector<std::string> matches;
    std::error_code ec;
    for (fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end && matches.size() < MaxEntries; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.compare(0, part.size(), part) != 0) continue;
        if (part.empty() && !name.empty() && name[0] == '.') continue;
        matches.push_back(name + (it->is_directory(ec) ? "/" : ""));
    }
    if (matches.empty()) return Typed;
    std::string common = matches.front();
    for (const std::string& m : matches) {
        size_t i = 0;
        while (i < common.size() && i < m.size() && common[i] == m[i])
            ++i;
        common.resize(i);
    }
    if (common.size() <= part.size()) return Typed;
    return Typed + common.substr(part.size());
}

std::string QuoteChooserNames(const std::vector<std::string>& Names) {
    if (Names.size() == 1) return Names.front();
    std::string out;
    for (const std::string& n : Names) {
        if (!out.empty()) out += ' ';
        out += '"';
        for (char c : n) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out;
}

std::vector<std::string> SplitChooserNames(const std::string& Text) {
    std::vector<std::string> names;
    size_t i = 0;
    auto space = [&] {
        while (i < Text.size() && std::isspace(static_cast<unsigned char>(Text[i])))
            ++i;
    };
    for (space(); i < Text.size(); space()) {
        if (Text[i] != '"') return {Text};
        std::string name;
        bool closed = false;
        for (++i; i < Text.size() && !closed; ++i) {
            if (Text[i] == '\\' && i + 1 < Text.size())
                name += Text[++i];
            else if (Text[i] == '"')
                closed = true;
            else
                name += Text[i];
        }
        // An open quote, or a quote followed by more of a name, is no row of quoted names.
        if (!closed ||
            (i < Text.size() && Text[i] != '"' && !std::isspace(static_cast<unsigned char>(Text[i]))))
            return {Text};
        if (!name.empty()) names.push_back(name);
    }
    if (names.empty()) return {Text};
    return names;
}

VC_PUBLISH(TFileChooserForm) {}

TFileChooserForm::TFileChooserForm(const TFileChooserRequest& Request)
    : TSkinForm(nullptr), FRequest(Request) {
    if (FRequest.Filters.empty()) FRequest.Filters.push_back(TFileFilter{"", {"*"}});
    FCallerFilters = static_cast<int>(FRequest.Filters.size());
    Build();
    OnShow = MakeEvent<&TFileChooserForm::Shown>(this);
}

// The controls outlive this part of the form while the form is torn down: their own handlers again.
TFileChooserForm::~TFileChooserForm() {
    if (lvFiles && FFilesProc) lvFiles->WindowProc = FFilesProc;
    if (edName && FNameProc) edName->WindowProc = FNameProc;
}

void TFileChooserForm::Build() {
    const bool folder = FRequest.Kind == TFileDialogKind::Folder;
    SetUpSkinnedDialog(this, "FileChooserForm", FRequest.Title, 660, 430);
    KeyPreview = true;
    OnKeyDown = MakeEvent<&TFileChooserForm::FormKeyDown>(this);

    edPath = new TFSEdit(this);
    edPath->SetName("edPath");
    edPath->SetParent(this);
    edPath->SetBounds(160, 10, 490, 24);
    edPath->SetTabOrder(0);

    lbPlaces = new TFSListBox(this);
    lbPlaces->SetName("lbPlaces");
    lbPlaces->SetParent(this);
    // The folder dialog has no name and filter row: its lists reach down to the buttons.
    const int listHeight = folder ? 334 : 300;
    lbPlaces->SetBounds(10, 44, 140, listHeight);
    lbPlaces->OnClick = MakeEvent<&TFileChooserForm::PlacesClick>(this);
    lbPlaces->SetTabOrder(1);
    // Drawn as the files beside it: the window's colour, the same frame, rows of a list row's
    // height with the text set in.
    lbPlaces->SetParentColor(true);
    lbPlaces->SetBorderColor(FrameColor);
    lbPlaces->SetStyle(lbOwnerDrawFixed);
    lbPlaces->SetItemHeight(22);
    lbPlaces->OnDrawItem = MakeEvent<&TFileChooserForm::PlacesDrawItem>(this);

    lvFiles = new TFSListView(this);
    lvFiles->SetName("lvFiles");
    lvFiles->SetParent(this);
    lvFiles->SetBounds(160, 44, 490, listHeight);
    lvFiles->SetViewStyle(vsReport);
    lvFiles->SetRowSelect(true);
    lvFiles->SetReadOnly(true);
    lvFiles->SetHideSelection(false);
    lvFiles->SetMultiSelect(FRequest.Multiple == TMultiSelect::Yes);
    lvFiles->SetOwnerData(true);
    lvFiles->SetShowSortMark(true);
    lvFiles->SetCtl3D(false);
    lvFiles->SetBorderColor(FrameColor);
    struct {
        const char* Id;
        const char* Caption;
        int Width;
    } columns[] = {{"INF_FileDlg_Name", "Name", 206},
                   {"INF_FileDlg_Size", "Size", 66},
                   {"INF_FileDlg_Type", "Type", 64},
                   {"INF_FileDlg_Modified", "Modified", 146}}; // a whole date and time
    for (const auto& c : columns) {
        TFSListColumn* col = lvFiles->Columns()->Add();
        col->SetCaption(GetLangStringDef(c.Id, c.Caption));
        col->SetWidth(c.Width);
    }
    lvFiles->OnData = MakeEvent<&TFileChooserForm::FilesData>(this);
    lvFiles->OnColumnClick = MakeEvent<&TFileChooserForm::FilesColumnClick>(this);
    lvFiles->OnDblClick = MakeEvent<&TFileChooserForm::FilesDblClick>(this);
    lvFiles->OnKeyPress = MakeEvent<&TFileChooserForm::FilesKeyPress>(this);
    lvFiles->SetTabOrder(2);
    FFilesProc = lvFiles->WindowProc;
    lvFiles->WindowProc = MakeEvent<&TFileChooserForm::FilesWindowProc>(this);

    edName = new TFSEdit(this);
    edName->SetName("edName");
    edName->SetParent(this);
    edName->SetBounds(160, 354, 300, 24);
    edName->SetVisible(!folder);
    edName->SetTabOrder(3);
    FNameProc = edName->WindowProc;
    edName->WindowProc = MakeEvent<&TFileChooserForm::NameWindowProc>(this);
    if (FRequest.Kind == TFileDialogKind::Save) edName->SetText(FRequest.Name);

    cbFilter = new TFSComboBox(this);
    cbFilter->SetName("cbFilter");
    cbFilter->SetStyle(csDropDownList);
    cbFilter->SetParent(this);
    cbFilter->SetBounds(470, 354, 180, 24);
    for (const TFileFilter& f : FRequest.Filters)
        cbFilter->Items()->Add(f.Description.empty() ? GetLangStringDef("INF_FileDlg_AllFiles", "All files")
                                                     : f.Description);
    cbFilter->SetItemIndex(
        std::clamp(FRequest.FilterIndex - 1, 0, static_cast<int>(FRequest.Filters.size()) - 1));
    cbFilter->OnSelect = MakeEvent<&TFileChooserForm::FilterSelect>(this);
    cbFilter->SetVisible(!folder);
    cbFilter->SetTabOrder(4);

    auto button = [&](const char* Name, const std::string& Caption, int X, int Order) {
        return AddDialogButton(this, Name, Caption, X, 392, Order);
    };
    btnNewFolder = button("btnNewFolder", GetLangStringDef("INF_FileDlg_NewFolder", "New folder"), 10, 5);
    btnNewFolder->SetVisible(folder);
    btnNewFolder->OnClick = MakeEvent<&TFileChooserForm::NewFolderClick>(this);
    btnOk = button("btnOk",
                   FRequest.Kind == TFileDialogKind::Save ? GetLangStringDef("INF_FileDlg_Save", "Save")
                   : folder                               ? GetLangStringDef("INF_FileDlg_Choose", "Choose")
                                                          : GetLangStringDef("INF_FileDlg_Open", "Open"),
                   460, 6);
    btnOk->OnClick = MakeEvent<&TFileChooserForm::OkClick>(this);
    btnOk->SetDefault(true);
    btnCancel = button("btnCancel", GetLangStringDef("INF_BtnCancel", "Cancel"), 560, 7);
    btnCancel->SetModalResult(mrCancel);
    btnCancel->SetCancel(true);
    AddPlaces();
    // A path can be typed the moment the dialog shows, as in the desktop's own choosers; the
    // folder dialog has no name box and starts in its list.
    SetActiveControl(folder ? static_cast<TWinControl*>(lvFiles) : edName);
}

// Home, the user's folders that exist and differ from it, and the removable drives mounted now.
void TFileChooserForm::AddPlaces() {
    std::string home = shell::HomeFolder();
    auto add = [&](const std::string& Caption, const std::string& Path) {
        if (Path.empty() || !IsFolder(Path)) return;
        if (std::find(FPlaces.begin(), FPlaces.end(), Path) != FPlaces.end()) return;
        FPlaces.push_back(Path);
        lbPlaces->Items()->Add(Caption);
    };
    add(GetLangStringDef("INF_FileDlg_Home", "Home"), home);
    struct {
        const char* Id;
        const char* Caption;
        shell::TUserFolder Folder;
    } user[] = {{"INF_FileDlg_Desktop", "Desktop", shell::TUserFolder::Desktop},
                {"INF_FileDlg_Videos", "Videos", shell::TUserFolder::Videos},
                {"INF_FileDlg_Music", "Music", shell::TUserFolder::Music},
                {"INF_FileDlg_Pictures", "Pictures", shell::TUserFolder::Pictures}};
    for (const auto& u : user) {
        std::string p = shell::GetUserFolder(u.Folder);
        if (p != home) add(GetLangStringDef(u.Id, u.Caption), p);
    }
    for (const shell::TDriveInfo& d : shell::ListDrives())
        if (d.Type == shell::TDriveType::Removable || d.Type == shell::TDriveType::Optical)
            add(d.Label.empty() ? fs::path(d.Root).filename().string() : d.Label, d.Root);
    add("/", "/");
}

void TFileChooserForm::Shown(TObject*) {
    PostMessage(Handle(), WM_CHOOSERSHOWN, 0, 0);
}

void TFileChooserForm::WndProc(TMessage& M) {
    if (M.Msg == WM_CHOOSERSHOWN) {
        CallDialogShownHook(this);
        return;
    }
    // Tab in the path box completes what was typed before it moves the focus; with nothing
    // typed, or nothing to complete, it moves on.
    if (M.Msg == CM_CHILDKEY && M.WParam == VK_TAB && ActiveControl() == edPath &&
        !edPath->GetText().empty() && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0) {
        std::string done = CompleteChooserPath(edPath->GetText(), FFolder);
        if (done != edPath->GetText()) {
            edPath->SetText(done);
            edPath->SetSelStart(static_cast<int>(done.size()));
            M.Result = 1;
            return;
        }
    }
    TSkinForm::WndProc(M);
}

void TFileChooserForm::Open(const std::string& Folder) {
    std::error_code ec;
    fs::path p = fs::absolute(Folder.empty() ? fs::path(shell::HomeFolder()) : fs::path(Folder), ec)
                     .lexically_normal();
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    if (!IsFolder(s)) return;
    std::string from = FFolder;
    FFolder = s;
    edPath->SetText(FFolder);
    // Going up keeps the folder we came from under the cursor.
    Refill(!from.empty() && ParentOf(from) == FFolder ? fs::path(from).filename().string() : std::string());
}

void TFileChooserForm::Refill(const std::string& Focus) {
    int f = std::clamp(cbFilter->ItemIndex(), 0, static_cast<int>(FRequest.Filters.size()) - 1);
    FEntries = ListChooserFolder(FFolder, FRequest.Kind, FRequest.Filters[f], FRequest.Hidden);
    SortChooserEntries(FEntries, FSort, FDescending);
    // Names picked in another folder do not stay to be opened in this one; a name to save as does.
    if (FRequest.Kind == TFileDialogKind::Open && FFolder != FListedFolder) edName->SetText("");
    FListedFolder = FFolder;
    TemporaryChange refilling(FRefilling, true);
    lvFiles->ClearSelection();
    SendMessage(lvFiles->Handle(), LVM_SETITEMCOUNT, FEntries.size(), 0);
    int row = 0;
    bool named = false;
    for (size_t i = 0; i < FEntries.size() && !Focus.empty(); ++i)
        if (FEntries[i].Name == Focus) row = static_cast<int>(i), named = true;
    // A folder that only opened selects nothing unless the keyboard is in the list: the name box
    // is not filled with a file nobody picked, and the folder dialog chooses the folder shown.
    const bool select = named || (FRequest.Kind != TFileDialogKind::Folder && ActiveControl() == lvFiles);
    FocusRow(FEntries.empty() ? -1 : row, select);
    FAutoSelected = select && !FEntries.empty();
    lvFiles->Invalidate();
}

// The row a folder opens on is only where the list starts: a Ctrl+click there picks the
// clicked row alone, not it as well.
void TFileChooserForm::FilesWindowProc(TMessage& M) {
    switch (M.Msg) {
    case WM_KEYDOWN:
        // Holding Ctrl or Shift before a click is no touch of its own.
        if (M.WParam == VK_CONTROL || M.WParam == VK_SHIFT || M.WParam == VK_MENU ||
            (M.WParam >= VK_LSHIFT && M.WParam <= VK_RMENU))
            break;
        [[fallthrough]];
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        if (FAutoSelected && M.Msg == WM_LBUTTONDOWN && (M.WParam & MK_CONTROL) && !(M.WParam & MK_SHIFT)) {
            LVITEM it{};
            it.stateMask = LVIS_SELECTED;
            SendMessage(lvFiles->Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                        reinterpret_cast<LPARAM>(&it));
        }
        FAutoSelected = false;
        // A click focuses the list on the row clicked, not on the row the cursor was on.
        TemporaryChange clicking(FClicking, true);
        FFilesProc(M);
        return;
    }
    }
    FFilesProc(M);
    // Coming to the list from the keyboard, the row under its cursor is selected, so that Enter
    // and the arrows start from it.
    if (M.Msg == WM_SETFOCUS && !FClicking && FRequest.Kind != TFileDialogKind::Folder &&
        SelectedRows().empty()) {
        if (int row = FocusedRow(); row >= 0 && row < static_cast<int>(FEntries.size())) {
            FocusRow(row);
            FAutoSelected = true;
        }
    }
    if (M.Msg == CN_NOTIFY) {
        const UINT code = reinterpret_cast<NMHDR*>(M.LParam)->code;
        if (code == NM_CUSTOMDRAW) {
            auto& cd = *reinterpret_cast<NMLVCUSTOMDRAW*>(M.LParam);
            if (cd.nmcd.dwDrawStage == CDDS_PREPAINT) M.Result |= CDRF_NOTIFYITEMDRAW;
            MarkSelectedRow(cd);
        }
        const auto* lv = reinterpret_cast<NMLISTVIEW*>(M.LParam);
        if ((code == LVN_ITEMCHANGED && (lv->uChanged & LVIF_STATE) &&
             ((lv->uOldState ^ lv->uNewState) & LVIS_SELECTED)) ||
            code == LVN_ODSTATECHANGED)
            ShowSelectedNames();
    }
}

void TFileChooserForm::MarkSelectedRow(NMLVCUSTOMDRAW& CD) {
    if (CD.nmcd.dwDrawStage != CDDS_ITEMPREPAINT || !(CD.nmcd.uItemState & CDIS_SELECTED)) return;
    const bool focused = GetFocus() == lvFiles->Handle();
    const COLORREF back = focused ? SelectedFocused : SelectedUnfocused;
    RECT row{0, CD.nmcd.rc.Top, lvFiles->ClientWidth(), CD.nmcd.rc.Bottom};
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(CD.nmcd.hdc, &row, brush);
    DeleteObject(brush);
    // The row is drawn as marked here, not in the list's own light highlight.
    CD.nmcd.uItemState &= ~CDIS_SELECTED;
    CD.clrTextBk = back;
    CD.clrText = focused ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

void TFileChooserForm::ShowSelectedNames() {
    if (FRequest.Kind == TFileDialogKind::Folder) return;
    // The row a folder opens on does not replace the name proposed for saving.
    if (FRefilling && FRequest.Kind == TFileDialogKind::Save) return;
    std::vector<std::string> names;
    for (int r : SelectedRows())
        if (r < static_cast<int>(FEntries.size()) && !FEntries[r].Folder) names.push_back(FEntries[r].Name);
    // Folders alone leave what was typed.
    if (names.empty()) return;
    const std::string text = QuoteChooserNames(names);
    if (text != edName->GetText()) edName->SetText(text);
    FShownNames = text;
}

// The first click into the name box while it shows the names of the rows picked selects them
// all, so that a name typed then replaces them rather than joins the last.
void TFileChooserForm::NameWindowProc(TMessage& M) {
    if (M.Msg == WM_LBUTTONDOWN) {
        const bool entering = GetFocus() != edName->Handle();
        FNameProc(M);
        FSelectNamesOnUp = entering && !FShownNames.empty() && edName->GetText() == FShownNames;
        return;
    }
    FNameProc(M);
    if (M.Msg == WM_LBUTTONUP && std::exchange(FSelectNamesOnUp, false) && edName->SelLength() == 0)
        edName->SelectAll();
}

void TFileChooserForm::SelectAllRows() {
    if (FRequest.Multiple != TMultiSelect::Yes || FEntries.empty()) return;
    FAutoSelected = false;
    LVITEM it{};
    it.stateMask = LVIS_SELECTED;
    it.state = LVIS_SELECTED;
    SendMessage(lvFiles->Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&it));
}

void TFileChooserForm::FilesData(TObject*, TFSListItem* Item) {
    int i = Item->GetIndex();
    if (i < 0 || i >= static_cast<int>(FEntries.size())) return;
    const TChooserEntry& e = FEntries[i];
    Item->SetCaption(e.Folder ? e.Name + "/" : e.Name);
    Item->SubItems()->Clear();
    Item->SubItems()->Add(e.Folder ? std::string() : SizeText(e.Size));
    Item->SubItems()->Add(e.Type);
    Item->SubItems()->Add(DateText(e.Modified));
}

int TFileChooserForm::FocusedRow() const {
    return static_cast<int>(
        SendMessage(lvFiles->Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

std::vector<int> TFileChooserForm::SelectedRows() const {
    std::vector<int> rows;
    for (int i = -1; (i = static_cast<int>(SendMessage(lvFiles->Handle(), LVM_GETNEXTITEM,
                                                       static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0;)
        rows.push_back(i);
    return rows;
}

void TFileChooserForm::FocusRow(int Row, bool Select) {
    LVITEM it{};
    it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    it.state = 0;
    SendMessage(lvFiles->Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&it));
    if (Row < 0) return;
    it.state = Select ? LVIS_SELECTED | LVIS_FOCUSED : LVIS_FOCUSED;
    SendMessage(lvFiles->Handle(), LVM_SETITEMSTATE, Row, reinterpret_cast<LPARAM>(&it));
    SendMessage(lvFiles->Handle(), LVM_SETSELECTIONMARK, 0, Row);
    SendMessage(lvFiles->Handle(), LVM_ENSUREVISIBLE, Row, FALSE);
}

std::string TFileChooserForm::Join(const std::string& Name) const {
    return FFolder == "/" ? "/" + Name : FFolder + "/" + Name;
}

void TFileChooserForm::GoUp() {
    if (FFolder != "/") Open(ParentOf(FFolder));
}

// A typed folder opens; a typed pattern filters; a typed file is chosen (a missing one only
// when saving).
void TFileChooserForm::GoToTyped(const std::string& Text) {
    std::string typed = Trim(Text);
    if (typed.empty()) return;
    if (typed.find_first_of("*?") != std::string::npos && typed.find('/') == std::string::npos) {
        FRequest.Filters.push_back(TFileFilter{typed, {typed}});
        cbFilter->Items()->Add(typed);
        cbFilter->SetItemIndex(cbFilter->GetCount() - 1);
        Refill();
        return;
    }
    if (typed[0] == '~') typed = shell::HomeFolder() + typed.substr(1);
    std::string full = fs::path(typed[0] == '/' ? typed : Join(typed)).lexically_normal().string();
    if (full.size() > 1 && full.back() == '/') full.pop_back();
    if (IsFolder(full)) {
        // A folder typed into the name box leaves the keyboard there for the next name; one
        // typed into the path box goes on in the list.
        const bool fromName = ActiveControl() == edName;
        Open(full);
        if (fromName)
            edName->SetText("");
        else
            lvFiles->SetFocus();
        return;
    }
    std::error_code ec;
    bool exists = fs::exists(full, ec);
    if (FRequest.Kind == TFileDialogKind::Folder || (FRequest.Kind == TFileDialogKind::Open && !exists) ||
        !IsFolder(ParentOf(full))) {
        ShowMsgBox(
            GetLangStringDef("INF_ErrorTitle", "Error"),
            SafeFormat(GetLangStringDef("INF_FileDlg_InvalidPath", "\"%s\" is an invalid path"), {Text}), 6);
        return;
    }
    Choose({full});
}

void TFileChooserForm::Choose(const std::vector<std::string>& Paths) {
    if (Paths.empty()) return;
    FChosen = Paths;
    SetModalResult(mrOk);
}

// Enter on the list: one folder opens; else the selected files (or, in the folder dialog,
// the selected folder or the one shown) are the answer.
void TFileChooserForm::OpenOrChoose() {
    std::vector<int> rows = SelectedRows();
    int focus = FocusedRow();
    if (rows.size() <= 1 && focus >= 0 && focus < static_cast<int>(FEntries.size()) &&
        FEntries[focus].Folder && FRequest.Kind != TFileDialogKind::Folder) {
        Open(Join(FEntries[focus].Name));
        return;
    }
    std::vector<std::string> paths;
    for (int r : rows)
        if (r < static_cast<int>(FEntries.size()) &&
            FEntries[r].Folder == (FRequest.Kind == TFileDialogKind::Folder))
            paths.push_back(Join(FEntries[r].Name));
    if (FRequest.Kind == TFileDialogKind::Folder && paths.empty()) paths.push_back(FFolder);
    if (FRequest.Kind == TFileDialogKind::Save && paths.empty()) {
        AcceptName();
        return;
    }
    Choose(paths);
}

void TFileChooserForm::AcceptName() {
    std::string name = Trim(edName->GetText());
    if (name.empty()) {
        if (FRequest.Kind == TFileDialogKind::Folder)
            Choose({FFolder});
        else if (!SelectedRows().empty())
            OpenOrChoose(); // the rows picked: folders name nothing in the box
        return;
    }
    std::vector<std::string> names = SplitChooserNames(name);
    if (names.size() == 1 && !fs::exists(Join(name))) name = names.front(); // one name in quotes
    if (names.size() > 1)
        ChooseTypedFiles(names);
    else
        GoToTyped(name);
}

// Several names: each an existing file, in the folder shown unless it has a path of its own; the
// first that is not is named and nothing is chosen.
void TFileChooserForm::ChooseTypedFiles(const std::vector<std::string>& Names) {
    auto refuse = [&](const std::string& Text) {
        ShowMsgBox(
            GetLangStringDef("INF_ErrorTitle", "Error"),
            SafeFormat(GetLangStringDef("INF_FileDlg_InvalidPath", "\"%s\" is an invalid path"), {Text}), 6);
    };
    // A dialog for one file takes the text as one name.
    if (FRequest.Kind != TFileDialogKind::Open || FRequest.Multiple != TMultiSelect::Yes)
        return refuse(Trim(edName->GetText()));
    std::vector<std::string> paths;
    for (const std::string& n : Names) {
        std::string typed = n[0] == '~' ? shell::HomeFolder() + n.substr(1) : n;
        std::string full = fs::path(typed[0] == '/' ? typed : Join(typed)).lexically_normal().string();
        std::error_code ec;
        if (!fs::is_regular_file(full, ec)) return refuse(n);
        if (std::find(paths.begin(), paths.end(), full) == paths.end()) paths.push_back(full);
    }
    Choose(paths);
}

void TFileChooserForm::OkClick(TObject*) {
    if (ActiveControl() == edPath)
        GoToTyped(edPath->GetText());
    else if (ActiveControl() == edName)
        AcceptName();
    else if (FRequest.Kind == TFileDialogKind::Folder) {
        std::vector<int> rows = SelectedRows();
        Choose({rows.empty() || rows.front() >= static_cast<int>(FEntries.size())
                    ? FFolder
                    : Join(FEntries[rows.front()].Name)});
    } else if (FRequest.Kind == TFileDialogKind::Save && !Trim(edName->GetText()).empty())
        AcceptName();
    else
        OpenOrChoose();
}

void TFileChooserForm::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
    TWinControl* active = ActiveControl();
    if (Key == VK_UP && Shift.Contains(ssAlt)) {
        GoUp();
        Key = 0;
    } else if (Key == 'L' && Shift.Contains(ssCtrl)) {
        edPath->SetFocus();
        edPath->SelectAll();
        Key = 0;
    } else if (Key == 'H' && Shift.Contains(ssCtrl)) {
        FRequest.Hidden = FRequest.Hidden == THiddenFiles::Show ? THiddenFiles::Hide : THiddenFiles::Show;
        Refill();
        Key = 0;
    } else if (Key == 'A' && Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt) && active == lvFiles) {
        SelectAllRows();
        Key = 0;
    } else if (Key == VK_BACK && active == lvFiles) {
        GoUp();
        Key = 0;
    } else if (Key == VK_RETURN) {
        if (active == edPath)
            GoToTyped(edPath->GetText());
        else if (active == edName)
            AcceptName();
        else if (active == lvFiles)
            OpenOrChoose();
        else if (active == lbPlaces)
            PlacesClick(nullptr);
        else
            return;
        Key = 0;
    }
}

void TFileChooserForm::FilesDblClick(TObject*) {
    int focus = FocusedRow();
    if (focus < 0 || focus >= static_cast<int>(FEntries.size())) return;
    if (FEntries[focus].Folder)
        Open(Join(FEntries[focus].Name));
    else
        Choose({Join(FEntries[focus].Name)});
}

void TFileChooserForm::FilesKeyPress(TObject*, char& Key) {
    unsigned char c = static_cast<unsigned char>(Key);
    if (c < 0x20 || c == 0x7f) return;
    // A path typed on the list goes into the name box (the path box in the folder dialog).
    if (c == '/' || c == '~') {
        TFSEdit* box = FRequest.Kind == TFileDialogKind::Folder ? edPath : edName;
        box->SetFocus();
        box->SetText(std::string(1, static_cast<char>(c)));
        box->SetSelStart(1);
        Key = 0;
        return;
    }
    TypeAhead(c);
    Key = 0;
}

// Letters typed in quick succession find the first entry whose name starts with them.
void TFileChooserForm::TypeAhead(char32_t Ch) {
    DWORD now = GetTickCount();
    if (now - FTypedAt > TypeAheadPause) FTyped.clear();
    FTypedAt = now;
    FTyped += static_cast<char>(Ch);
    std::string want = Lower(FTyped);
    for (size_t i = 0; i < FEntries.size(); ++i)
        if (Lower(FEntries[i].Name.substr(0, want.size())) == want) {
            FocusRow(static_cast<int>(i));
            return;
        }
}

void TFileChooserForm::FilesColumnClick(TObject*, TFSListColumn* Column) {
    TChooserSort sort = static_cast<TChooserSort>(std::clamp(Column->Index(), 0, 3));
    FDescending = sort == FSort ? !FDescending : false;
    FSort = sort;
    int focus = FocusedRow();
    std::string keep = focus >= 0 && focus < static_cast<int>(FEntries.size()) ? FEntries[focus].Name : "";
    Refill(keep);
}

void TFileChooserForm::PlacesClick(TObject*) {
    int i = lbPlaces->ItemIndex();
    if (i >= 0 && i < static_cast<int>(FPlaces.size())) Open(FPlaces[i]);
}

void TFileChooserForm::PlacesDrawItem(TWinControl*, int Index, TRect Rect, TOwnerDrawState State) {
    TCanvas* c = lbPlaces->Canvas();
    const bool selected = State.Contains(odSelected);
    c->Brush()->SetColor(selected ? clHighlight : lbPlaces->Color());
    c->FillRect(Rect);
    if (Index < 0 || Index >= lbPlaces->Items()->Count()) return;
    c->Font()->Assign(lbPlaces->Font());
    c->Font()->SetColor(selected ? clHighlightText : clWindowText);
    c->Brush()->SetStyle(bsClear);
    const std::string text = lbPlaces->Items()->Get(Index);
    c->TextOut(Rect.Left + 6, Rect.Top + (Rect.Height() - c->TextHeight(text)) / 2, text);
    if (State.Contains(odFocused)) DrawFocusRect(c->GetHandle(), &Rect);
}

void TFileChooserForm::FilterSelect(TObject*) {
    Refill();
}

// "New folder", numbered when taken, made in the folder shown and selected.
void TFileChooserForm::NewFolderClick(TObject*) {
    const std::string base = GetLangStringDef("INF_FileDlg_NewFolder", "New folder");
    std::string name = base;
    std::error_code ec;
    for (int n = 2; fs::exists(Join(name), ec) && n < 1000; ++n)
        name = base + " (" + std::to_string(n) + ")";
    if (!fs::create_directory(Join(name), ec)) {
        ShowMsgBox(
            GetLangStringDef("INF_ErrorTitle", "Error"),
            SafeFormat(GetLangStringDef("INF_FileDlg_CreateFolderFailed", "Cannot create the folder \"%s\""),
                       {name}),
            6);
        return;
    }
    Refill(name);
    lvFiles->SetFocus();
}

TFileChooserAnswer TFileChooserForm::Answer() const {
    TFileChooserAnswer a;
    a.Outcome =
        ModalResult() == mrOk && !FChosen.empty() ? TChooserOutcome::Chosen : TChooserOutcome::Cancelled;
    if (a.Outcome == TChooserOutcome::Chosen) a.Paths = FChosen;
    int f = cbFilter->ItemIndex() + 1;
    if (f >= 1 && f <= FCallerFilters) a.FilterIndex = f; // a typed pattern is no filter of the caller's
    a.Folder = FFolder;
    return a;
}

TFileChooserAnswer RunSkinnedFileChooser(const TFileChooserRequest& Request) {
    if (!SkinEngine || SkinEngine->ItemCount() == 0) return RunPlainFileChooser(Request);
    TFileChooserForm f(Request);
    f.DoCreate(); // the skin takes the frame once the form is fully made
    f.Open(Request.Folder);
    f.ShowModal();
    return f.Answer();
}
