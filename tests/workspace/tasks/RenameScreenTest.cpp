// On the real display: renaming a task's output by real keys and clicks. F2, the Edit menu's
// Rename and a slow second click all open the skinned editor on the output column; Enter stores
// the typed name and presses nothing else; Esc keeps the old name. Skipped without DISPLAY.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/MediaFixtures.h"
#include "controls/FSButton.h"
#include "controls/FSTreeListView.h"
#include "controls/QZMsgBox.h"
#include "engine/MediaTaskPro.h"
#include "foundation/WideFileUtils.h"
#include "rtl/StringList.h"
#include "tests/common/ScreenTestUtil.h"
#include "tests/platform/rtl/TestFiles.h"
#include "tests/workspace/common/MainWindowTestEnv.h"
#include "tests/workspace/services/PrjTestEnv.h"
#include "vcl/Edits.h"
#include "vcl/Menus.h"
#include "win/WinApi.h"
#include "win/WinSystem.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/tasks/TaskListItem.h"

namespace {

// Counts presses of the window's Start button instead of starting a batch.
struct TStartPresses {
    void Click(TObject*) { ++Count; }
    int Count = 0;
};

bool Keys(std::initializer_list<const char*> Names) {
    std::vector<std::string> args{"xdotool", "key", "--delay", "30"};
    for (const char* n : Names)
        args.push_back(n);
    return RunTool(args);
}

bool Type(const std::string& Text) {
    return RunTool({"xdotool", "type", "--delay", "30", Text});
}

class RenameScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
        ASSERT_TRUE(Dir.Ok());
        Env.Start(TMainWindowEnvOptions::OnScreen(), Dir.Path());
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(Env.ShowProgramWindow());
        ASSERT_TRUE(
            PumpUntil([] { return MainForm->HandleAllocated() && IsWindowVisible(MainForm->Handle()); }));
        MainForm->btnStart->OnClick = MakeEvent<&TStartPresses::Click>(&Presses);
        const std::string clip = media::test::FixturePath(media::test::TFixture::Mp4);
        ASSERT_FALSE(clip.empty());
        TStringList names;
        names.Add(clip);
        MainForm->AddFileList(&names, 0, 0);
        List = MainForm->lvFileList;
        ASSERT_TRUE(PumpUntil([&] { return List->Items()->Count() > 0 && TMainForm::RowTask(Row()); }));
        Source = Row()->Caption();
        // The window takes the keys: the desktop gives it the focus as a user's click would.
        const TRect r = Row()->DisplayRect(LVIR_LABEL);
        ASSERT_TRUE(ClickAt(List, r.Left + 4, (r.Top + r.Bottom) / 2));
        ASSERT_TRUE(PumpUntil([&] { return Row()->Selected() && List->Focused(); }));
        // The click's own timer (a possible double click) runs out before the test goes on.
        Pump(static_cast<int>(GetDoubleClickTime()) + 100);
    }
    void TearDown() override {
        if (!Env.Running()) return;
        if (TMsgBoxForm* box = CurrentMsgBox()) box->SetModalResult(mrOk);
        Env.Stop();
    }

    TFSListItem* Row() { return List->Items()->GetItem(0); }
    engine::TMediaTask* Task() { return TMainForm::RowTask(Row()); }
    std::string OutputBase() { return WideChangeFileExt(WideExtractFileName(Task()->OutputName), ""); }
    bool EditorOpen() {
        TEdit* ed = MainForm->edtOutFileName;
        return List->IsEditing() && ed->HandleAllocated() && IsWindowVisible(ed->Handle()) &&
               GetFocus() == ed->Handle();
    }
    // The editor stands over the output cell, not the source cell.
    void ExpectEditorOverOutputCell() {
        TRect cell = List->SubItemRect(Row()->GetIndex(), tcOutput, LVIR_BOUNDS);
        TEdit* ed = MainForm->edtOutFileName;
        EXPECT_EQ(ed->Parent(), static_cast<TWinControl*>(List));
        EXPECT_GE(ed->Left(), cell.Left);
        EXPECT_LT(ed->Left(), cell.Right);
    }

    TTestFolder Dir{"vc-rename-screen"};
    TEnvGuard Home{"HOME", Dir.Path().c_str()};
    TMainWindowEnv Env;
    TStartPresses Presses;
    TFSTreeListView* List = nullptr;
    std::string Source;
};

enum class TWayIn { F2, EditMenu, SlowSecondClick };

TEST_F(RenameScreen, EveryWayInEditsTheOutputNameAndEnterPressesNothingElse) {
    const struct {
        TWayIn Way;
        const char* Name;
    } cases[] = {
        {TWayIn::F2, "by key"}, {TWayIn::EditMenu, "by menu"}, {TWayIn::SlowSecondClick, "by click"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        switch (c.Way) {
        case TWayIn::F2:
            ASSERT_TRUE(Keys({"F2"}));
            break;
        case TWayIn::EditMenu:
            ASSERT_TRUE(MainForm->mniRename->Enabled());
            MainForm->mniRename->Click();
            break;
        case TWayIn::SlowSecondClick: {
            // The row is selected and focused: a second click on its Destination cell, alone
            // (a click on any other cell starts no editor).
            const TRect r = List->SubItemRect(Row()->GetIndex(), tcOutput, LVIR_BOUNDS);
            ASSERT_TRUE(ClickAt(List, r.Left + 6, (r.Top + r.Bottom) / 2));
            break;
        }
        }
        ASSERT_TRUE(PumpUntil([&] { return EditorOpen(); })) << "the skinned editor opens";
        ExpectEditorOverOutputCell();
        EXPECT_EQ(MainForm->edtOutFileName->GetText(), OutputBase());
        ASSERT_TRUE(Keys({"ctrl+a"}));
        ASSERT_TRUE(Type(c.Name));
        ASSERT_TRUE(Keys({"Return"}));
        ASSERT_TRUE(PumpUntil([&] { return !List->IsEditing(); }));
        Pump(300);
        EXPECT_EQ(OutputBase(), c.Name);
        EXPECT_EQ(Row()->SubItems()->Get(tcOutput - 1), c.Name);
        EXPECT_EQ(Row()->Caption(), Source) << "the source name stays";
        EXPECT_EQ(Presses.Count, 0) << "Enter ends the edit only";
        EXPECT_EQ(CurrentMsgBox(), nullptr);
        EXPECT_TRUE(List->Focused()) << "the list has the keys again";
        Pump(static_cast<int>(GetDoubleClickTime()) + 100);
    }
}

TEST_F(RenameScreen, EscKeepsTheOldName) {
    const std::string before = Task()->OutputName;
    ASSERT_TRUE(Keys({"F2"}));
    ASSERT_TRUE(PumpUntil([&] { return EditorOpen(); }));
    ASSERT_TRUE(Type("qqq"));
    ASSERT_TRUE(
        PumpUntil([&] { return MainForm->edtOutFileName->GetText().find("qqq") != std::string::npos; }));
    ASSERT_TRUE(Keys({"Escape"}));
    ASSERT_TRUE(PumpUntil([&] { return !List->IsEditing(); }));
    Pump(300);
    EXPECT_EQ(Task()->OutputName, before);
    EXPECT_EQ(Row()->SubItems()->Get(tcOutput - 1), WideChangeFileExt(WideExtractFileName(before), ""));
    EXPECT_EQ(Row()->Caption(), Source);
    EXPECT_EQ(Presses.Count, 0);
}

} // namespace
