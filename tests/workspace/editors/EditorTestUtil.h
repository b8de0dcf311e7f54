#pragma once
// The main window on the headless display with one generated clip in its list, the player's
// clock moved by the test, and an editor made for the clip's task as the main window makes it.
#include "../preview/PreviewTestUtil.h"

#include "controls/FSTreeListView.h"
#include "engine/MediaTaskPro.h"
#include "rtl/StringList.h"
#include "tests/platform/rtl/TestFiles.h"
#include "tests/workspace/common/MainWindowTestEnv.h"
#include "workspace/mainwin/MainForm.h"

namespace editortest {

using namespace previewtest;

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.Ok());
        TMainWindowEnvOptions options;
        options.HeadlessScreen = {0, 0, 1280, 1024};
        options.HeadlessWorkArea = {0, 0, 1280, 1000};
        ASSERT_NO_FATAL_FAILURE(Env.Start(options, Dir.Path()));
        ASSERT_TRUE(LoadPlayerWithManualClock());
        ASSERT_NO_FATAL_FAILURE(Env.ShowProgramWindow());
        const std::string clip = Clip(6);
        ASSERT_FALSE(clip.empty());
        TStringList names;
        names.Add(clip);
        MainForm->AddFileList(&names, 0, 0);
        TFSTreeListView* list = MainForm->lvFileList;
        ASSERT_TRUE(PumpUntil(
            [&] { return list->Items()->Count() == 1 && TMainForm::RowTask(list->Items()->GetItem(0)); }));
        Task = TMainForm::RowTask(list->Items()->GetItem(0));
        ASSERT_NE(Task, nullptr);
        ASSERT_NE(Task->GetEditParams(), nullptr);
    }
    void TearDown() override { Env.Stop(); }

    template <class T, class... A> std::unique_ptr<T> Make(A... Args) {
        std::unique_ptr<T> f(new T(MainForm, Args...));
        f->InitInheritedComponent();
        f->AfterConstruction();
        f->QuietRefusals = true;
        return f;
    }

    TTestFolder Dir{"editors-headless"};
    TMainWindowEnv Env;
    engine::TMediaTask* Task = nullptr;
};

} // namespace editortest
