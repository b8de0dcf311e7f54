// The preview of the running program around a batch (skipped without DISPLAY): the title names a
// clip only while it plays, and after the batch the dark view is still in its place, naming
// nothing. Input is the user's: a drop, a double click on the row, the picker, Start, Return.
#include "tests/workspace/common/ProgramEndToEnd.h"

using namespace e2e;

namespace {
class PreviewEndToEnd : public ProgramEndToEnd {
protected:
    // The title above the view and the view itself, in client points of the main window's form.
    std::string Title() { return ScreenPixels(Left + 604, Top + 67, 344, 20); }
    std::string View() { return ScreenPixels(Left + 604, Top + 89, 344, 324); }
};

// The share of pixels no brighter than a dark grey.
double DarkShare(const std::string& Rgb) {
    if (Rgb.size() < 3) return 0;
    size_t dark = 0;
    for (size_t i = 0; i + 2 < Rgb.size(); i += 3) {
        const auto* p = reinterpret_cast<const unsigned char*>(Rgb.data() + i);
        if (p[0] + p[1] + p[2] < 3 * 64) ++dark;
    }
    return static_cast<double>(dark) / static_cast<double>(Rgb.size() / 3);
}
} // namespace

TEST_F(PreviewEndToEnd, AfterABatchTheDarkViewStaysAndNamesNothing) {
    const std::string clip = PatternClip("e2e-320x240-20s.mp4", 20, "320x240");
    ASSERT_FALSE(clip.empty());
    ASSERT_NO_FATAL_FAILURE(StartMain());
    const std::string idleTitle = Title();
    ASSERT_FALSE(idleTitle.empty());
    EXPECT_GT(DarkShare(View()), 0.95) << "the dark view is there from the start";

    ASSERT_NO_FATAL_FAILURE(DropFiles({clip}));
    EXPECT_EQ(Title(), idleTitle) << "an added row that does not play is not named";
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(Left + 100), std::to_string(Top + 115),
                         "click", "--repeat", "2", "--delay", "30", "1"}));
    ASSERT_TRUE(WaitFor([&] { return Title() != idleTitle; })) << "what plays is named";
    const std::string playing = View();
    ASSERT_TRUE(WaitFor([&] { return View() != playing; })) << "the row plays";

    ASSERT_NO_FATAL_FAILURE(PickMp4());
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Shot("MainForm_after_batch.png");
    EXPECT_EQ(Title(), idleTitle) << "nothing plays after the batch, nothing is named";
    EXPECT_GT(DarkShare(View()), 0.95) << "the dark view stays in its place";
    EXPECT_EQ(OutputFiles(), std::vector<std::string>({"e2e-320x240-20s.mp4"}));
}
