#include "workspace/tools/ToolsForm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unordered_set>

#include "controls/FSButton.h"
#include "controls/FSComCtrls.h"
#include "controls/FSComboBox.h"
#include "controls/FSLabel.h"
#include "controls/FSTreeListView.h"
#include "controls/QZMsgBox.h"
#include "engine/MediaTaskEditParams.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTaskSource.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "foundation/WideFileUtils.h"
#include "rtl/ScopeGuard.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "shell/DeviceNotices.h"
#include "shell/Drives.h"
#include "shell/UsbDeviceMgr.h"
#include "skin/CommonFuncs.h"
#include "vcl/Application.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "win/WinApi.h"
#include "workspace/dvdcreate/DVDCreateOpen.h"
#include "workspace/services/PrjUtils.h"
#include "workspace/start/AddProgress.h"
#include "workspace/tasks/TaskListItem.h"
#include "workspace/tools/TransferForm.h"
#include "workspace/tools/UsbSetForm.h"

using engine::TMediaTask;
using engine::TMediaTaskList;

namespace {

struct TColumnDef {
    const char* Caption;
    int Width;
    TAlignment Alignment;
};
constexpr int SourceColumn = 1, MinSourceWidth = 120;
constexpr TColumnDef Columns[] = {
    {"Index", 52, taRightJustify},
    {"Source", 290, taLeftJustify},
    {"Length", 96, taCenter},
    {" Size", 96, taCenter},
};

constexpr uint64_t DefaultLimitSize = 2097152;
constexpr uint64_t FourGigabytes = 4294967296ULL;

int Inform(const char* Id, TMsgBoxStyle Style) {
    return ShowMsgBox(GetLangString("Info_Title"), GetLangString(Id), Style);
}

std::string LowerExt(const std::string& Path) {
    return LowerCase(WideExtractFileExt(Path));
}

bool FileSize(const std::string& Path, uint64_t& Size) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(Path, ec)) return false;
    Size = std::filesystem::file_size(Path, ec);
    return !ec;
}

std::string OneDecimal(double Value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", Value);
    return buf;
}

double DurationRatio(TMediaTask* Task) {
    const double whole = Task->GetSourceDuration();
    return whole > 0 ? Task->GetDuration() / whole : 1.0;
}

// A size text's number (all but its last two characters) and unit (the last two).
bool SplitSizeText(const std::string& Text, double& Number, std::string& Unit) {
    if (Text.size() < 3) return false;
    Unit = Text.substr(Text.size() - 2);
    try {
        Number = std::stod(Text.substr(0, Text.size() - 2));
    } catch (...) {
        return false;
    }
    return true;
}

std::string SourceFileName(TMediaTask* Task) {
    engine::TMediaTaskMediaSource* src = Task ? Task->GetSource() : nullptr;
    return src ? src->FileName : std::string();
}

bool SourceHasVideo(TMediaTask* Task) {
    engine::TMediaTaskMediaSource* src = Task ? Task->GetSource() : nullptr;
    return src && src->HasVideo;
}

TMediaTask* RowTask(TFSListItem* Row) {
    return Row ? reinterpret_cast<TMediaTask*>(Row->Data()) : nullptr;
}

// The size of a plain file's task, or of a clip's share of its file.
std::string PlainSizeText(TMediaTask* Task) {
    uint64_t size = 0;
    if (!FileSize(SourceFileName(Task), size)) return GetLangString("INF_Unknown");
    std::string text = FormatByteSize1(size);
    if (Task->Kind() != engine::tkClip) return text;
    double number = 0;
    std::string unit;
    if (!SplitSizeText(text, number, unit)) return text;
    return OneDecimal(number * DurationRatio(Task)) + unit;
}

void CollectDescendants(TMediaTask* Task, std::unordered_set<TMediaTask*>& Out) {
    TMediaTaskList* children = Task ? Task->GetChildList() : nullptr;
    if (!children) return;
    for (TMediaTask* c : *children)
        if (c && Out.insert(c).second) CollectDescendants(c, Out);
}
} // namespace

// ---- texts shared with the tests ----------------------------------------------------------------

std::string DeviceRowText(const std::string& Drive, const std::string& Label, const std::string& Name) {
    return Format("[%s:]%s(%s)", {Drive, Label, Name});
}

std::string DeviceRowDrive(const std::string& RowText) {
    if (RowText.size() < 3 || RowText[0] != '[') return {};
    const size_t end = RowText.find(":]");
    return end == std::string::npos ? std::string() : RowText.substr(1, end - 1);
}

std::string TaskSizeText(TMediaTask* Task) {
    if (!Task) return {};
    TMediaTask* merge = nullptr;
    if (Task->Kind() == engine::tkMerge) merge = Task;
    if (Task->Kind() == engine::tkMultiProfile)
        if (auto* mp = dynamic_cast<engine::TMediaMultiProfileTask*>(Task);
            mp && mp->Parent && mp->Parent->Kind() == engine::tkMerge)
            merge = mp->Parent;
    if (!merge) return PlainSizeText(Task);
    // A merge's size is the sum of its joined tasks, in kilobytes.
    double sumKB = 0;
    TMediaTaskList* joined = merge->GetChildList();
    for (int i = 0; joined && i < joined->GetCount(); ++i) {
        TMediaTask* t = joined->GetItem(i);
        const std::string text = PlainSizeText(t);
        if (text == GetLangString("INF_Unknown")) return text;
        double number = 0;
        std::string unit;
        if (!SplitSizeText(text, number, unit)) continue;
        if (t->Kind() == engine::tkClip && !(unit == "KB" || unit == "MB" || unit == "GB")) continue;
        if (unit == "KB")
            sumKB += number;
        else if (unit == "MB")
            sumKB += number * 1024;
        else if (unit == "GB")
            sumKB += number * 1048576;
    }
    if (sumKB / 1048576 >= 1) return OneDecimal(sumKB / 1048576) + "GB";
    if (sumKB / 1024 >= 1) return OneDecimal(sumKB / 1024) + "MB";
    return OneDecimal(sumKB) + "KB";
}

uint64_t DeviceLimitBytes() {
    const int64_t v = StrToInt64Def(MainConfig.ReadString("DeviceSetting", "LimitSize", "2097152"),
                                    static_cast<int64_t>(DefaultLimitSize));
    if (v == 0) return FourGigabytes;
    return v < 0 ? DefaultLimitSize : static_cast<uint64_t>(v);
}

// ---- the window ---------------------------------------------------------------------------------

VC_PUBLISH(TToolsForm) {
    using T = TToolsForm;
    P.Field("lblHeaderInfo", &T::lblHeaderInfo);
    P.Field("lblDevice", &T::lblDevice);
    P.Field("cbDevice", &T::cbDevice);
    P.Field("btnRefresh", &T::btnRefresh);
    P.Field("btnSettings", &T::btnSettings);
    P.Field("lvFileList", &T::lvFileList);
    P.Field("btnAddVideo", &T::btnAddVideo);
    P.Field("btnRemove", &T::btnRemove);
    P.Field("btnMoveUp", &T::btnMoveUp);
    P.Field("btnMoveDown", &T::btnMoveDown);
    P.Field("btnAddFolder", &T::btnAddFolder);
    P.Field("btnUsbRemove", &T::btnUsbRemove);
    P.Field("btnClear", &T::btnClear);
    P.Field("btnOk", &T::btnOk);
    P.Field("btnCancel", &T::btnCancel);
    P.Field("pmFileList", &T::pmFileList);
    P.Field("miMoveUp", &T::miMoveUp);
    P.Field("miMoveDown", &T::miMoveDown);
    P.Method<&T::FormCreate>("FormCreate");
    P.Method<&T::FormShow>("FormShow");
    P.Method<&T::FormActivate>("FormActivate");
    P.Method<&T::btnRefreshClick>("btnRefreshClick");
    P.Method<&T::btnSettingsClick>("btnSettingsClick");
    P.Method<&T::btnAddVideoClick>("btnAddVideoClick");
    P.Method<&T::btnAddFolderClick>("btnAddFolderClick");
    P.Method<&T::btnRemoveClick>("btnRemoveClick");
    P.Method<&T::btnUsbRemoveClick>("btnUsbRemoveClick");
    P.Method<&T::btnClearClick>("btnClearClick");
    P.Method<&T::btnMoveUpClick>("btnMoveUpClick");
    P.Method<&T::btnMoveDownClick>("btnMoveDownClick");
    P.Method<&T::btnOkClick>("btnOkClick");
    P.Method<&T::btnCancelClick>("btnCancelClick");
    P.Method<&T::lvFileListAdvancedCustomDrawItem>("lvFileListAdvancedCustomDrawItem");
    P.Method<&T::lvFileListChange>("lvFileListChange");
    P.Method<&T::lvFileListDeletion>("lvFileListDeletion");
    P.Method<&T::lvFileListKeyDown>("lvFileListKeyDown");
}

TToolsForm::TToolsForm(TComponent* AOwner, TToolsMode Mode, shell::IUsbDeviceMgr* DeviceMgr)
    : TSkinForm(AOwner), FTaskMgr(std::make_unique<engine::TMediaTaskMgr>()), FDeviceMgr(DeviceMgr),
      FMode(Mode) {}

TToolsForm::~TToolsForm() {
    FClosing = true;
    if (lvFileList) lvFileList->Items()->Clear();
    FTaskMgr->Tasks()->Clear();
}

TToolsForm* CreateToolsForm(TComponent* Owner, TToolsMode Mode, engine::TMediaTaskList* Tasks,
                            TStrings* Files, shell::IUsbDeviceMgr* DeviceMgr) {
    auto* f = new TToolsForm(Owner, Mode, DeviceMgr);
    try {
        f->InitInheritedComponent();
        f->AfterConstruction();
        if (Mode == TToolsMode::BurnDVD && Tasks) f->LoadTasks(Tasks);
        if (Mode == TToolsMode::CopyToDevice && Files && Files->Count() > 0) f->AddFiles(Files);
    } catch (...) {
        delete f;
        throw;
    }
    return f;
}

void TToolsForm::FormCreate(TObject*) {
    TranslateForm(this);
    if (lvFileList) {
        // Columns and drawing are not read from the form.
        lvFileList->Columns()->Clear();
        for (const TColumnDef& c : Columns) {
            auto* col = lvFileList->Columns()->Add();
            col->SetCaption(c.Caption);
            col->SetWidth(c.Width);
            col->SetAlignment(c.Alignment);
        }
        lvFileList->SetCheckboxes(false);
        lvFileList->SetShowLines(false); // the rows are one flat list
        lvFileList->SetShowButtons(false);
        // The light skin's task list look, as in the main window.
        lvFileList->SetLinesColor(TaskListLinesColor);
        lvFileList->SetLinesWidth(1);
        lvFileList->SetColor(TaskRowColorEven);
    }
    // The skinned combo boxes publish no events, so the form file cannot bind this.
    if (cbDevice) cbDevice->OnDropDown = MakeEvent<&TToolsForm::cbDeviceDropDown>(this);
    UpdateButtons();
}

void TToolsForm::FormShow(TObject*) {
    const bool copying = FMode == TToolsMode::CopyToDevice;
    for (TControl* c : std::initializer_list<TControl*>{lblDevice, cbDevice, btnRefresh, btnSettings})
        if (c) c->SetVisible(copying);
    if (cbDevice) cbDevice->Clear();
    if (lvFileList && lvFileList->Items()->Count() > 0) {
        TFSListItem* first = lvFileList->Items()->GetItem(0);
        first->SetSelected(true);
        first->SetFocused(true);
    }
    auto show = [](std::initializer_list<TControl*> Controls, bool Visible) {
        for (TControl* c : Controls)
            if (c) c->SetVisible(Visible);
    };
    if (!copying) {
        if (btnOk) btnOk->SetCaption(GetLangString("INF_NextCaption"));
        SetSkinName("BurnForm");
        show({btnRemove, btnMoveUp, btnMoveDown}, true);
        show({btnAddFolder, btnClear, btnUsbRemove}, false);
        // Shown again after the DVD window, the header is already in place.
        if (lblHeaderInfo && !FHeaderMoved) {
            lblHeaderInfo->SetTop(lblHeaderInfo->Top() + 12);
            // No device row here: the list begins under the header instead of below an empty band.
            if (lvFileList) {
                const int top = lblHeaderInfo->Top() + lblHeaderInfo->Height() + 8;
                const int bottom = lvFileList->Top() + lvFileList->Height();
                if (top < lvFileList->Top())
                    lvFileList->SetBounds(lvFileList->Left(), top, lvFileList->Width(), bottom - top);
            }
        }
        FHeaderMoved = true;
    } else {
        show({btnAddFolder, btnClear, btnUsbRemove}, true);
        show({btnRemove, btnMoveUp, btnMoveDown}, false);
        if (lvFileList) lvFileList->SetPopupMenu(nullptr);
        SetCaption(GetLangString("INF_CopyDeviceCaption"));
        if (lblHeaderInfo) lblHeaderInfo->SetCaption(GetLangString("INF_CopyDeviceHeaderInfo"));
        SetSkinName("USBDeviceForm");
        if (btnAddVideo) btnAddVideo->SetCaption(GetLangString("INF_ADDFiles"));
    }
    FitSourceColumn();
}

// The columns fill the list beside a vertical scroll bar and no more: a few pixels over the
// width would bring a horizontal bar with next to nothing to scroll.
void TToolsForm::FitSourceColumn() {
    if (!lvFileList || lvFileList->Columns()->Count() < 2) return;
    int others = 0;
    for (int i = 0; i < lvFileList->Columns()->Count(); ++i)
        if (i != SourceColumn) others += lvFileList->Columns()->Items(i)->Width();
    const int room = lvFileList->ClientWidth() - GetSystemMetrics(SM_CXVSCROLL) - others;
    lvFileList->Columns()->Items(SourceColumn)->SetWidth(std::max(MinSourceWidth, room));
}

void TToolsForm::FormActivate(TObject*) {
    if (FActivated || !Active()) return;
    FActivated = true;
    if (FMode == TToolsMode::CopyToDevice) RefreshDeviceList();
}

void TToolsForm::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ACTIVATEAPP:
        inherited::WndProc(Message);
        // The main window stays behind the modal tool window.
        if (Message.WParam && Application && Application->MainForm() &&
            Application->MainForm()->HandleAllocated())
            EnableWindow(Application->MainForm()->Handle(), FALSE);
        return;
    case WM_SHOWWINDOW:
        inherited::WndProc(Message);
        if (Message.WParam && HandleAllocated()) SetActiveWindow(Handle());
        return;
    case WM_SYSCOMMAND:
        if ((Message.WParam & 0xFFF0) == SC_MINIMIZE) {
            if (Application) MinimizeThroughMainForm(Application->MainForm());
            return;
        }
        break;
    case WM_DEVICECHANGE:
        inherited::WndProc(Message);
        if (Message.WParam == shell::DBT_DEVICEARRIVAL || Message.WParam == shell::DBT_DEVICEREMOVECOMPLETE)
            RefreshDeviceList(true);
        return;
    default:
        break;
    }
    inherited::WndProc(Message);
}

// ---- rows ---------------------------------------------------------------------------------------

void TToolsForm::LoadTasks(engine::TMediaTaskList* Tasks) {
    FTaskMgr->Tasks()->Assign(Tasks, engine::lamClone);
    lvFileList->Items()->BeginUpdate();
    ScopeGuard endUpdate([&] { lvFileList->Items()->EndUpdate(); });
    for (int i = 0; i < FTaskMgr->Tasks()->GetCount(); ++i)
        AddTaskRow(FTaskMgr->Tasks()->GetItem(i));
}

void TToolsForm::AddTaskRow(TMediaTask* Task) {
    if (!Task) return;
    if (Task->Kind() == engine::tkMerge && !Task->Merged) {
        bool anyVideo = false;
        if (TMediaTaskList* joined = Task->GetChildList())
            for (TMediaTask* t : *joined)
                anyVideo = anyVideo || SourceHasVideo(t);
        Task->Merged = !anyVideo;
    }
    if (!Task->Merged && SourceHasVideo(Task)) {
        TFSListItem* row = AppendRow(Task);
        if (Task->Kind() == engine::tkMerge || Task->Kind() == engine::tkMultiProfile)
            row->SubItems()->Put(0, Task->Kind() == engine::tkMultiProfile
                                        ? Task->Name
                                        : ExtractFileTitle(Task->GetOutputFileName()));
    }
    if (TMediaTaskList* children = Task->Children())
        for (int i = 0; i < children->GetCount(); ++i)
            AddTaskRow(children->GetItem(i));
}

TFSListItem* TToolsForm::AppendRow(TMediaTask* Task) {
    TFSListItem* row = lvFileList->Items()->Add();
    row->SetData(reinterpret_cast<intptr_t>(Task));
    row->SetCaption(IntToStr(lvFileList->Items()->Count()));
    row->SubItems()->Add(WideExtractFileName(SourceFileName(Task)));
    const double seconds = Task->GetDuration();
    row->SubItems()->Add(
        SecondsToTimeStr(seconds > 0 && std::isfinite(seconds) ? static_cast<uint32_t>(Round(seconds)) : 0));
    row->SubItems()->Add(TaskSizeText(Task));
    row->SetChecked(true);
    return row;
}

void TToolsForm::AddFiles(TStrings* Names) {
    if (!Names) return;
    const bool copying = FMode == TToolsMode::CopyToDevice;
    if (copying) {
        bool any = false;
        for (int i = 0; i < Names->Count() && !any; ++i)
            any = WideFileExists(Names->Get(i));
        if (!any) return;
    }
    if (!AddProgressForm) AddProgressForm = CreateForm<TAddProgressForm>(Application);
    TAddProgressForm* progress = AddProgressForm;
    if (copying) static_cast<TCustomForm*>(progress)->SetPosition(poScreenCenter); // the window, not the bar
    progress->SetPosition(0);
    progress->SetMax(Names->Count());
    progress->Show();
    const int formerCount = lvFileList->Items()->Count();
    lvFileList->Items()->BeginUpdate();
    bool updating = true;
    ScopeGuard tidy([&] {
        if (updating) lvFileList->Items()->EndUpdate();
        delete AddProgressForm;
        AddProgressForm = nullptr;
    });
    int added = 0, failed = 0;
    TStringList failedNames;
    bool lastWasDVD = false;
    // Every refused file is named with its reason.
    auto refuse = [&](const std::string& Name, const std::string& Why) {
        ++failed;
        failedNames.Add(WideExtractFileName(Name) + ": " + Why);
    };
    for (int i = 0; i < Names->Count(); ++i) {
        const std::string name = Names->Get(i);
        if (copying && !WideFileExists(name)) continue;
        const std::string ext = LowerExt(name);
        if (ext == ".swf" || ext.empty()) {
            refuse(name, GetLangStringDef("INF_NotMediaFile", "not a video or audio file"));
        } else if (ext == ".ifo" || ext == ".iso") {
            lastWasDVD = true;
            refuse(name, GetLangStringDef("INF_NoDVDHere", "DVD files cannot be added here"));
        } else {
            lastWasDVD = false;
            progress->SetCurrentFile(WideExtractFileName(name));
            progress->Update();
            TFSListItem* row = nullptr;
            std::string why = GetLangStringDef("INF_FileUnreadable", "it cannot be read as video or audio");
            try {
                row = AddMediaTask(name, &why);
            } catch (const std::exception&) {
                row = nullptr;
            }
            if (row)
                ++added;
            else
                refuse(name, why);
        }
        progress->SetPosition(added + failed);
    }
    delete AddProgressForm;
    AddProgressForm = nullptr;
    updating = false;
    lvFileList->Items()->EndUpdate();
    if (added == 0 && lastWasDVD) {
        ShowMsgBox(GetLangString("Info_Title"),
                   Format(GetLangString("INF_Select_File"), {added, failed, Trim(failedNames.Text())}), 9);
    } else if (failed > 0) {
        const std::string text = added == 0 ? Format(GetLangString("INF_ErrorAdd"), {failed})
                                            : Format(GetLangString("INF_ErrorAddFile"), {added, failed});
        ShowMsgBoxFiles(GetLangString("Info_Title"), text, &failedNames);
    }
    TFSListItems* rows = lvFileList->Items();
    if (rows->Count() > 0 && lvFileList->ItemIndex() < 0) lvFileList->SetItemIndex(0);
    for (int i = 0; i < rows->Count(); ++i)
        rows->GetItem(i)->SetSelected(false);
    if (added > 0 && formerCount < rows->Count()) {
        TFSListItem* first = rows->GetItem(formerCount);
        first->SetSelected(true);
        first->SetFocused(true);
        first->MakeVisible(false);
    }
    UpdateButtons();
}

TFSListItem* TToolsForm::AddMediaTask(const std::string& Path, std::string* Why) {
    auto refused = [Why](const char* Id, const char* Default) -> TFSListItem* {
        if (Why) *Why = GetLangStringDef(Id, Default);
        return nullptr;
    };
    engine::TMediaTaskList* root = FTaskMgr->Tasks();
    const std::string fileName = WideExtractFileName(Path);
    std::string base;
    root->MakeUniqueName(nullptr, WideChangeFileExt(fileName, ""), base, "");
    const std::string upperExt = UpperCase(WideExtractFileExt(Path));
    if (upperExt == ".BMP" || upperExt == ".JPG")
        return refused("INF_PictureNotAdded", "it is a still picture, with no length to convert");
    auto* source = new engine::TMediaTaskVideoSource(Path, 0);
    if (source->IsStillPicture()) {
        delete source;
        return refused("INF_PictureNotAdded", "it is a still picture, with no length to convert");
    }
    auto* task = new engine::TMediaBaseTask(root, source, fileName);
    root->Add(task);
    if (source->Loaded && source->HasSubtitles) {
        engine::TMediaTaskEditParams* e = task->GetEditParams();
        e->TextLayerEnabled = true;
        source->SelectSubtitle(0);
        e->SetTextPosition({(source->VideoWidth() - 80) / 3, (source->VideoHeight() - 40) / 10 * 9});
    }
    if (!source->Loaded || (FMode == TToolsMode::BurnDVD && !source->HasVideo)) {
        const bool loaded = source->Loaded;
        task->Delete();
        return loaded ? refused("INF_NoVideoForDVD", "it has no video for a DVD")
                      : refused("INF_FileUnreadable", "it cannot be read as video or audio");
    }
    task->OutputName = base;
    TFSListItem* row = AppendRow(task);
    row->SubItems()->Add(base);
    row->SetImageIndex(source->HasVideo ? 3 : 9);
    return row;
}

void TToolsForm::Renumber() {
    TFSListItems* rows = lvFileList->Items();
    for (int i = 0; i < rows->Count(); ++i)
        rows->GetItem(i)->SetCaption(IntToStr(i + 1));
}

void TToolsForm::RemoveSelectedRows() {
    TFSListItems* rows = lvFileList->Items();
    if (lvFileList->SelCount() == 0) return;
    std::vector<int> selected;
    for (int i = 0; i < rows->Count(); ++i)
        if (rows->GetItem(i)->Selected()) selected.push_back(i);
    const int last = selected.back(), count = rows->Count();
    TFSListItem* follower = nullptr;
    if (selected.size() > 1 && last != 0 && last != count - 1) follower = rows->GetItem(last + 1);
    const bool lastRowRemoved = last == count - 1;
    rows->BeginUpdate();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        if (*it < rows->Count()) rows->Delete(*it);
    rows->EndUpdate();
    if (rows->Count() > 0) {
        if (lvFileList->SelCount() > 1) {
            for (int i = 0; i < rows->Count(); ++i)
                rows->GetItem(i)->SetSelected(false);
            if (!lastRowRemoved && follower && rows->IndexOf(follower) >= 0) follower->SetSelected(true);
        }
        if (lastRowRemoved) {
            TFSListItem* newLast = rows->GetItem(rows->Count() - 1);
            newLast->SetSelected(true);
            newLast->SetFocused(true);
        }
    }
    Renumber();
    UpdateButtons();
}

void TToolsForm::MoveCurrentRow(int Step) {
    TFSListItems* rows = lvFileList->Items();
    const int from = lvFileList->ItemIndex(), to = from + Step;
    if (from < 0 || to < 0 || to >= rows->Count()) return;
    TFSListItem* row = rows->GetItem(from);
    rows->BeginUpdate();
    rows->Move(from, to);
    rows->EndUpdate();
    Renumber();
    for (int i = 0; i < rows->Count(); ++i)
        rows->GetItem(i)->SetSelected(false);
    lvFileList->SetItemIndex(rows->IndexOf(row));
    row->SetSelected(true);
    row->SetFocused(true);
    row->MakeVisible(false);
    UpdateButtons();
}

void TToolsForm::UpdateButtons() {
    if (!lvFileList) return;
    const int i = lvFileList->ItemIndex(), n = lvFileList->Items()->Count(), s = lvFileList->SelCount();
    const bool up = i >= 1 && n >= 2 && s == 1;
    const bool down = i >= 0 && i < n - 1 && n >= 2 && s == 1;
    if (btnMoveUp) btnMoveUp->SetEnabled(up);
    if (miMoveUp) miMoveUp->SetEnabled(up);
    if (btnMoveDown) btnMoveDown->SetEnabled(down);
    if (miMoveDown) miMoveDown->SetEnabled(down);
    if (btnRemove) btnRemove->SetEnabled(i != -1);
    if (btnUsbRemove) btnUsbRemove->SetEnabled(i != -1);
    if (btnClear) btnClear->SetEnabled(n >= 1);
}

void TToolsForm::lvFileListAdvancedCustomDrawItem(TFSCustomListView* Sender, TFSListItem* Item,
                                                  TCustomDrawState, TCustomDrawStage Stage,
                                                  bool& DefaultDraw) {
    DefaultDraw = true;
    if (Stage != cdPrePaint || !Item) return;
    Sender->Canvas()->Brush()->SetColor(Item->GetIndex() % 2 == 0 ? TaskRowColorEven : TaskRowColorOdd);
}

void TToolsForm::lvFileListChange(TObject*, TFSListItem*, TItemChange) {
    UpdateButtons();
}

void TToolsForm::lvFileListDeletion(TObject*, TFSListItem* Item) {
    TMediaTask* task = RowTask(Item);
    if (!task || FClosing) return;
    Item->SetData(0);
    // Rows of tasks below this one go first: deleting the task frees them.
    std::unordered_set<TMediaTask*> below;
    CollectDescendants(task, below);
    if (!below.empty()) {
        TFSListItems* rows = lvFileList->Items();
        for (int i = rows->Count() - 1; i >= 0; --i)
            if (TFSListItem* r = rows->GetItem(i); r != Item && below.count(RowTask(r))) {
                r->SetData(0);
                rows->Delete(i);
            }
    }
    task->Delete();
}

void TToolsForm::lvFileListKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_DELETE) RemoveSelectedRows();
}

// ---- buttons ------------------------------------------------------------------------------------

void TToolsForm::btnAddVideoClick(TObject*) {
    TOpenDialog dialog(this);
    dialog.Options =
        TOpenOptions{ofHideReadOnly, ofNoChangeDir, ofAllowMultiSelect, ofFileMustExist, ofEnableSizing};
    std::string folder = WideExtractFileDir(MainConfig.ReadString("Output", "RecentVideoFiles", ""));
    dialog.InitialDir =
        !folder.empty() && WideDirectoryExists(folder) ? folder : WideExtractFileDir(GetAppFileNameW(""));
    dialog.Filter = GetLangString(FMode == TToolsMode::BurnDVD ? "VF_VideoFilter" : "VF_AllFilter");
    if (dialog.Filter.empty()) dialog.Filter = DefaultVideoFilter;
    if (dialog.Execute()) {
        MainConfig.WriteString("Output", "RecentVideoFiles", WideExtractFilePath(dialog.FileName));
        AddFiles(dialog.Files());
    }
    UpdateButtons();
}

void TToolsForm::btnAddFolderClick(TObject*) {
    std::string folder = MainConfig.ReadString("Output", "RecentVideoFolder", "");
    if (!SelectDirectory(GetLangString("INF_SelectIn_Folder"), "", folder, 32, this)) return;
    MainConfig.WriteString("Output", "RecentVideoFolder", folder);
    TStringList names;
    ListMediaFiles(folder, &names);
    if (names.Count() == 0) {
        Inform("INF_FolderInvalid", 0);
        return;
    }
    AddFiles(&names);
}

void TToolsForm::btnRemoveClick(TObject*) {
    RemoveSelectedRows();
}

void TToolsForm::btnUsbRemoveClick(TObject*) {
    RemoveSelectedRows();
}

void TToolsForm::btnClearClick(TObject*) {
    lvFileList->Items()->Clear();
    FTaskMgr->Tasks()->Clear();
    UpdateButtons();
}

void TToolsForm::btnMoveUpClick(TObject*) {
    MoveCurrentRow(-1);
}

void TToolsForm::btnMoveDownClick(TObject*) {
    MoveCurrentRow(1);
}

void TToolsForm::btnCancelClick(TObject*) {
    Close();
}

// ---- devices ------------------------------------------------------------------------------------

void TToolsForm::btnRefreshClick(TObject*) {
    RefreshDeviceList();
}

void TToolsForm::RefreshDeviceList(bool KeepChoice) {
    if (!cbDevice) return;
    // A disk mounted or taken out elsewhere must not move the user's choice to another device
    // behind their back: Next would copy there.
    const std::string chosen = KeepChoice && cbDevice->GetItemIndex() >= 0 ? CurrentDeviceDrive() : "";
    cbDevice->Clear();
    if (FDeviceMgr) {
        const int32_t count = FDeviceMgr->GetDeviceCount();
        for (int32_t i = 0; i < count; ++i) {
            shell::TUsbDeviceInfo info{};
            if (Failed(FDeviceMgr->GetDeviceInfo(i, &info))) continue;
            cbDevice->AddItem(
                DeviceRowText(Utf16ToUtf8(info.Drive), Utf16ToUtf8(info.Label), Utf16ToUtf8(info.Name)),
                nullptr);
        }
    }
    int current = cbDevice->GetCount() > 0 ? 0 : -1;
    for (int i = 0; !chosen.empty() && i < cbDevice->GetCount(); ++i)
        if (DeviceRowDrive(cbDevice->GetItems()->Get(i)) == chosen) current = i;
    cbDevice->SetItemIndex(current);
}

void TToolsForm::cbDeviceDropDown(TObject*) {
    // A device row names its mount point, label and name: the list shows it whole.
    FitDropDownToRows(cbDevice);
}

std::string TToolsForm::CurrentDeviceDrive() const {
    if (!cbDevice || cbDevice->GetCount() == 0) return {};
    const int i = std::max(cbDevice->GetItemIndex(), 0);
    return DeviceRowDrive(cbDevice->GetItems()->Get(i));
}

std::string TToolsForm::EnsureDevicePath() {
    const std::string drive = CurrentDeviceDrive();
    std::string path = MainConfig.ReadString("DeviceSetting", "DevicePath", "");
    std::replace(path.begin(), path.end(), '\\', '/');
    // A folder kept from another device would send the files where the user did not choose.
    const std::string root = WideIncludeTrailingBackslash(drive);
    const bool onDevice = !path.empty() && (path == drive || path.rfind(root, 0) == 0);
    if (!onDevice) {
        std::string dir = MainConfig.ReadString("DeviceSetting", "Directory", "\\");
        std::replace(dir.begin(), dir.end(), '\\', '/');
        path = drive + dir;
        while (path.find("//") != std::string::npos)
            path.replace(path.find("//"), 2, "/");
    }
    MainConfig.WriteString("DeviceSetting", "DevicePath", path);
    return path;
}

void TToolsForm::btnSettingsClick(TObject*) {
    if (!cbDevice || cbDevice->GetCount() == 0) {
        Inform("INF_NoDevice", 7);
        return;
    }
    EnsureDevicePath();
    const std::string row = cbDevice->GetItems()->Get(std::max(cbDevice->GetItemIndex(), 0));
    std::unique_ptr<TUsbSetForm> settings(CreateUsbSetForm(this, row));
    settings->ShowModal();
}

// ---- Next ---------------------------------------------------------------------------------------

void TToolsForm::btnOkClick(TObject*) {
    SetTag(0);
    SetEnabled(false);
    {
        ScopeGuard enable([&] { SetEnabled(true); });
        if (FMode == TToolsMode::BurnDVD)
            StartDVDCreate();
        else
            StartCopyToDevice();
    }
    // A refusal (tag -1) leaves the window open as it was.
    if (Tag() == 1)
        Show();
    else if (Tag() == 0)
        Close();
}

void TToolsForm::TakeRowOrder() {
    TFSListItems* rows = lvFileList->Items();
    for (int i = 0; i < rows->Count(); ++i)
        if (TMediaTask* t = RowTask(rows->GetItem(i))) {
            t->Order = i;
            t->Merged = false;
        }
    FTaskMgr->Tasks()->SortByOrder();
}

void TToolsForm::StartDVDCreate() {
    bool any = false;
    TFSListItems* rows = lvFileList->Items();
    for (int i = 0; i < rows->Count() && !any; ++i)
        any = rows->GetItem(i)->Checked() && SourceHasVideo(RowTask(rows->GetItem(i)));
    if (!any) {
        Inform("INF_SelectVideoFile", 7);
        SetTag(-1);
        return;
    }
    TakeRowOrder();
    Hide();
    if (ShowDVDCreateWindow(Owner(), FTaskMgr.get(), this) == mrYes) SetTag(1);
}

void TToolsForm::StartCopyToDevice() {
    auto refuse = [&](const char* Id) {
        Inform(Id, 7);
        SetTag(-1); // the window stays open
    };
    if (!cbDevice || cbDevice->GetCount() == 0) return refuse("INF_NoDevice");
    bool anyChecked = false;
    TFSListItems* rows = lvFileList->Items();
    for (int i = 0; i < rows->Count() && !anyChecked; ++i)
        anyChecked = rows->GetItem(i)->Checked();
    if (!anyChecked) return refuse("INF_SelectVideoFile");
    TakeRowOrder();
    std::vector<std::string> files;
    uint64_t total = 0;
    for (TMediaTask* t : *FTaskMgr->Tasks()) {
        if (t->Merged) continue;
        files.push_back(SourceFileName(t));
        uint64_t size = 0;
        if (FileSize(files.back(), size)) total += size;
    }
    const std::string target = EnsureDevicePath();
    // A folder still to be made on the device counts the space of the folder that holds it.
    std::filesystem::path asked = target;
    std::error_code ec;
    while (!asked.empty() && asked != asked.root_path() && !std::filesystem::is_directory(asked, ec))
        asked = asked.parent_path();
    shell::TDiskSpace space;
    const uint64_t free = shell::GetDiskSpace(asked.string(), space) ? space.Available : 0;
    if (free < total) return refuse("INF_NoSpace");
    const uint64_t limit =
        MainConfig.ReadBool("DeviceSetting", "SpaceLimit", false) ? DeviceLimitBytes() : free;
    if (limit < total) return refuse("INF_SpaceLimit");
    if (!FDeviceMgr) return refuse("INF_NoDevice");
    std::vector<const char*> names;
    for (const std::string& f : files)
        names.push_back(f.c_str());
    if (HRESULT hr = FDeviceMgr->SetCopyJob(target.c_str(), static_cast<int32_t>(names.size()), names.data());
        Failed(hr))
        throw Exception(Format("The copy job could not be set (%d).", {static_cast<int>(hr)}));
    std::unique_ptr<TTransferForm> transfer(CreateTransferForm(this, FTaskMgr.get(), FDeviceMgr.Get()));
    Hide();
    transfer->ShowModal();
}
