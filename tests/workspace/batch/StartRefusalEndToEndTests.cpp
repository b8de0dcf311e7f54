// The program refuses a Start that has nothing to convert or nothing to convert to (skipped
// without DISPLAY): Start pressed with an empty list, and with a clip but no format catalogue,
// shows the box that says why, writes the same reason to the log, and opens no batch window.
#include "tests/workspace/common/ProgramEndToEnd.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {
class StartRefusal : public ProgramEndToEnd {
protected:
    // Start by a click; the box that refuses is answered with Return. The reason the log gives.
    std::string PressStartAndReadTheRefusal(const std::string& ShotName) {
        const size_t logged = ReadAll(Program / "Log/Log.txt").size();
        EXPECT_TRUE(Click(Left + 836 + 56, Top + 520 + 31)); // Start
        EXPECT_TRUE(WaitFor([&] { return FindWindow("Information") != 0; })) << "a box says why";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Shot(ShotName);
        EXPECT_TRUE(RunTool({"xdotool", "key", "Return"}));
        EXPECT_TRUE(WaitFor([&] { return FindWindow("Information") == 0; }));
        const std::string log = ReadAll(Program / "Log/Log.txt");
        const size_t at = log.find("Start refused: ", logged);
        if (at == std::string::npos) return "";
        const size_t begin = at + std::string("Start refused: ").size();
        return log.substr(begin, log.find_first_of("\r\n", begin) - begin);
    }
    bool NothingStarted() {
        // The batch window would open as soon as the box closed.
        const bool opened = WaitFor([] { return FindWindow("Converter") != 0; }, 3);
        const fs::path out = Home / "Video Converter/Output";
        return !opened && (!fs::exists(out) || fs::is_empty(out)) && Running();
    }
};
} // namespace

TEST_F(StartRefusal, WithNoTaskStartSaysSoAndStartsNothing) {
    ASSERT_NO_FATAL_FAILURE(StartMain());
    EXPECT_EQ(PressStartAndReadTheRefusal("StartRefused_no_task.png"), "Please add a task first.");
    EXPECT_TRUE(NothingStarted());
}

TEST_F(StartRefusal, WithNoFormatStartSaysSoAndStartsNothing) {
    // The catalogue of formats is gone: the start tells it once, and no format can be chosen.
    for (const char* name : {"format.dat", "profile.dat"})
        fs::remove(Program / name);
    const std::string clip = PatternClip("e2e-320x240-2s.mp4", 2, "320x240");
    ASSERT_FALSE(clip.empty());
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitFor([] { return FindWindow("Information") != 0; }, 60))
        << "the missing catalogue is told";
    ASSERT_TRUE(RunTool({"xdotool", "key", "Return"}));
    ASSERT_TRUE(WaitFor([] { return FindWindow("Information") == 0; }));
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    ASSERT_NO_FATAL_FAILURE(DropFiles({clip}));
    EXPECT_EQ(PressStartAndReadTheRefusal("StartRefused_no_format.png"),
              "Please choose an output format first.");
    EXPECT_TRUE(NothingStarted());
}
