// A picture watermark as large as the output, in the real program on the display (skipped
// without DISPLAY), with and without a window manager: a 320x240 clip made 640x480 by the default
// format, the editor's watermark page, Add Watermark ticked and a 2000x2000 picture's path typed
// into Picture. The mark then fills the output, so its Left and Top have no room: they grey as
// they are with the watermark off. Tab and Right after it, or a click on the Top slider, leave
// the editor answering: a click on the subtitle page shows it, the place is still greyed at the
// corner when the watermark page comes back, and Esc closes the editor. Each
// gesture once the page has shown each step, and once as fast as the input goes, from the
// moment the editor opens.
#include "tests/workspace/common/ProgramEndToEnd.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

enum class TGesture { QuickKeys, Keys, Click };

struct TMarkCase {
    const char* Name;
    bool Openbox;
    TGesture Gesture;
};

void PrintTo(const TMarkCase& C, std::ostream* Out) {
    *Out << C.Name;
}

class MarkAsLargeAsTheOutput : public ProgramEndToEnd, public ::testing::WithParamInterface<TMarkCase> {
protected:
    static bool Keys(std::initializer_list<std::string> Names) {
        std::vector<std::string> argv = {"xdotool", "key"};
        argv.insert(argv.end(), Names);
        return RunTool(argv);
    }
    static bool Type(const std::string& Text) { return RunTool({"xdotool", "type", Text}); }
    static std::string Rgb(int X, int Y, int Width, int Height) {
        return ScreenPixels(X, Y, Width, Height, TSampleDepth::Eight);
    }
    // A click, and the rectangle's pixels change and settle; false when they never change.
    static bool ClickAndWait(int X, int Y, const TGeometry& Watch) {
        const std::string before = Rgb(Watch.X, Watch.Y, Watch.Width, Watch.Height);
        if (!Click(X, Y)) return false;
        if (!WaitFor([&] { return Rgb(Watch.X, Watch.Y, Watch.Width, Watch.Height) != before; }))
            return false;
        SteadyPixels(Watch.X, Watch.Y, Watch.Width, Watch.Height);
        return true;
    }
    // The editor's client origin (its caption is the skin's 32 pixels) and its pages' origin.
    void FindEditor(unsigned long Window) {
        Editor = Window;
        const TGeometry g = Geometry(Window);
        const int border = (g.Width - 876) / 2;
        Ex = g.X + border;
        Ey = g.Y + border + 32;
        Sx = Ex + 17;
        Sy = Ey + 376;
    }
    // The centre of a page's tab.
    std::pair<int, int> Tab(int Index) const {
        const int tabs[] = {32, 77, 138, 208};
        return {Ex + tabs[Index], Ey + 350 + 12};
    }
    // A row of the watermark page's place: its slider and its edit, 12 (Left) and 48 (Top)
    // pixels down the page.
    std::string Slider(int Row) const { return Rgb(Sx + 560, Sy + Row, 200, 24); }
    std::string Edit(int Row) const { return Rgb(Sx + 770, Sy + Row, 70, 26); }
    std::string Place() const { return Slider(12) + Slider(48) + Edit(12) + Edit(48); }

    unsigned long Editor = 0;
    int Ex = 0, Ey = 0, Sx = 0, Sy = 0;
};

TEST_P(MarkAsLargeAsTheOutput, ItsPlaceGreysAndTheEditorKeepsAnswering) {
    const TMarkCase& c = GetParam();
    if (c.Openbox && !Manager) {
        Manager.emplace();
        if (!Manager->Ok()) GTEST_SKIP() << "openbox is not installed";
    }
    const std::string clip = PatternClip("e2e-320x240-6s.mp4", 6, "320x240");
    ASSERT_FALSE(clip.empty());
    const std::string mark = media::test::GeneratedFile(
        "e2e-mark-2000x2000.png", {"-f", "lavfi", "-i", "testsrc=size=2000x2000", "-frames:v", "1"});
    ASSERT_FALSE(mark.empty());
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles({clip}));
    ASSERT_TRUE(Click(Left + 300, Top + 109));          // the row
    ASSERT_TRUE(Click(Left + 140 + 48, Top + 36 + 16)); // Effect: the editor
    unsigned long editor = 0;
    ASSERT_TRUE(WaitFor([&] { return (editor = FindWindowOf(Pid, "Edit Video")) != 0; }))
        << "the editor opens";
    // It has opened once it holds the keyboard: a window manager has placed it by then.
    ASSERT_TRUE(WaitFor([&] { return FocusWindow() == editor; })) << "the editor takes the keyboard";
    FindEditor(editor);
    const auto [markX, markY] = Tab(2);
    const int tickX = Sx + 12 + 8, tickY = Sy + 10 + 10;          // Add Watermark
    const int pictureX = Sx + 124 + 100, pictureY = Sy + 37 + 13; // Picture
    const int topX = Sx + 560 + 100, topY = Sy + 48 + 12;         // the Top slider's middle

    if (c.Gesture == TGesture::QuickKeys) {
        // Everything at once, from the moment the editor shows.
        ASSERT_TRUE(Click(markX, markY));
        ASSERT_TRUE(Click(tickX, tickY));
        ASSERT_TRUE(Click(pictureX, pictureY));
        ASSERT_TRUE(Type(mark));
        ASSERT_TRUE(Keys({"Tab", "Right", "Right"}));
    } else {
        SteadyPixels(Ex, Ey, 876, 592);
        ASSERT_TRUE(ClickAndWait(markX, markY, {Sx, Sy, 840, 160})) << "the watermark page shows";
        // With the watermark off, the place is greyed.
        const std::string greyed = Place();
        ASSERT_TRUE(ClickAndWait(tickX, tickY, {Sx + 12, Sy + 37, 420, 30})) << "Picture enables";
        EXPECT_NE(Place(), greyed) << "a mark's place is open while it has no picture";
        ASSERT_TRUE(Click(pictureX, pictureY));
        ASSERT_TRUE(Type(mark));
        const bool grey = WaitFor([&] { return Place() == greyed; });
        Shot(std::string("MarkAsLargeAsTheOutput_") + c.Name + ".png");
        EXPECT_TRUE(grey) << "Left and Top grey for a mark as large as the output";
        if (c.Gesture == TGesture::Keys)
            ASSERT_TRUE(Keys({"Tab", "Right", "Right"}));
        else
            ASSERT_TRUE(Click(topX, topY));
    }

    // The editor answers: the subtitle page shows at a click, and Esc closes the editor.
    const auto [subtitleX, subtitleY] = Tab(3);
    const bool answers = ClickAndWait(subtitleX, subtitleY, {Sx, Sy, 840, 160});
    if (!answers) Shot(std::string("MarkAsLargeAsTheOutput_") + c.Name + "_stopped.png");
    ASSERT_TRUE(answers) << "the editor stopped answering";
    // Back on the watermark page, the place looks as it does with the watermark off: greyed, at
    // the corner, however fast the input came.
    ASSERT_TRUE(ClickAndWait(markX, markY, {Sx, Sy, 840, 160})) << "the watermark page shows again";
    const std::string marked = Place();
    ASSERT_TRUE(ClickAndWait(tickX, tickY, {Sx + 12, Sy + 37, 420, 30})) << "Add Watermark unticks";
    EXPECT_TRUE(Place() == marked) << "Left and Top are greyed at the corner";
    ASSERT_TRUE(Keys({"Escape"}));
    ASSERT_TRUE(WaitFor([&] { return FindWindowOf(Pid, "Edit Video") == 0; })) << "Esc closes the editor";
    ASSERT_TRUE(Running()) << "the program goes on";
    EXPECT_TRUE(WaitFor([&] { return FindWindowOf(Pid, "Video Converter") != 0; }))
        << "its main window shows";
}

INSTANTIATE_TEST_SUITE_P(Gesture, MarkAsLargeAsTheOutput,
                         ::testing::Values(TMarkCase{"QuickKeys", false, TGesture::QuickKeys},
                                           TMarkCase{"Keys", false, TGesture::Keys},
                                           TMarkCase{"Click", false, TGesture::Click},
                                           TMarkCase{"QuickKeysOpenbox", true, TGesture::QuickKeys},
                                           TMarkCase{"KeysOpenbox", true, TGesture::Keys},
                                           TMarkCase{"ClickOpenbox", true, TGesture::Click}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
