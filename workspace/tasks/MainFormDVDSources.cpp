// The main window's DVD sources: the ways in (folder, drive, image, IFO files), the titles and
// chapters of a DVD as tasks, and the title-set analysis on its own thread.
#include "controls/FSCheckBox.h"
#include "controls/FSSkinButton.h"
#include "controls/FSTreeListView.h"
#include "controls/QZMsgBox.h"
#include "engine/DVDIFOInfo.h"
#include "engine/MediaLibs.h"
#include "engine/MediaTaskPro.h"
#include "engine/VTSAnalysis.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"
#include "rtl/ScopeGuard.h"
#include "rtl/Threads.h"
#include "vcl/Application.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "win/WinApi.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/profiles/ProfileItems.h"
#include "workspace/services/PrjUtils.h"
#include "workspace/start/AddProgress.h"
#include "workspace/tasks/TaskListItem.h"

using namespace engine;
using workspace::TProfileItem;

namespace {
// The two-digit title set of an IFO file ("VTS_01_0.IFO": "01") or of an image entry (":2": "02").
std::string TitleSetText(const std::string& Path) {
    std::string text;
    std::string upper = WideUpperCase(Path);
    if (upper.find(".IFO") != std::string::npos) {
        std::string name = WideExtractFileName(Path);
        text = name.size() >= 6 ? name.substr(4, 2) : std::string();
    } else if (size_t at = upper.find("ISO:"); at != std::string::npos) {
        text = Path.substr(at + 4);
    }
    return text.size() == 1 ? "0" + text : text;
}

// The DVD source of a base task, or null.
TMediaTaskDVDSource* DVDSourceOf(TMediaTask* Task) {
    return Task && Task->Kind() == tkBase ? dynamic_cast<TMediaTaskDVDSource*>(Task->GetSource()) : nullptr;
}
// The title that leads the names of a DVD entry's tasks: an image entry's is its image's.
std::string EntrySourceTitle(const std::string& Path) {
    std::string upper = WideUpperCase(Path);
    size_t at = upper.rfind(".ISO:");
    return GetSourceTitle(at == std::string::npos ? Path : Path.substr(0, at + 4));
}
} // namespace

// The title-set analysis on its own thread: it analyses the folder of the first IFO file, keeps
// the IFO files of the usable title sets and posts WM_VTSANALYSISDONE. The window leaves the IFO
// list and the analysis alone until that message.
class TMyThread : public TThread {
public:
    TMyThread(HWND Window, engine::TVTSAnalysis* Analysis, TStringList* IFOList)
        : TThread(true), FWindow(Window), FAnalysis(Analysis), FIFOList(IFOList) {}

protected:
    void Execute() override {
        if (FAnalysis && FIFOList && FIFOList->Count() > 0) {
            FAnalysis->SetFolder(WideExcludeTrailingBackslash(WideExtractFilePath(FIFOList->Get(0))));
            for (int i = FIFOList->Count() - 1; i >= 0; --i) {
                // "VTS_01_0.IFO": the text between the first two "_" is the title set's number.
                std::string name = WideExtractFileName(FIFOList->Get(i));
                size_t a = name.find('_'), b = a == std::string::npos ? a : name.find('_', a + 1);
                int number = b == std::string::npos ? -1 : StrToIntDef(name.substr(a + 1, b - a - 1), -1);
                bool listed = false;
                for (int k = 0; k < FAnalysis->Sets()->Count(); ++k)
                    listed = listed || FAnalysis->Set(k)->Number == number;
                if (!listed) FIFOList->Delete(i);
            }
        }
        PostMessage(FWindow, WM_VTSANALYSISDONE, 0, 0);
    }

private:
    HWND FWindow;
    engine::TVTSAnalysis* FAnalysis;
    TStringList* FIFOList;
};

// ---- DVD sources ------------------------------------------------------------------------------

void TMainForm::MenuLoadFolder(TObject*) {
    AddDVDFolder(0, 0);
}
void TMainForm::MenuLoadDVD(TObject*) {
    LoadDVDDisc("", 0);
}
void TMainForm::MenuLoadISO(TObject*) {
    OpenDVDImageDialog(2);
}
void TMainForm::MenuLoadIFO(TObject*) {
    OpenDVDImageDialog(1);
}

void TMainForm::AddDVDFolder(int Decoder, int Mode) {
    std::string folder = MainConfig.ReadString("Output", "RecentDVDFolder", "");
    if (!SelectDirectory(GetLangString("INF_SelectIn_Folder"), "", folder, 0, this)) return;
    MainConfig.WriteString("Output", "RecentDVDFolder", folder);
    TStringList files;
    GetDVDFolderIFOFiles(folder, &files);
    TemporaryChange title(FSourceTitle, GetSourceTitle(folder));
    if (files.Count() == 0) {
        ShowMsgBox("", GetLangString("INF_DVDFolderInvalid"), 0);
        return;
    }
    if (Mode == 4)
        StartTitleSetAnalysis(&files, Decoder);
    else
        AddFiles(nullptr, &files, 0, Decoder);
}

void TMainForm::OpenDVDImageDialog(int Kind) {
    const bool ifo = Kind == 1;
    TOpenDialog dialog(this);
    dialog.Options = ifo ? TOpenOptions{ofAllowMultiSelect, ofHideReadOnly, ofFileMustExist, ofEnableSizing}
                         : TOpenOptions{ofHideReadOnly, ofFileMustExist, ofEnableSizing};
    dialog.Filter = GetLangString(ifo ? "IFO_Filter" : "ISO_Filter");
    if (dialog.Filter.empty())
        dialog.Filter = ifo ? "DVD IFO Files (*.IFO)|*.IFO" : "DVD ISO Files(*.ISO)|*.ISO";
    const char* key = ifo ? "RecentIFOFolder" : "RecentISOFolder";
    dialog.InitialDir = MainConfig.ReadString("Output", key, "");
    if (!dialog.Execute()) return;
    MainConfig.WriteString("Output", key, WideExtractFileDir(dialog.FileName));
    TemporaryChange title(FSourceTitle, GetSourceTitle(dialog.FileName));
    AddFileList(dialog.Files(), 0, 0);
}

void TMainForm::LoadDVDDisc(const std::string& Path, int Decoder) {
    std::string path = Path.empty() ? FindDVDDrive() : Path;
    TemporaryChange title(FSourceTitle, GetSourceTitle(path));
    TStringList files;
    if (!path.empty()) GetDVDFolderIFOFiles(path, &files);
    if (files.Count() == 0) {
        ShowMsgBox(GetLangString("Info_Title"), GetLangString("INF_NoDisk") + " " + path, 0);
        return;
    }
    AddFiles(nullptr, &files, 0, Decoder);
}

std::string TMainForm::FindDVDDrive() {
    TStringList drives;
    FillOpticalDriveList(&drives, TWithLabel::No, TWithDescription::No);
    for (int i = 0; i < drives.Count(); ++i)
        if (!GetVolumeLabel(drives.Get(i)).empty()) return drives.Get(i);
    return {};
}
void TMainForm::MenuParseDVDFolder(TObject*) {
    AddDVDFolder(0, 4);
}
// The drive menu: a disc per optical drive, then the folder, image and IFO choices.
void TMainForm::btnloadMenuMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    if (!FDriveMenu) return;
    FDriveMenu->Items()->Clear();
    auto add = [&](const std::string& Caption, TNotifyEvent Click, const std::string& Root) {
        auto* item = new TMenuItem(FDriveMenu);
        item->SetCaption(Caption);
        item->Hint = Root;
        item->OnClick = Click;
        FDriveMenu->Items()->Add(item);
    };
    TStringList drives;
    FillOpticalDriveList(&drives, TWithLabel::No, TWithDescription::No);
    for (int i = 0; i < drives.Count(); ++i) {
        const std::string root = drives.Get(i), label = GetVolumeLabel(root);
        add(label.empty() ? root : root + " " + label, MakeEvent<&TMainForm::MenuLoad>(this), root);
    }
    add(GetLangString("INF_ADD_FILE"), MakeEvent<&TMainForm::MenuLoadFolder>(this), "");
    add(GetLangString("INF_ADD_ISO_FILE"), MakeEvent<&TMainForm::MenuLoadISO>(this), "");
    add(GetLangString("INF_ADD_IFO_FILE"), MakeEvent<&TMainForm::MenuLoadIFO>(this), "");
}

void TMainForm::btnloadMenuMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    if (!FDriveMenu || !btnloadMenu) return;
    const TPoint p = btnloadMenu->ClientToScreen(TPoint{0, btnloadMenu->Height()});
    FDriveMenu->Popup(p.X, p.Y);
}

// Drive roots are mount points here, not the caption's first letters: the root rides in the hint.
void TMainForm::MenuLoad(TObject* Sender) {
    if (auto* item = dynamic_cast<TMenuItem*>(Sender)) LoadDVDDisc(item->Hint, 0);
}
void TMainForm::StartTitleSetAnalysis(TStrings* IFOFiles, int Decoder) {
    if (FAnalysisThread) return; // one analysis at a time
    FIFOList->Assign(IFOFiles);
    FAnalysisDecoder = Decoder;
    if (!AddProgressForm) AddProgressForm = CreateForm<TAddProgressForm>(Application);
    AddProgressForm->SetPosition(0);
    AddProgressForm->SetMax(60);
    AddProgressForm->Show();
    SetTimer(Handle(), tmrDVDParsing, 1000, nullptr);
    FAnalysisThread = new TMyThread(Handle(), FVTSAnalysis.get(), FIFOList.get());
    FAnalysisThread->Resume();
}

void TMainForm::EndTitleSetAnalysis() {
    if (!FAnalysisThread) return;
    FAnalysisThread->WaitFor();
    delete FAnalysisThread;
    FAnalysisThread = nullptr;
}

void TMainForm::WMVTSAnalysisDone(TMessage&) {
    EndTitleSetAnalysis();
    KillTimer(Handle(), tmrDVDParsing);
    if (FIFOList->Count() == 0) {
        delete AddProgressForm;
        AddProgressForm = nullptr;
        ShowMsgBox(GetLangString("Info_Title"), GetLangString("INF_FolderInvalid"), 0);
        return;
    }
    TemporaryChange title(FSourceTitle, GetSourceTitle(FIFOList->Get(0)));
    TStringList files;
    files.Assign(FIFOList.get());
    AddFiles(nullptr, &files, 4, FAnalysisDecoder);
}

// A step a second while the titles are analysed, never to the end of the bar.
void TMainForm::DVDParsingTick() {
    if (!AddProgressForm) return;
    AddProgressForm->SetCaptionText(GetLangString("INF_DVDParsing"));
    if (AddProgressForm->GetPosition() + 1 < AddProgressForm->GetMax())
        AddProgressForm->SetPosition(AddProgressForm->GetPosition() + 1);
    AddProgressForm->Update();
}

// ---- titles and chapters as tasks ---------------------------------------------------------------

// The titles (and, with chapters shown, the chapters) of one IFO file or one image entry. What
// kept titles out is told in Problem: an unreadable structure, an encrypted disc (never
// decrypted), titles whose video files are missing or damaged.
bool TMainForm::AddDVDSource(TFSTreeListItem* Parent, const std::string& Path, int Mode, int Decoder,
                             TProfileItem* Format, std::string* Problem) {
    auto tell = [&](const std::string& Text) {
        if (Problem) *Problem = Text;
    };
    if (!EnsureDecoderManager(DecMgrTable)) return false;
    std::unique_ptr<TDVDIFOInfo> info;
    try {
        info = std::make_unique<TDVDIFOInfo>(Path);
    } catch (const std::exception&) {
    }
    if (!info || info->Handle() == 0 || info->GetTitleCount() <= 0) {
        tell(GetLangStringDef("INF_DVDUnreadable",
                              "the DVD structure cannot be read (missing or damaged IFO file)"));
        return false;
    }
    if (info->HasCSSProtect()) {
        tell(
            GetLangStringDef("INF_DVDEncrypted", "the disc is encrypted; encrypted discs are not converted"));
        return false;
    }
    const std::string setText = TitleSetText(Path);
    // Files dropped or passed on come without a source title: their own leads their names, as it
    // leads the names of the chapters shown later.
    const std::string lead = FSourceTitle.empty() ? EntrySourceTitle(Path) : FSourceTitle;
    bool any = false;
    int unreadable = 0;
    for (int t = 0; t < info->GetTitleCount(); ++t) {
        if (Mode == 4 && !AnalysisKeepsTitle(StrToIntDef(setText, -1), t)) continue;
        if (!info->IsTitleAvailable(t)) {
            ++unreadable;
            continue;
        }
        std::string caption = ::Format("Title_%s_%.2d", {setText, t + 1});
        std::string name = ::Format("%s_Title_%s_%.2d", {lead, setText, t + 1});
        TFSTreeListTaskItem* row =
            AddMediaTask(Parent, skDVD, Decoder, Format, -1, t, name, Path, caption, info.get(), nullptr);
        if (!row) {
            ++unreadable;
            continue;
        }
        row->Task->Name = name;
        any = true;
        if (FShowChapters) {
            for (int c = 0; c < info->GetChapterCount(t); ++c)
                AddChapterTask(row, Path, setText, lead, Decoder, Format, t, c, info.get());
            row->SetExpanded(true);
        }
    }
    if (unreadable > 0)
        tell(SafeFormat(
            GetLangStringDef("INF_DVDTitlesMissing",
                             "%d title(s) cannot be read: their video files are missing or damaged"),
            {unreadable}));
    if (any && Parent) lvFileList->ChangeExpansion(Parent, true);
    return any;
}

TFSTreeListTaskItem* TMainForm::AddChapterTask(TFSTreeListItem* TitleRow, const std::string& Path,
                                               const std::string& SetText, const std::string& SourceTitle,
                                               int Decoder, TProfileItem* Format, int Title, int Chapter,
                                               TDVDIFOInfo* Info) {
    std::string caption = ::Format("Chapter_%s%.2d%.2d", {SetText, Title + 1, Chapter + 1});
    std::string name = ::Format("%s_Chapter_%s%.2d%.2d", {SourceTitle, SetText, Title + 1, Chapter + 1});
    TFSTreeListTaskItem* row =
        AddMediaTask(TitleRow, skDVD, Decoder, Format, Chapter, Title, name, Path, caption, Info, nullptr);
    if (row) row->Task->Name = name;
    return row;
}

void TMainForm::mniShowChaptersClick(TObject*) {
    if (!mniShowChapters) return;
    mniShowChapters->SetChecked(!mniShowChapters->Checked());
    if (mniShowChapters->Checked())
        ShowChapterRows();
    else
        HideChapterRows();
    if (cbMergerAll) {
        const bool several = CountCheckedRows() > 1;
        cbMergerAll->SetEnabled(several);
        if (!several) cbMergerAll->SetChecked(false);
    }
}

void TMainForm::ShowChapterRows() {
    if (FShowChapters) return;
    FShowChapters = true;
    std::vector<TFSTreeListItem*> rows = AllRows(lvFileList);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        auto* row = AsTaskRow(*it);
        TMediaTaskDVDSource* source = row ? DVDSourceOf(row->Task) : nullptr;
        if (!source || source->Chapter >= 0 || source->ChapterCount < 1) continue;
        const std::string set = TitleSetText(source->FileName), lead = EntrySourceTitle(source->FileName);
        for (int c = 0; c < source->ChapterCount; ++c)
            AddChapterTask(row, source->FileName, set, lead, source->StreamIndex, CurrentAddFormat(),
                           source->Title, c, nullptr);
        lvFileList->ChangeExpansion(row, true);
    }
}

void TMainForm::HideChapterRows() {
    if (!FShowChapters) return;
    FShowChapters = false;
    std::vector<TFSTreeListItem*> rows = AllRows(lvFileList);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        TMediaTaskDVDSource* source = DVDSourceOf(RowTask(*it));
        if (source && source->Chapter >= 0) (*it)->Delete();
    }
    rows = AllRows(lvFileList);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (TMediaTask* task = RowTask(*it); task && task->Kind() == tkMerge && !(*it)->HasChildren())
            (*it)->Delete();
    // Merges that joined a chapter lose its member row.
    TidyRows();
}

bool TMainForm::AnalysisKeepsTitle(int TitleSet, int Title) {
    if (!FVTSAnalysis) return false;
    TObjectList* sets = FVTSAnalysis->Sets();
    for (int i = 0; sets && i < sets->Count(); ++i) {
        TIFO* set = FVTSAnalysis->Set(i);
        if (set->Number != TitleSet) continue;
        for (int k = 0; k < set->Titles()->Count(); ++k)
            if (reinterpret_cast<intptr_t>(set->Titles()->Objects(k)) == Title) return true;
    }
    return false;
}
