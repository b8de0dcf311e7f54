// Which buttons, menu items and output controls the main window enables for each state of its
// task list and selection: a table of lists and selections against the enabled controls.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "controls/FSButton.h"
#include "controls/FSCheckBox.h"
#include "controls/FSComboBox.h"
#include "controls/FSSkinButton.h"
#include "controls/FSTreeListView.h"
#include "engine/MediaLibs.h"
#include "engine/MediaTaskParams.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTaskSource.h"
#include "media/converter/Converter.h"
#include "tests/workspace/mainwin/MainFormTestEnv.h"
#include "workspace/tasks/TaskListItem.h"

namespace {
using engine::TMediaTask;

// The controls the table looks at, by name.
enum TWatched {
    wPlay,
    wEdit,
    wClip,
    wMultiProfile,
    wMerge,
    wSettings,
    wProfile,
    wRename,
    wProperty,
    wRemove,
    wClear,
    wMergeAll,
    wClipItem,
    wEffectItem,
    wCount
};
const char* const WatchedNames[wCount] = {
    "btnPlay",     "btnEditTask", "btnClipTask", "btnMultiProfileTask", "btnMergeTask",
    "btnSettings", "cbProfile",   "mniRename",   "mniFileProperty",     "mniRemove",
    "mniClear",    "cbMergerAll", "miClipTask",  "mniEffectTask"};

bool IsEnabled(TMainForm* F, TWatched W) {
    switch (W) {
    case wPlay:
        return F->btnPlay->Enabled();
    case wEdit:
        return F->btnEditTask->Enabled();
    case wClip:
        return F->btnClipTask->Enabled();
    case wMultiProfile:
        return F->btnMultiProfileTask->Enabled();
    case wMerge:
        return F->btnMergeTask->Enabled();
    case wSettings:
        return F->btnSettings->Enabled();
    case wProfile:
        return F->cbProfile->Enabled();
    case wRename:
        return F->mniRename->Enabled();
    case wProperty:
        return F->mniFileProperty->Enabled();
    case wRemove:
        return F->mniRemove->Enabled();
    case wClear:
        return F->mniClear->Enabled();
    case wMergeAll:
        return F->cbMergerAll->Enabled();
    case wClipItem:
        return F->miClipTask->Enabled();
    case wEffectItem:
        return F->mniEffectTask->Enabled();
    default:
        return false;
    }
}

class MainFormState : public MainFormTestEnv {
public:
    void SetUp() override {
        StartUp(TTestDisplay::Headless);
        if (!Started) return;
        F = Create();
        F->Show();
    }

    // A base task for a file that is not read: the test sets what the source reports.
    TMediaTask* FileTask(const std::string& Name, bool Video = true, double Seconds = 10) {
        auto* source = new engine::TMediaTaskVideoSource("/nonexistent/" + Name, 0);
        source->HasVideo = Video;
        source->HasAudio = true;
        source->TotalTime = Seconds;
        auto* task = new engine::TMediaBaseTask(F->TaskMgr()->Tasks(), source, Name);
        F->TaskMgr()->Tasks()->Add(task);
        return task;
    }
    TFSTreeListTaskItem* Row(TMediaTask* Task, TTaskItemType Kind = ittTask,
                             TFSTreeListItem* Parent = nullptr, bool CheckBox = true) {
        TFSTreeListTaskItem* r = AddTaskNode(F->lvFileList, Parent, -1);
        r->Task = Task;
        r->Kind = Kind;
        r->SetCaption(Task ? Task->Name : "group");
        r->SetHasCheckBox(CheckBox);
        if (CheckBox) r->SetChecked(true);
        if (Parent) Parent->SetExpanded(true);
        return r;
    }
    void Select(std::initializer_list<TFSListItem*> Rows) {
        for (int i = 0; i < F->lvFileList->Items()->GetTotalCount(); ++i)
            F->lvFileList->Items()->GetTotalItem(i)->SetSelected(false);
        bool first = true;
        for (TFSListItem* r : Rows) {
            if (first)
                F->lvFileList->SetItemIndex(
                    F->lvFileList->Items()->VisibleIndexOf(dynamic_cast<TFSTreeListItem*>(r)));
            r->SetSelected(true);
            first = false;
        }
    }
    void Refresh() {
        F->lvFileList->SetVisible(F->lvFileList->Items()->GetCount() > 0);
        F->UpdateControlsState(TStateRefresh::Full);
    }
    std::string Diff(const std::map<TWatched, bool>& Expected) {
        std::string out;
        for (const auto& [w, on] : Expected)
            if (IsEnabled(F, w) != on)
                out += std::string(WatchedNames[w]) + (on ? " should be enabled; " : " should be disabled; ");
        return out;
    }
    TMainForm* F = nullptr;
};

struct TStateCase {
    const char* Name;
    std::function<void(MainFormState&)> Build; // makes the rows and the selection
    std::map<TWatched, bool> Expected;
};

TEST_F(MainFormState, ListStatesAndSelectionsAgainstEnabledControls) {
    const std::vector<TStateCase> cases = {
        {"empty list",
         [](MainFormState&) {},
         {{wPlay, false},
          {wEdit, false},
          {wClip, false},
          {wSettings, false},
          {wProfile, true},
          {wRename, false},
          {wProperty, false},
          {wRemove, false},
          {wClear, false},
          {wMergeAll, false},
          {wMerge, false}}},
        {"rows, none selected",
         [](MainFormState& T) {
             T.Row(T.FileTask("a.mp4"));
             T.Row(T.FileTask("b.mp4"));
             T.Select({});
         },
         {{wPlay, false},
          {wEdit, false},
          {wClip, false},
          {wSettings, false},
          {wProfile, true},
          {wRename, false},
          {wRemove, false},
          {wClear, true},
          {wMergeAll, true}}},
        {"one video selected",
         [](MainFormState& T) {
             TFSListItem* a = T.Row(T.FileTask("a.mp4"));
             T.Row(T.FileTask("b.mp4"));
             T.Select({a});
         },
         {{wPlay, true},
          {wEdit, true},
          {wClip, true},
          {wMultiProfile, true},
          {wMerge, false},
          {wSettings, true},
          {wProfile, true},
          {wRename, true},
          {wProperty, true},
          {wRemove, true},
          {wClear, true},
          {wClipItem, true},
          {wEffectItem, true}}},
        {"one audio file selected: no effects",
         [](MainFormState& T) { T.Select({T.Row(T.FileTask("a.mp3", false))}); },
         {{wEdit, false}, {wEffectItem, false}, {wClip, true}, {wProperty, true}, {wSettings, true}}},
        {"a source of no length cannot be trimmed",
         [](MainFormState& T) { T.Select({T.Row(T.FileTask("a.mp4", true, 0))}); },
         {{wClip, false}, {wClipItem, false}, {wEdit, true}}},
        {"two rows selected: merge, no single-row commands",
         [](MainFormState& T) {
             TFSListItem* a = T.Row(T.FileTask("a.mp4"));
             TFSListItem* b = T.Row(T.FileTask("b.mp4"));
             T.Select({a, b});
         },
         {{wMerge, true},
          {wEdit, false},
          {wClip, false},
          {wSettings, false},
          {wProfile, true},
          {wRename, false},
          {wProperty, false},
          {wRemove, true}}},
        {"a group row among the selection keeps the format",
         [](MainFormState& T) {
             TFSListItem* a = T.Row(T.FileTask("a.mp4"));
             TFSListItem* g = T.Row(nullptr, ittDVDFolderNode, nullptr, false);
             T.Select({a, g});
         },
         {{wProfile, false}, {wSettings, false}, {wMerge, false}}},
        {"a merge member selected",
         [](MainFormState& T) {
             auto* merge = new engine::TMediaMergeTask(T.F->TaskMgr()->Tasks(), "merged");
             T.F->TaskMgr()->Tasks()->Add(merge);
             TFSTreeListTaskItem* m = T.Row(merge, ittMerge);
             TFSListItem* member = T.Row(T.FileTask("a.mp4"), ittMergeItem, m, false);
             T.Select({member});
         },
         {{wSettings, false}, {wProfile, false}, {wClip, false}, {wRename, false}, {wEdit, false}}},
        {"a task with rows below it",
         [](MainFormState& T) {
             TMediaTask* t = T.FileTask("a.mp4");
             TFSTreeListTaskItem* r = T.Row(t);
             TMediaTask* variant = t->CreateMultiProfileTask();
             T.Row(variant, ittMultiProfile, r);
             T.Select({r});
         },
         {{wProfile, false}, {wClip, true}, {wClipItem, true}}},
        {"stream copy: no editors",
         [](MainFormState& T) {
             TMediaTask* t = T.FileTask("a.mp4");
             t->GetEncodeParams()->GetParams()[media::ewFormat] = engine::StrToFourCC("COPY");
             T.Select({T.Row(t)});
         },
         {{wEdit, false}, {wClip, false}, {wClipItem, false}, {wEffectItem, false}, {wSettings, true}}},
    };
    for (const TStateCase& c : cases) {
        SCOPED_TRACE(c.Name);
        F->lvFileList->Items()->Clear();
        F->TaskMgr()->Tasks()->Clear();
        c.Build(*this);
        Refresh();
        EXPECT_EQ(Diff(c.Expected), "");
    }
}

TEST_F(MainFormState, MergingIntoOneFollowsTheCheckedRows) {
    TFSTreeListTaskItem* a = Row(FileTask("a.mp4"));
    TFSTreeListTaskItem* b = Row(FileTask("b.mp4"));
    Refresh();
    EXPECT_TRUE(F->cbMergerAll->Enabled());
    F->cbMergerAll->SetChecked(true);
    b->SetChecked(false);
    Refresh();
    EXPECT_FALSE(F->cbMergerAll->Enabled());
    EXPECT_FALSE(F->cbMergerAll->Checked());
    a->SetChecked(true);
    b->SetChecked(true);
    Refresh();
    EXPECT_TRUE(F->cbMergerAll->Enabled());
    EXPECT_FALSE(F->cbMergerAll->Checked()) << "enabling does not tick it";
}

TEST_F(MainFormState, MoveItemsFollowTheRowsPlace) {
    TFSTreeListTaskItem* a = Row(FileTask("a.mp4"));
    TFSTreeListTaskItem* b = Row(FileTask("b.mp4"));
    TFSTreeListTaskItem* c = Row(FileTask("c.mp4"));
    struct {
        TFSTreeListTaskItem* Selected;
        bool Up, Down;
    } const table[] = {{a, false, true}, {b, true, true}, {c, true, false}};
    for (const auto& t : table) {
        SCOPED_TRACE(t.Selected->Caption());
        Select({t.Selected});
        Refresh();
        F->MenuEditClick(F);
        EXPECT_EQ(F->mniMoveUp->Enabled(), t.Up);
        EXPECT_EQ(F->mniMoveDown->Enabled(), t.Down);
        EXPECT_EQ(F->miMoveUp->Enabled(), t.Up);
        EXPECT_EQ(F->miMoveDown->Enabled(), t.Down);
    }
    Select({a, b});
    Refresh();
    F->MenuEditClick(F);
    EXPECT_FALSE(F->mniMoveUp->Enabled());
    EXPECT_FALSE(F->mniMoveDown->Enabled());
}

// Tab and Shift+Tab, pressed as keys, go round the window line by line from the top, each line
// from left to right: the task list after the Add Video row.
TEST_F(MainFormState, TabGoesRoundTheWindowInReadingOrder) {
    Row(FileTask("a.mp4"));
    Row(FileTask("b.mp4"));
    Select({F->lvFileList->Items()->GetTotalItem(0)});
    Refresh();
    Application->ProcessMessages();
    F->lvFileList->SetFocus();
    Application->ProcessMessages();
    auto focused = [&] {
        // A windowless button holds the keyboard through its form.
        if (TControl* g = F->FocusedGraphic(); g && GetFocus() == F->Handle()) return g->Name();
        TWinControl* c = F->ActiveControl();
        return c ? c->Name() : std::string("(none)");
    };
    auto press = [&](bool Back) {
        if (Back) VclTestKeyState(VK_SHIFT, true);
        VclTestKey(VK_TAB);
        if (Back) VclTestKeyState(VK_SHIFT, false);
        Application->ProcessMessages();
        return focused();
    };
    std::vector<std::string> forward{focused()};
    for (int i = 0; i < 40 && (forward.size() < 2 || forward.back() != forward.front()); ++i)
        forward.push_back(press(false));
    // The windowless Compare link, Edit, Clip and Play buttons and the volume bar stand where they
    // read.
    // The task list follows the Add Video row, as it reads.
    const std::vector<std::string> expected{
        "lvFileList",    "btnPlay",     "btnVolume",   "tbVolume",    "cbProfile",   "btnSettings",
        "cbFormatApplyToAll", "cbMergerAll", "btnStart", "cbOutputDir", "btnBrowse", "btnFindTarget",
        "lblChart",      "btnShareNow", "btnShare",    "btnAddVideo", "btnEditTask", "btnClipTask",
        "btnCopyDevice", "btnDVDBurn",  "lvFileList"};
    EXPECT_EQ(forward, expected);
    std::vector<std::string> back{focused()};
    for (size_t i = 1; i < expected.size(); ++i)
        back.push_back(press(true));
    EXPECT_EQ(back, std::vector<std::string>(expected.rbegin(), expected.rend())) << "Shift+Tab goes back";
}

} // namespace
