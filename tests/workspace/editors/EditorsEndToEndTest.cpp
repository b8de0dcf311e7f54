// The two editors in the real program on the display (skipped without DISPLAY), by synthetic
// clicks and keys: a generated clip is rotated in the video editor and cut to 2 s - 5 s in the
// clip editor, then converted; the output lasts three seconds and its picture stands on its side. Every
// page of the video editor and the clip editor are shot on the way.
#include "tests/workspace/common/ProgramEndToEnd.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

class EditorsEndToEnd : public ProgramEndToEnd {
protected:
    // The client origin of a window whose built-in form has that client size.
    static std::pair<int, int> ClientOrigin(unsigned long Window, int ClientWidth, int ClientHeight) {
        TGeometry g = Geometry(Window);
        const int border = (g.Width - ClientWidth) / 2;
        return {g.X + border, g.Y + g.Height - border - ClientHeight};
    }
    static bool Keys(const std::vector<std::string>& Keys) {
        std::vector<std::string> args{"xdotool", "key"};
        args.insert(args.end(), Keys.begin(), Keys.end());
        return RunTool(args);
    }
    static bool Type(const std::string& Text) { return RunTool({"xdotool", "type", Text}); }
    // The mean brightness of a band of columns of the frame at 1.5 s.
    static int MeanLuma(const std::string& File, int X, int Width, int Height) {
        const std::string crop = "crop=" + std::to_string(Width) + ":" + std::to_string(Height) + ":" +
                                 std::to_string(X) + ":0,scale=1:1:flags=area,format=gray";
        std::string out = ToolOutput({"ffmpeg", "-v", "error", "-ss", "1.5", "-i", File, "-frames:v", "1",
                                      "-vf", crop, "-f", "rawvideo", "-"});
        return out.empty() ? -1 : static_cast<unsigned char>(out[0]);
    }
    static std::pair<int, int> FrameSize(const std::string& File) {
        std::string out = ToolOutput({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                      "stream=width,height", "-of", "csv=p=0", File});
        int w = 0, h = 0;
        std::sscanf(out.c_str(), "%d,%d", &w, &h);
        return {w, h};
    }
};

TEST_F(EditorsEndToEnd, RotatedAndCutClipConvertsToThreeSecondsOnItsSide) {
    const std::string clip = PatternClip("e2e-editors-320x240-8s.mp4", 8, "320x240");
    ASSERT_FALSE(clip.empty());
    const std::string source = Sources / "moving.mp4";
    fs::copy_file(clip, source);
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles({source}));
    ASSERT_TRUE(Click(Left + 300, Top + 120)); // the row

    // The video editor: rotate a quarter turn, every page shot, Ok.
    ASSERT_TRUE(Click(Left + 140 + 48, Top + 36 + 16)); // Effect
    unsigned long editor = 0;
    ASSERT_TRUE(WaitFor([&] { return (editor = FindWindow("Edit Video")) != 0; }, 20)) << "the editor opens";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    auto [ex, ey] = ClientOrigin(editor, 876, 592);
    ASSERT_TRUE(Click(ex + 444 + 14, ey + 314 + 14)); // rotate
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    Shot("VideoEditForm_crop.png");
    const char* pages[] = {"VideoEditForm_effect.png", "VideoEditForm_watermark.png",
                           "VideoEditForm_subtitle.png"};
    const int tabs[] = {77, 138, 208}; // the centres of the page tabs
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Click(ex + tabs[i], ey + 350 + 12));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Shot(pages[i]);
    }
    ASSERT_TRUE(Click(ex + 684 + 43, ey + 552 + 14)); // Ok
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Edit Video") == 0; }, 20)) << "the editor closes";

    // The clip editor: 00:00:02 to 00:00:05 typed, Ok.
    ASSERT_TRUE(Click(Left + 244 + 48, Top + 36 + 16)); // Trim
    unsigned long clipper = 0;
    ASSERT_TRUE(WaitFor([&] { return (clipper = FindWindow("Video Clip")) != 0; }, 20))
        << "the clip editor opens";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    auto [cx, cy] = ClientOrigin(clipper, 600, 488);
    ASSERT_TRUE(Click(cx + 336 + 4, cy + 412 + 13)); // end first: the start must stay below it
    ASSERT_TRUE(Keys({"Home"}));
    ASSERT_TRUE(Type("000005"));
    ASSERT_TRUE(Click(cx + 432 + 24, cy + 411 + 14));
    ASSERT_TRUE(Click(cx + 96 + 4, cy + 412 + 13));
    ASSERT_TRUE(Keys({"Home"}));
    ASSERT_TRUE(Type("000002"));
    ASSERT_TRUE(Click(cx + 192 + 24, cy + 411 + 14));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Shot("VideoClipForm.png");
    ASSERT_TRUE(Click(cx + 408 + 43, cy + 448 + 14)); // Ok
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Video Clip") == 0; }, 20)) << "the clip editor closes";

    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());
    const std::vector<std::string> files = OutputFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string out = Home / ("Video Converter/Output/" + files[0]);
    EXPECT_NEAR(Duration(out), 3.0, 0.05) << "three seconds, within a frame or so";
    // The format's frame keeps its size; the picture on its side stands in it with black beside.
    auto [w, h] = FrameSize(out);
    ASSERT_GT(w, 0);
    const int side = w / 10;
    EXPECT_LT(MeanLuma(out, 0, side, h), 20) << "left of the picture";
    EXPECT_LT(MeanLuma(out, w - side, side, h), 20) << "right of the picture";
    EXPECT_GT(MeanLuma(out, w / 2 - side / 2, side, h), 60) << "the picture";
}

} // namespace
