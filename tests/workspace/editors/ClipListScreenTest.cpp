// On the real display (skipped without DISPLAY): the clip editor with its clip rows and their
// tools given room, which the window itself keeps out of sight, shot as
// VideoClipForm_list.png among the case's shots.
#include <gtest/gtest.h>

#include <memory>

#include "common/MediaFixtures.h"
#include "controls/FSCheckBox.h"
#include "controls/FSLabel.h"
#include "controls/FSSkinButton.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTaskSource.h"
#include "tests/common/ScreenTestUtil.h"
#include "tests/platform/rtl/TestFiles.h"
#include "tests/workspace/common/MainWindowTestEnv.h"
#include "vcl/Application.h"
#include "workspace/editors/VideoClipForm.h"

namespace {

TEST(ClipListScreen, ClipEditorWithItsRows) {
    TTestFolder config{"clip-list-screen"};
    TMainWindowEnv env;
    ASSERT_NO_FATAL_FAILURE(env.Start(TMainWindowEnvOptions::OnScreen(), config.Path()));
    if (!env.Running()) return;
    const std::string clip = media::test::GeneratedFile(
        "clip-list-6s.mp4", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=6", "-c:v",
                             "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
    ASSERT_FALSE(clip.empty());
    engine::TMediaTaskMgr mgr;
    auto* task =
        new engine::TMediaBaseTask(mgr.Tasks(), new engine::TMediaTaskVideoSource(clip, 0), "Holiday");
    mgr.Tasks()->Add(task);
    {
        std::unique_ptr<TVideoClipForm> form(new TVideoClipForm(Application, task, task));
        form->InitInheritedComponent();
        form->AfterConstruction();
        form->QuietRefusals = true;
        form->btnNewClipClick(nullptr);
        form->btnNewClipClick(nullptr);
        form->SetCutRange(cwEnd, 4, 1);
        // What the window hides, laid out below its own controls.
        form->SetClientHeight(form->ClientHeight() + 160);
        form->lvClipList->SetBounds(12, 488, 576, 120);
        for (TControl* c :
             std::initializer_list<TControl*>{form->lblTotalSegment, form->lblTotalTimer, form->cbxMerger,
                                              form->btnNewClip, form->btnMoveUp, form->btnMoveDown})
            c->SetVisible(true);
        bool shot = false;
        ShowModalWith(form.get(), [&] {
            PumpUntil([&] { return form->Player() != nullptr; });
            Pump(800);
            shot = Shot("VideoClipForm_list.png");
            form->btnOkClick(nullptr);
            form->SetModalResult(mrOk);
        });
        EXPECT_TRUE(shot);
        EXPECT_EQ(form->lvClipList->Items()->Count(), 3);
    }
    env.Stop();
}

} // namespace
