// On the real display (skipped without DISPLAY): a burst of crop keys sent by xdotool to the
// video editor's source preview of a 317x179 clip. The editor ends with the crop the frame shows
// in its edits and its working edits, builds the output's picture chain fewer times than there
// were steps, and takes a click sent after the burst.
#include <gtest/gtest.h>

#include <memory>

#include "common/MediaEntries.h"
#include "common/MediaFixtures.h"
#include "controls/FSSkinButton.h"
#include "controls/FSTreeListView.h"
#include "controls/FSSpinEdit.h"
#include "engine/MediaTaskEditParams.h"
#include "engine/MediaTaskPro.h"
#include "rtl/StringList.h"
#include "tests/common/ScreenTestUtil.h"
#include "tests/platform/rtl/TestFiles.h"
#include "tests/workspace/common/MainWindowTestEnv.h"
#include "vcl/Application.h"
#include "workspace/editors/VideoEditForm.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/preview/MediaPlayView.h"

VC_MEDIA_ENTRY("QZPlayer.so", uint64_t, VPGetChainBuilds)

namespace {

// The burst of the report: 40 x (Shift+Left, Shift+Up), 60 x (Ctrl+Right, Ctrl+Down), 30 x
// (Shift+Right, Shift+Down), in one xdotool run.
std::vector<std::string> BurstKeys() {
    std::vector<std::string> args{"xdotool", "key", "--delay", "2"};
    auto add = [&](int Times, const char* A, const char* B) {
        for (int i = 0; i < Times; ++i) {
            args.push_back(A);
            args.push_back(B);
        }
    };
    add(40, "shift+Left", "shift+Up");
    add(60, "ctrl+Right", "ctrl+Down");
    add(30, "shift+Right", "shift+Down");
    return args;
}
constexpr int BurstSteps = 2 * (40 + 60 + 30);

TRect EditsRect(TVideoEditForm* E) {
    const int l = E->seCropLeft->Value(), t = E->seCropTop->Value();
    return {l, t, l + E->seCropWidth->Value(), t + E->seCropHeight->Value()};
}

TEST(CropBurstScreen, EndsOnTheFramesCropWithFewChainsAndTakesAClick) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
    TTestFolder config{"crop-burst-screen"};
    TMainWindowEnv env;
    ASSERT_NO_FATAL_FAILURE(env.Start(TMainWindowEnvOptions::OnScreen(), config.Path()));
    if (!env.Running()) return;
    ASSERT_NO_FATAL_FAILURE(env.ShowProgramWindow());
    const std::string clip = media::test::GeneratedFile(
        "crop-burst-317x179.mp4", {"-f", "lavfi", "-i", "testsrc=size=317x179:rate=25:duration=1", "-c:v",
                                   "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv444p"});
    ASSERT_FALSE(clip.empty());
    TStringList names;
    names.Add(clip);
    MainForm->AddFileList(&names, 0, 0);
    TFSTreeListView* list = MainForm->lvFileList;
    ASSERT_TRUE(PumpUntil(
        [&] { return list->Items()->Count() == 1 && TMainForm::RowTask(list->Items()->GetItem(0)); }));
    engine::TMediaTask* task = TMainForm::RowTask(list->Items()->GetItem(0));
    ASSERT_NE(task, nullptr);

    std::unique_ptr<TVideoEditForm> editor(new TVideoEditForm(MainForm, task));
    editor->InitInheritedComponent();
    editor->AfterConstruction();
    editor->QuietRefusals = true;
    TRect before{}, after{}, frame{}, working{};
    uint64_t builds = 0;
    bool ended = false, clicked = false;
    ShowModalWith(editor.get(), [&] {
        // The one-second clip plays to its end; the stopped editor draws every change itself.
        ended = PumpUntil([&] { return editor->Player() && editor->Player()->State() == engine::psStopped; });
        before = EditsRect(editor.get());
        workspace::TMediaPlayerView* view = editor->PlayWindow;
        if (ended && ClickAt(view, view->Width() / 2, view->Height() / 2)) {
            PumpUntil([&] { return GetFocus() == view->Handle(); });
            const uint64_t start = VPGetChainBuilds();
            if (RunTool(BurstKeys())) {
                // Sent after the burst, so it lands once the keys are all taken.
                clicked = ClickAt(editor->btnRotate, editor->btnRotate->Width() / 2,
                                  editor->btnRotate->Height() / 2) &&
                          PumpUntil([&] { return editor->Rotation() == erQuarter; }, 120);
            }
            PumpUntil([&] { return EditsRect(editor.get()) == editor->WorkingParams()->CropRect; });
            after = EditsRect(editor.get());
            frame = view->GetCropRect();
            working = editor->WorkingParams()->CropRect;
            builds = VPGetChainBuilds() - start;
        }
        editor->SetModalResult(mrCancel);
    });
    ASSERT_TRUE(ended) << "the clip played to its end";
    EXPECT_TRUE(clicked) << "the click after the burst lands";
    EXPECT_EQ(after, frame) << "the edits show the frame's crop";
    EXPECT_EQ(working, frame) << "the output takes the frame's crop";
    // 40 steps in, 60 across and down, 30 out again: smaller, and moved right and down.
    EXPECT_LT(after.Width(), before.Width());
    EXPECT_LT(after.Height(), before.Height());
    EXPECT_GT(after.Left, before.Left);
    EXPECT_GT(after.Top, before.Top);
    // Each step built the chain about twice before; now changes that come faster than a picture
    // are merged, so fewer builds than steps however slowly the keys are taken.
    EXPECT_GE(builds, 1u);
    EXPECT_LT(builds, static_cast<uint64_t>(BurstSteps)) << "chains built during the burst";
    RecordProperty("chain_builds", static_cast<int>(builds));
    editor.reset();
    env.Stop();
}

} // namespace
