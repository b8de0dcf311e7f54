// The clip editor's range taken from its player in the real program on the display (skipped
// without DISPLAY), by X button events: the range is the times the player showed, and the
// converted file holds exactly that many frames.
#include "tests/workspace/common/ProgramEndToEnd.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

class ClipRangeEndToEnd : public ProgramEndToEnd {
protected:
    static std::pair<int, int> ClientOrigin(unsigned long Window, int ClientWidth) {
        TGeometry g = Geometry(Window);
        const int border = (g.Width - ClientWidth) / 2;
        return {g.X + border, g.Y + border + 32};
    }
    static int CountedFrames(const std::string& File) {
        const std::string out = ToolOutput({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                            "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", File});
        return out.empty() ? -1 : std::atoi(out.c_str());
    }
};

} // namespace

// Set start pressed when the time caption has just turned to a second, Set end three turns of
// it later: the range is those two shown seconds, three seconds, 75 frames at 25 per second.
TEST_F(ClipRangeEndToEnd, ThreeSecondsSetFromThePlayerGiveSeventyFiveFrames) {
    const std::string clip = PatternClip("e2e-clip-320x240-10s.mp4", 10, "320x240");
    ASSERT_FALSE(clip.empty());
    const std::string source = Sources / "ten.mp4";
    fs::copy_file(clip, source);
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles({source}));
    ASSERT_NO_FATAL_FAILURE(PickMp4());
    ASSERT_TRUE(Click(Left + 300, Top + 109)); // the row
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    ASSERT_TRUE(Click(Left + 244 + 48, Top + 36 + 16)); // Trim
    unsigned long clipper = 0;
    ASSERT_TRUE(WaitFor([&] { return (clipper = FindWindow("Video Clip")) != 0; }))
        << "the clip editor opens";
    auto [cx, cy] = ClientOrigin(clipper, 600);
    // The time caption, and a wait for its next change (the player's shown second turning).
    auto caption = [&, cx = cx, cy = cy] { return ScreenPixels(cx + 448, cy + 372, 140, 28); };
    std::string last = caption();
    auto nextTurn = [&] {
        return WaitFor([&] {
            const std::string now = caption();
            if (now == last) return false;
            last = now;
            return true;
        });
    };
    ASSERT_TRUE(nextTurn()) << "the preview plays";
    ASSERT_TRUE(nextTurn());
    ASSERT_TRUE(Click(cx + 76 + 14, cy + 372 + 14)); // Set start
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(nextTurn()) << "the caption turns a second";
    ASSERT_TRUE(Click(cx + 108 + 14, cy + 372 + 14)); // Set end
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Shot("ClipRange_from_player.png");
    ASSERT_TRUE(Click(cx + 408 + 43, cy + 448 + 14)); // Ok
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Video Clip") == 0; })) << "the clip editor closes";
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());
    const std::vector<std::string> outputs = OutputFiles();
    ASSERT_EQ(outputs.size(), 1u);
    const std::string out = (fs::path(Home / "Video Converter/Output") / outputs[0]).string();
    EXPECT_EQ(CountedFrames(out), 75) << "three seconds at 25 frames a second";
}
