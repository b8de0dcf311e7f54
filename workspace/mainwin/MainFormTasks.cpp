// The main window's task list: its rows, adding media (dialogs, a folder, dropped files) and the
// list's events. The commands on rows, the task groups and the DVD sources are in workspace/tasks.
#include <algorithm>

#include "controls/FSCheckBox.h"
#include "controls/FSComboBox.h"
#include "controls/FSSkinButton.h"
#include "controls/FSSkinImage.h"
#include "controls/FSTreeListView.h"
#include "controls/QZMsgBox.h"
#include "controls/SkinImageList.h"
#include "engine/DVDIFOInfo.h"
#include "engine/MediaTables.h"
#include "engine/MediaTaskPro.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/Log.h"
#include "foundation/OleInit.h"
#include "foundation/WideFileUtils.h"
#include "rtl/ScopeGuard.h"
#include "vcl/Application.h"
#include "vcl/Dialogs.h"
#include "vcl/Edits.h"
#include "vcl/Label.h"
#include "win/WinApi.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/profiles/ProfileItems.h"
#include "workspace/services/PrjUtils.h"
#include "workspace/start/AddProgress.h"
#include "workspace/tasks/MediaInfoReader.h"
#include "workspace/tasks/TaskListItem.h"

using namespace engine;
using workspace::TProfileItem;

namespace {
struct TColumnDef {
    const char* Caption; // built in; the language's text of the id comes first
    const char* LangId;
    int Width;
};
// Source, length, estimated size, destination file and profile. The last four are as narrow as
// their bold English titles allow: the header's 5-pixel indent, the title, a free pixel and the
// item's 2-pixel right border. Source takes what then remains beside a vertical scroll bar
// (560 of the list's 576 pixels).
constexpr TColumnDef TaskColumns[] = {{" Source", "INF_ColumnSource", 169},
                                      {"Original Length", "INF_ColumnLength", 115},
                                      {"Estimated Size", "INF_ColumnSize", 109},
                                      {"Distination File", "INF_ColumnOutput", 115},
                                      {"Profile", "INF_ColumnProfile", 52}};

std::string LangText(const char* Id, const char* Default) {
    return GetLangStringDef(Id, Default);
}
} // namespace

// ---- rows --------------------------------------------------------------------------------------

void TMainForm::InitTaskList() {
    if (!lvFileList) return;
    lvFileList->SetHeadSkinName("TaskListView");
    lvFileList->SetMultiSelect(true);
    lvFileList->SetCheckboxes(true);
    if (ilView) {
        ilView->SetSkinName("TaskIconList");
        lvFileList->SetSmallImages(ilView);
    }
    if (lvFileList->Columns()->Count() == 0)
        for (const TColumnDef& c : TaskColumns)
            lvFileList->Columns()->Add()->SetWidth(c.Width);
    TitleTaskColumns();
    // Lines from the root to single rows are noise; group rows keep their buttons.
    lvFileList->SetShowLines(false);
    // The form binds none of the list's events: they are bound here.
    TFSTreeListView* l = lvFileList;
    if (!l->PopupMenu() && pmFileList) l->SetPopupMenu(pmFileList);
    l->OnCustomDrawItem = MakeEvent<&TMainForm::lvFileListCustomDrawItem>(this);
    l->OnCustomDrawSubItem = MakeEvent<&TMainForm::lvFileListCustomDrawSubItem>(this);
    l->OnChange = MakeEvent<&TMainForm::lvFileListChange>(this);
    l->OnCheckItem = MakeEvent<&TMainForm::lvFileListCheckItem>(this);
    l->OnClick = MakeEvent<&TMainForm::lvFileListClick>(this);
    l->OnDblClick = MakeEvent<&TMainForm::lvFileListDblClick>(this);
    l->OnDeletion = MakeEvent<&TMainForm::lvFileListDeletion>(this);
    l->OnDragDrop = MakeEvent<&TMainForm::lvFileListDragDrop>(this);
    l->OnDragOver = MakeEvent<&TMainForm::lvFileListDragOver>(this);
    l->OnEdited = MakeEvent<&TMainForm::lvFileListEdited>(this);
    l->OnEditing = MakeEvent<&TMainForm::lvFileListEditing>(this);
    l->OnGetEditControl = MakeEvent<&TMainForm::lvFileListGetEditControl>(this);
    l->OnKeyDown = MakeEvent<&TMainForm::lvFileListKeyDown>(this);
    l->OnKeyPress = MakeEvent<&TMainForm::lvFileListKeyPress>(this);
    l->OnMouseDown = MakeEvent<&TMainForm::lvFileListMouseDown>(this);
    l->OnSelectItem = MakeEvent<&TMainForm::lvFileListSelectItem>(this);
}

// The columns' titles in the language in use.
void TMainForm::TitleTaskColumns() {
    if (!lvFileList) return;
    TFSListColumns* columns = lvFileList->Columns();
    for (int i = 0; i < columns->Count() && i < static_cast<int>(std::size(TaskColumns)); ++i) {
        const TColumnDef& c = TaskColumns[i];
        std::string title = GetLangStringDef(c.LangId, c.Caption);
        // The check-all box sits over the first header cell: its title starts past it.
        if (i == 0 && CheckAllTaskBox) title = std::string(5, ' ') + Trim(title);
        columns->Items(i)->SetCaption(title);
    }
}

// Alternating row backgrounds; the output column of an unchecked row stays empty.
void TMainForm::lvFileListCustomDrawItem(TFSCustomListView* Sender, TFSListItem* Item, TCustomDrawState,
                                         bool& DefaultDraw) {
    DefaultDraw = true;
    if (!Item) return;
    Sender->Canvas()->Brush()->SetColor(Item->GetIndex() % 2 == 0 ? TaskRowColorEven : TaskRowColorOdd);
}

// An unticked row will not be converted: it names no output.
void TMainForm::lvFileListCustomDrawSubItem(TFSCustomListView*, TFSListItem* Item, int SubItem,
                                            TCustomDrawState, bool& DefaultDraw) {
    DefaultDraw = !(Item && SubItem == tcOutput && !Item->Checked());
}

engine::TMediaTask* TMainForm::GetSelectedTask() {
    return lvFileList ? RowTask(lvFileList->Selected()) : nullptr;
}

engine::TMediaTask* TMainForm::RowTask(TFSListItem* Row) {
    TFSTreeListTaskItem* r = AsTaskRow(Row);
    return r ? r->Task : nullptr;
}

bool TMainForm::RowHasCheckBox(TFSListItem* Row) {
    return Row && Row->HasCheckBox();
}

bool TMainForm::IsMultiProfileRow(TFSListItem* Row) {
    TFSTreeListTaskItem* r = AsTaskRow(Row);
    return r && (r->Kind == ittMultiProfile || r->Kind == ittMultiProfilesNode);
}

bool TMainForm::IsMergeRow(TFSListItem* Row) {
    TFSTreeListTaskItem* r = AsTaskRow(Row);
    return r && r->Kind == ittMerge;
}

TFSTreeListTaskItem* TMainForm::AddTaskNode(TFSTreeListItem* Parent, int Index) {
    return ::AddTaskNode(lvFileList, Parent, Index);
}

TFSTreeListTaskItem* TMainForm::AddGroupRow(const std::string& Caption) {
    TFSTreeListTaskItem* row = AddTaskNode(nullptr, -1);
    row->Kind = ittDVDFolderNode;
    row->SetCaption(Caption);
    row->SetImageIndex(tiDVDFolder);
    row->SetHasCheckBox(false);
    return row;
}

void TMainForm::SetRowIcon(TFSTreeListTaskItem* Row) {
    if (Row) Row->SetImageIndex(TaskRowIcon(Row->Task));
}

// ---- adding media ------------------------------------------------------------------------------

void TMainForm::btnAddVideoClick(TObject*) {
    OpenMediaFileDialog(0);
}
void TMainForm::mniAddFilesClick(TObject*) {
    OpenMediaFileDialog(0);
}
void TMainForm::miAddFilesClick(TObject*) {
    OpenMediaFileDialog(0);
}
void TMainForm::mniAddVideoFolderClick(TObject*) {
    AddVideoFolder(0);
}
void TMainForm::mniAddDirectShowFilesClick(TObject*) {
    OpenMediaFileDialog(1);
}

void TMainForm::OpenMediaFileDialog(int Decoder) {
    TOpenDialog dialog(this);
    dialog.Options =
        TOpenOptions{ofAllowMultiSelect, ofHideReadOnly, ofNoChangeDir, ofFileMustExist, ofEnableSizing};
    const char* filterId =
        ReadScrambledConfig("System", "AudioConverter") == "1" ? "VF_AudioFilter" : "VF_AllFilter";
    dialog.Filter = GetLangString(filterId);
    if (dialog.Filter.empty()) dialog.Filter = DefaultVideoFilter;
    std::string folder = WideExtractFileDir(MainConfig.ReadString("Output", "RecentVideoFiles", ""));
    dialog.InitialDir =
        !folder.empty() && WideDirectoryExists(folder) ? folder : WideExtractFileDir(GetAppFileNameW(""));
    if (!dialog.Execute()) return;
    MainConfig.WriteString("Output", "RecentVideoFiles", WideExtractFilePath(dialog.FileName));
    AddFileList(dialog.Files(), Decoder, 0);
}

// Why a folder gave nothing to add: only the files directly in it are taken, and a DVD in it
// comes in another way.
static std::string VideoFolderRefusal(const std::string& Folder) {
    const std::string dir = WideIncludeTrailingBackslash(WideNormalizePath(Folder));
    if (WideDirectoryExists(dir + "VIDEO_TS") || WideDirectoryExists(dir + "video_ts"))
        return SafeFormat(LangText("INF_VideoFolderHoldsDVD",
                                   "\"%s\" holds a DVD (its VIDEO_TS folder) and no video or audio files of its "
                                   "own. A folder brings in only the files directly in it; bring the DVD in by "
                                   "dropping its VTS_01_0.IFO (and further title sets') files or its disc image "
                                   "on the window."),
                          {Folder});
    return SafeFormat(LangText("INF_VideoFolderEmpty",
                               "\"%s\" holds no video or audio files. A folder brings in only the files "
                               "directly in it, not those of its subfolders."),
                      {Folder});
}

void TMainForm::AddVideoFolder(int Decoder) {
    std::string folder = MainConfig.ReadString("Output", "RecentVideoFolder", "");
    if (!SelectDirectory(GetLangString("INF_SelectIn_Folder"), "", folder, 0, this)) return;
    MainConfig.WriteString("Output", "RecentVideoFolder", folder);
    TStringList names;
    ListMediaFiles(folder, &names);
    if (names.Count() == 0) {
        ShowMsgBox(GetLangString("Info_Title"), VideoFolderRefusal(folder), 0);
        return;
    }
    AddFiles(nullptr, &names, 0, Decoder);
}

void TMainForm::AddFileList(TStrings* Names, int Decoder, int Mode) {
    TStringList copy;
    copy.Assign(Names);
    AddFiles(nullptr, &copy, Mode, Decoder);
}

void TMainForm::WMDropFiles(TMessage& Message) {
    inherited::WndProc(Message);
    TemporaryChange dropping(FDropping, true);
    TStringList names;
    GetDroppedFiles(reinterpret_cast<HDROP>(Message.WParam), &names);
    if (MainConfig.ReadBool("System", "MKVConverter", false))
        for (int i = names.Count() - 1; i >= 0; --i) {
            std::string ext = UpperCase(WideExtractFileExt(names.Get(i)));
            if (ext != ".MKV" && ext != ".MKA") names.Delete(i);
        }
    AddFiles(nullptr, &names, 0, 0);
}

void TMainForm::AddFiles(TFSTreeListItem* Parent, TStrings* Names, int Mode, int Decoder) {
    if (!lvFileList || !Names) return;
    TPendingAdd add;
    add.Parent = Parent;
    for (int i = 0; i < Names->Count(); ++i)
        add.Names.push_back(Names->Get(i));
    add.Mode = Mode;
    add.Decoder = Decoder;
    add.Origin = FDropping ? TAddOrigin::Dropped : TAddOrigin::Chosen;
    // Files dropped or chosen while a list is being added wait for it, and are added after it.
    if (FAdding) {
        add.Parent = nullptr;
        FPendingAdds.push_back(std::move(add));
        return;
    }
    TemporaryChange adding(FAdding, true);
    RunAdd(add);
    while (!FPendingAdds.empty() && !Application->Terminated()) {
        TPendingAdd next = std::move(FPendingAdds.front());
        FPendingAdds.erase(FPendingAdds.begin());
        TemporaryChange dropping(FDropping, next.Origin == TAddOrigin::Dropped);
        RunAdd(next);
    }
}

void TMainForm::RunAdd(TPendingAdd& Add) {
    TFSTreeListItem* parent = Add.Parent;
    const int firstNew = lvFileList->Items()->GetTotalCount();
    int lastKind = askMedia;
    bool groupMade = false;
    std::vector<TFSTreeListTaskItem*> groups;

    if (!AddProgressForm) AddProgressForm = CreateForm<TAddProgressForm>(Application);
    TAddProgressForm* progress = AddProgressForm;
    TProfileItem* format = CurrentAddFormat();
    lvFileList->Items()->BeginUpdate();
    // An error while rows are made leaves no frozen list or progress window behind.
    bool updating = true;
    ScopeGuard tidy([&] {
        if (updating) lvFileList->Items()->EndUpdate();
        delete AddProgressForm;
        AddProgressForm = nullptr;
    });
    TStringList failedNames;
    int added = 0, failed = 0, folders = 0;
    progress->SetPosition(0);
    progress->SetMax(static_cast<int>(Add.Names.size()));
    progress->Show();
    progress->Update();
    // The window takes no input while the list is added: rows it holds cannot go meanwhile.
    const bool wasEnabled = HandleAllocated() && IsWindowEnabled(Handle());
    if (wasEnabled) EnableWindow(Handle(), FALSE);
    ScopeGuard enable([&] {
        if (!wasEnabled || !HandleAllocated()) return;
        EnableWindow(Handle(), TRUE);
        // A box about refused files closed while the window took no input: nothing was left
        // to take the keyboard back but this window (no window manager hands it on).
        if (!GetActiveWindow() && IsWindowVisible(Handle())) SetActiveWindow(Handle());
    });
    auto showFile = [&](const std::string& Name) {
        if (!AddProgressForm) return;
        AddProgressForm->SetCurrentFile(WideExtractFileName(Name));
        AddProgressForm->UpdatePaced();
    };
    auto fail = [&](const std::string& Text) {
        ++failed;
        failedNames.Add(Text);
    };
    // Every refused file is named with its reason.
    auto refuse = [&](const std::string& Name, const char* Id, const char* Default) {
        fail(Name + ": " + LangText(Id, Default));
    };
    // A DVD's menu file holds no titles: it is skipped beside its title sets, refused alone.
    std::vector<std::string> menuFiles, titleFolders;

    // A DVD entry whose titles were only partly added is told beside the failures.
    TStringList notes;
    auto dvdEntry = [&](const std::string& Path, const std::string& Shown, int Mode) {
        std::string problem;
        if (AddDVDSource(parent, Path, Mode, Add.Decoder, format, &problem)) {
            ++added;
            if (!problem.empty()) notes.Add(Shown + ": " + problem);
        } else {
            fail(problem.empty() ? Shown : Shown + ": " + problem);
        }
    };

    TMediaInfoReader reader;
    const bool completed = ReadWhilePumping(reader, Add.Names, Add.Decoder, Add.Origin, [&](TAddedFile& f) {
        const std::string name = WideExtractFileName(f.Name);
        switch (f.Kind) {
        case TAddedKind::Folder:
            ++folders;
            refuse(name, "INF_FolderNotAdded", "folders cannot be added; add their files");
            break;
        case TAddedKind::Flash:
            refuse(name, "INF_FlashNotAdded", "Flash files cannot be converted");
            break;
        case TAddedKind::DVDFile:
            lastKind = askIFO;
            if (!parent) {
                groups.push_back(AddGroupRow(WideExtractFileDir(f.Name)));
                parent = groups.back();
                groupMade = true;
            }
            if (WideSameText(name, "VIDEO_TS.IFO")) {
                menuFiles.push_back(f.Name);
                break;
            }
            showFile(f.Name);
            dvdEntry(f.Name, name, Add.Mode);
            titleFolders.push_back(WideExtractFileDir(f.Name));
            break;
        case TAddedKind::DiscImage: {
            lastKind = askISO;
            showFile(f.Name);
            if (!parent) {
                groups.push_back(AddGroupRow(f.Name));
                parent = groups.back();
                groupMade = true;
            }
            int count = TDVDIFOInfo::GetISOIFOCount(f.Name);
            if (count <= 0)
                fail(name + ": " + LangText("INF_DVDUnreadable", "the DVD structure cannot be read"));
            for (int n = 1; n <= count; ++n) {
                std::string entry = f.Name + Format(":%d", {n});
                showFile(entry);
                dvdEntry(entry, entry, 0);
            }
            break;
        }
        case TAddedKind::Media:
        case TAddedKind::Picture:
            lastKind = askMedia;
            showFile(f.Name);
            if (AddMediaTask(nullptr, skFile, Add.Decoder, format, 0, 0, name, f.Name, name, nullptr,
                             std::move(f.Source)))
                ++added;
            else if (f.Kind == TAddedKind::Picture)
                refuse(name, "INF_PictureNotAdded", "it is a still picture, with no length to convert");
            else
                refuse(name, "INF_FileUnreadable", "it cannot be read as video or audio");
            break;
        }
        if (AddProgressForm) {
            AddProgressForm->SetPosition(added + failed);
            AddProgressForm->UpdatePaced();
        }
    });

    if (AddProgressForm) {
        AddProgressForm->Close();
        delete AddProgressForm;
        AddProgressForm = nullptr;
    }
    for (const std::string& menu : menuFiles)
        if (std::find(titleFolders.begin(), titleFolders.end(), WideExtractFileDir(menu)) ==
            titleFolders.end())
            refuse(WideExtractFileName(menu), "INF_DVDMenuFileOnly",
                   "the DVD's menu file holds no titles; add its VTS_..._0.IFO files or the disc image");
    // Group rows that got no title are not left behind.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        if (!(*it)->HasChildren()) (*it)->Delete();
    // The program is ending: what was added stays, no message holds the end up.
    if (!completed) return;
    // The DVD box already names every refused file: the list box is not shown again.
    const bool toldDVD = added == 0 && lastKind != askMedia && groupMade;
    if (toldDVD)
        ShowMsgBox(GetLangString("Info_Title"),
                   SafeFormat(GetLangString("INF_Select_File"), {added, failed, failedNames.Text()}), 7);
    if (folders > 0) {
        ShowMsgBox(GetLangString("Info_Title"), GetLangString("INF_DropFolderFile"), 7);
        if (lvFileList->Items()->Count() == 0 && FimgGettingStart) FimgGettingStart->Show();
    }
    updating = false;
    lvFileList->Items()->EndUpdate();
    if (failed == 0 && notes.Count() > 0)
        ShowMsgBoxFiles(GetLangString("Info_Title"),
                        LangText("INF_DVDTitlesLeftOut", "Some titles could not be added:"), &notes);
    for (int i = 0; i < notes.Count(); ++i)
        failedNames.Add(notes.Get(i));
    if (failed > 0 && !toldDVD) {
        std::string text =
            added > 0 ? SafeFormat(LangText("INF_ErrorAddFile", "%d file(s) added, %d file(s) failed:"),
                                   {added, failed})
                      : SafeFormat(LangText("INF_ErrorAdd", "%d file(s) could not be added:"), {failed});
        ShowMsgBoxFiles(GetLangString("Info_Title"), text, &failedNames);
    }
    if (!lvFileList->Visible() && added > 0) {
        lvFileList->Show();
        if (FimgGettingStart) FimgGettingStart->Hide();
        if (CheckAllTaskBox) CheckAllTaskBox->Show();
    }
    if (lvFileList->ItemIndex() == -1 && lvFileList->Items()->Count() > 0) lvFileList->SetItemIndex(0);
    UpdateControlsState(TStateRefresh::Full);
    for (TFSTreeListItem* row : AllRows(lvFileList))
        row->SetSelected(false);
    int first = firstNew + (groupMade ? 1 : 0);
    if (added > 0 && first < lvFileList->Items()->GetTotalCount()) {
        TFSTreeListItem* row = lvFileList->Items()->GetTotalItem(first);
        row->SetSelected(true);
        row->SetFocused(true);
        row->MakeVisible(false);
    }
}

TFSTreeListTaskItem* TMainForm::AddMediaTask(TFSTreeListItem* Parent, int SourceKind, int Decoder,
                                             TProfileItem* Format, int Chapter, int Title,
                                             const std::string& DisplayName, const std::string& Path,
                                             const std::string& Caption, TDVDIFOInfo* DVDInfo,
                                             std::unique_ptr<TMediaTaskVideoSource> Loaded) {
    TMediaTaskList* root = FTaskMgr->Tasks();
    // Without a format a file keeps its own extension; a title has none to keep.
    const std::string ext = Format               ? Format->Format
                            : SourceKind < skDVD ? WideExtractFileExt(Path)
                                                 : std::string();
    std::string outputName;
    root->MakeUniqueName(nullptr, WideChangeFileExt(DisplayName, ""), outputName, ext);
    TMediaBaseTask* task = nullptr;
    try {
        if (SourceKind < skDVD) {
            std::string upper = UpperCase(WideExtractFileExt(Path));
            if (upper == ".BMP" || upper == ".JPG") return nullptr;
            TMediaTaskVideoSource* source =
                Loaded ? Loaded.release() : new TMediaTaskVideoSource(Path, Decoder);
            if (source->IsStillPicture()) {
                delete source;
                return nullptr;
            }
            task = new TMediaBaseTask(root, source, Caption);
            root->Add(task);
            if (source->Loaded && source->HasSubtitles) {
                TMediaTaskEditParams* e = task->GetEditParams();
                e->TextLayerEnabled = true;
                e->SubtitleMode = 0;
                e->SetTextPosition({(source->VideoWidth() - 80) / 3, (source->VideoHeight() - 40) / 10 * 9});
                e->SubtitleFile = FindSubtitleFile(source->FileName);
                e->SubtitleMode = e->SubtitleFile.empty() ? 0 : 1;
            }
        } else {
            auto* source = new TMediaTaskDVDSource(Path, DVDInfo, Chapter, Title, Decoder);
            task = new TMediaBaseTask(root, source, Caption);
            root->Add(task);
            source->Subtitles.Add(GetLangString("INF_SubTitle"));
            source->SelectSubtitle(source->Subtitles.Count());
        }
    } catch (const std::exception&) {
        if (task) task->Delete();
        return nullptr;
    }
    if (!task->GetSource() || !task->GetSource()->Loaded) {
        task->Delete();
        return nullptr;
    }
    SetTaskFormat(task, Format);
    task->OutputName = outputName;
    TFSTreeListTaskItem* row = AddTaskNode(Parent, -1);
    row->Task = task;
    row->Kind = ittTask;
    row->SetCaption(Caption);
    FillTaskRowColumns(row);
    row->SetChecked(!CheckAllTaskBox || CheckAllTaskBox->Checked());
    SetRowIcon(row);
    WriteLog(::Format("Task added: %s (%s)", {Caption, TaskLengthText(task)}));
    return row;
}

// ---- list events -------------------------------------------------------------------------------

void TMainForm::lvFileListChange(TObject*, TFSListItem*, TItemChange) {
    if (lvFileList->Selected()) FLastChangedItem = lvFileList->Selected();
    SetStateTimer(true);
    bool previous = CanPlayPrevious();
    if (btnPlayPrev) btnPlayPrev->SetEnabled(previous);
    if (btnPrevious) btnPrevious->SetEnabled(previous);
}

void TMainForm::lvFileListCheckItem(TObject*, TFSListItem* Item, bool) {
    if (TFSListItem* first = lvFileList->Selected(); first && first != Item) first->SetSelected(false);
    if (Item) Item->SetSelected(true);
    SyncCheckAllBox();
}

void TMainForm::lvFileListClick(TObject*) {
    if (!lvFileList->Selected() && FLastChangedItem && lvFileList->Items()->IndexOf(FLastChangedItem) >= 0)
        FLastChangedItem->SetFocused(false);
    if (!lvFileList->IsEditing()) {
        FDoubleClicked = false;
        SetTimer(Handle(), tmrListClick, GetDoubleClickTime(), nullptr);
    }
    FEditing = false;
    FDragAllowed = false;
    std::vector<TFSTreeListItem*> selected;
    for (TFSTreeListItem* row : AllRows(lvFileList))
        if (row->Selected()) selected.push_back(row);
    if (selected.size() == 1) {
        FDragAllowed = !(AsTaskRow(selected[0]) && AsTaskRow(selected[0])->Kind == ittMultiProfilesNode);
    } else if (selected.size() > 1) {
        FDragAllowed = true;
        for (TFSTreeListItem* row : selected) {
            if (row->Level() != selected[0]->Level()) FDragAllowed = false;
            TFSTreeListItem *top = row, *firstTop = selected[0];
            while (top->Parent())
                top = top->Parent();
            while (firstTop->Parent())
                firstTop = firstTop->Parent();
            if (row->Level() > 0 && top != firstTop) FDragAllowed = false;
        }
    }
}

void TMainForm::lvFileListDblClick(TObject*) {
    FDoubleClicked = true;
    FDragAllowed = false;
}

void TMainForm::lvFileListSelectItem(TObject*, TFSListItem*, bool) {
    TMediaTask* task = GetSelectedTask();
    FSelectedOutputTitle =
        task ? WideChangeFileExt(WideExtractFileName(task->OutputName), "") : std::string();
}

void TMainForm::lvFileListEditing(TObject*, TFSListItem* Item, bool& AllowEdit) {
    FEditing = true;
    AllowEdit = lvFileList->EditedColumn() == tcOutput;
    // A user renames the output: the list's edit of the source caption becomes that one, once
    // the list is done refusing.
    if (!AllowEdit && Item && Item == lvFileList->Selected() && HandleAllocated())
        PostMessage(Handle(), WM_RENAMESELECTED, 0, 0);
}

HWND TMainForm::lvFileListGetEditControl(TFSCustomListView*) {
    if (!edtOutFileName) return nullptr;
    edtOutFileName->SetParent(lvFileList);
    return edtOutFileName->Handle();
}

void TMainForm::lvFileListMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbLeft || lvFileList->Items()->Count() == 0) return;
    if (FDragAllowed) lvFileList->BeginDrag(false, 5);
    TFSListItem* row = lvFileList->GetItemAt(X, Y);
    TRect cell = row ? lvFileList->SubItemRect(row->GetIndex(), tcOutput, LVIR_BOUNDS) : TRect();
    const bool onName = row && X >= cell.Left && X < cell.Right;
    // A second click renames only on the name: one elsewhere on the row (to tick it with Space
    // or remove it with Delete next) opens no editor a moment later.
    // The name opened at once by this press takes the place of the one a second click armed,
    // which would otherwise open again after the edit ends and keep the keys from the list.
    const bool openNow = onName && row->Checked() && row->HasCheckBox();
    if ((!onName || openNow) && lvFileList->HandleAllocated())
        SendMessage(lvFileList->Handle(), LVM_CANCELEDITLABEL, 0, 0);
    if (openNow) lvFileList->EditSubItem(row, tcOutput, row->SubItems()->Get(tcOutput - 1));
}

void TMainForm::lvFileListKeyDown(TObject*, Word& Key, TShiftState Shift) {
    if (lvFileList->IsEditing()) return; // the keys belong to the name being typed
    TFSTreeListItem* row = TreeRow(lvFileList->Selected());
    if (Key == VK_RIGHT && row) {
        lvFileList->ChangeExpansion(row, true);
    } else if (Key == VK_LEFT && row) {
        lvFileList->ChangeExpansion(row, false);
    } else if (Shift.Contains(ssCtrl) && (Key == VK_UP || Key == VK_DOWN)) {
        MoveRows(Key == VK_UP ? TMoveDirection::Up : TMoveDirection::Down);
        Key = 0;
    } else if (Shift.Contains(ssCtrl) && Key == 'A' && lvFileList->Items()->ChildCount() >= 2) {
        lvFileList->SelectAll();
        Key = 0;
    }
}

void TMainForm::lvFileListKeyPress(TObject*, char& Key) {
    if (!lvFileList->IsEditing()) return;
    const unsigned char c = static_cast<unsigned char>(Key);
    if (c == VK_RETURN) return;
    const bool allowedControl = c == VK_BACK || c == 3 || c == 22 || c == 24 || c == 26;
    if ((c < 32 && !allowedControl) || c == 0x7F ||
        std::string_view("\"*/:<>?\\|").find(Key) != std::string_view::npos)
        Key = 0;
}

void TMainForm::lvFileListEdited(TObject*, TFSListItem* Item, std::string& S) {
    TMediaTask* task = RowTask(Item);
    if (!task) return;
    if (const TTypedNameCheck check = CheckTypedOutputName(S);
        check != TTypedNameCheck::Ok && check != TTypedNameCheck::Empty) {
        RefuseTypedName(check);
        S = WideChangeFileExt(WideExtractFileName(task->OutputName), "");
        FNameEditedTask = nullptr; // the editor's exit that follows keeps the old name too
        return;
    }
    std::string ext = WideExtractFileExt(task->OutputName);
    std::string base = S.empty() ? WideChangeFileExt(WideExtractFileName(task->OutputName), "") : S;
    std::string unique;
    FTaskMgr->Tasks()->MakeUniqueName(task, base, unique, ext);
    task->OutputName = unique;
    S = unique;
}

void TMainForm::edtOutFileNameEnter(TObject*) {
    TFSListItem* row = lvFileList->Selected();
    if (row && edtOutFileName) edtOutFileName->SetText(Trim(row->SubItems()->Get(tcOutput - 1)));
    FNameEditedTask = GetSelectedTask();
}

void TMainForm::edtOutFileNameExit(TObject*) {
    TFSListItem* row = lvFileList->Selected();
    if (!row || !edtOutFileName) return;
    std::string text = Trim(edtOutFileName->GetText());
    if (text.empty()) {
        row->SubItems()->Put(tcOutput - 1, FSelectedOutputTitle);
        return;
    }
    TMediaTask* task = GetSelectedTask();
    if (!task || task != FNameEditedTask) return;
    if (const TTypedNameCheck check = CheckTypedOutputName(text); check != TTypedNameCheck::Ok) {
        RefuseTypedName(check);
        FNameEditedTask = nullptr;
        row->SubItems()->Put(tcOutput - 1, WideChangeFileExt(WideExtractFileName(task->OutputName), ""));
        return;
    }
    std::string ext = WideExtractFileExt(task->OutputName);
    std::string unique;
    FTaskMgr->Tasks()->MakeUniqueName(task, text, unique, ext);
    task->OutputName = unique;
    row->SubItems()->Put(tcOutput - 1, WideChangeFileExt(unique, ""));
}

// Said once the edit has ended: a box inside the list's end of the edit would take the focus
// from under it.
void TMainForm::RefuseTypedName(TTypedNameCheck Check) {
    if (HandleAllocated()) PostMessage(Handle(), WM_TYPEDNAMEREFUSED, static_cast<WPARAM>(Check), 0);
}

void TMainForm::CheckAllTaskBoxClick(TObject*) {
    SetAllChecked(CheckAllTaskBox->Checked());
}

void TMainForm::CheckAllTaskBoxMouseMove(TObject*, TShiftState, int, int) {
    CheckAllTaskBox->SetHint(GetLangString(CheckAllTaskBox->Checked() ? "INF_UNChcekAll" : "INF_CheckAll"));
}

void TMainForm::cbSubTitleSelect(TObject*) {
    if (TMediaTask* task = GetSelectedTask(); task && task->GetSource())
        task->GetSource()->SelectSubtitle(cbSubTitle->ItemIndex());
}

void TMainForm::cbAudioTrackSelect(TObject*) {
    if (TMediaTask* task = GetSelectedTask(); task && task->GetSource())
        task->GetSource()->SelectAudioTrack(cbAudioTrack->ItemIndex());
}

void TMainForm::MenuAudioSelect(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item) return;
    if (TMediaTask* task = GetSelectedTask(); task && task->GetSource())
        task->GetSource()->SelectAudioTrack(item->Tag());
    item->SetChecked(true);
}

TProfileItem* TMainForm::CurrentAddFormat() {
    return CurrentFormat();
}
