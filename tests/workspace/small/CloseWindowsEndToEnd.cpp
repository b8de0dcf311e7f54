// The program as a user runs it (skipped without DISPLAY): each window it opens from the main
// window is closed by its caption's close button, by Esc and by its own Cancel, once the moment
// the pointer arrives (a hint is pending for what the pointer is on) and once after the pointer
// rested on a control with a hint until the hint showed. The program must go on after each: the
// hint's timer and the hint shown find nothing of the window that went; at the end it closes
// with status 0.
#include "tests/common/WindowWatch.h"
#include "tests/workspace/common/ProgramWindows.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

enum class TCloseBy { CloseBox, Escape, Cancel };

const char* CloseName(TCloseBy By) {
    switch (By) {
    case TCloseBy::CloseBox:
        return "close button";
    case TCloseBy::Escape:
        return "Esc";
    case TCloseBy::Cancel:
        return "Cancel";
    }
    return "";
}

class CloseWindows;

struct TBox {
    int Left, Top, Right, Bottom;
};

// Where a hint is to be had in a window: a control's middle in the client area, or the caption's
// close button; and the hint's text.
struct THinted {
    const char* Text = nullptr; // none: the window has no control with a hint
    int X = -1, Y = -1;         // -1: the close button
};

// A window of the program: how it opens from the main window (a clip added), its title, its
// client size and where its Cancel sits in its client area (as its form places it; none for the
// message box, whose No is found from its size).
struct TWindowCase {
    const char* Name;
    const char* Title;
    int ClientWidth, ClientHeight;
    TBox Cancel;
    void (CloseWindows::*Open)();
    THinted Hint = {};
    // The DVD window's Cancel is no cancel button, and a Yes/No question has none: Esc there
    // does nothing.
    bool EscCloses = true;
};

void PrintTo(const TWindowCase& C, std::ostream* Out) {
    *Out << C.Name;
}

class CloseWindows : public ProgramWindows, public ::testing::WithParamInterface<TWindowCase> {
protected:
    // Opens the window and closes it. Resting: the pointer rests on the hinted control until its
    // hint shows, then Esc is pressed there or the pointer goes to the close button or Cancel and
    // clicks at once; else the close comes the moment the pointer arrives on the close button or
    // on Cancel. The program must go on.
    void OpenAndClose(TCloseBy By, bool Resting) {
        const TWindowCase& c = GetParam();
        const std::set<unsigned long> before = Windows();
        ASSERT_NO_FATAL_FAILURE((this->*c.Open)());
        const unsigned long w = Opened(c.Title, before);
        ASSERT_NE(w, 0u) << c.Title << " does not open";
        const TGeometry g = Geometry(w);
        // The skin's close button: 46 x 32, one pixel in from the top right corner.
        const int closeX = g.X + g.Width - 1 - 23, closeY = g.Y + 1 + 16;
        int cancelX = 0, cancelY = 0;
        if (c.ClientWidth) {
            const auto [x, y] = ClientOrigin(w, c.ClientWidth, c.ClientHeight);
            cancelX = x + (c.Cancel.Left + c.Cancel.Right) / 2;
            cancelY = y + (c.Cancel.Top + c.Cancel.Bottom) / 2;
        } else {
            // The message box's Yes and No: 80 x 25, 4 apart, centred, their foot 30 above the
            // form's foot (the window is the whole form).
            const int border = MainBorder, clientWidth = g.Width - 2 * border;
            cancelX = g.X + border + static_cast<int>(std::lround(clientWidth / 2.0 - 82)) + 84 + 40;
            cancelY = g.Y + MainCaption + g.Height - 30 - 12;
        }
        if (Resting) {
            const bool onClose = c.Hint.X < 0;
            int hx = closeX, hy = closeY;
            if (!onClose) {
                const auto [x, y] = ClientOrigin(w, c.ClientWidth, c.ClientHeight);
                hx = x + c.Hint.X;
                hy = y + c.Hint.Y;
            }
            const std::set<unsigned long> shown = Windows();
            ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(hx - 40), std::to_string(hy + 40),
                                 "mousemove", std::to_string(hx), std::to_string(hy)}));
            // The hint is a window of its own named by its text.
            unsigned long hint = 0;
            const auto hintShows = [&] { return (hint = FindWindow(c.Hint.Text)) != 0 && !shown.count(hint); };
            ASSERT_TRUE(WaitFor(hintShows)) << "the hint \"" << c.Hint.Text << "\" shows\n"
                                            << WhyNoHint(hx, hy, hintShows);
            const bool acted = By == TCloseBy::Escape ? Keys({"Escape"})
                               : By == TCloseBy::CloseBox
                                   ? RunTool({"xdotool", "mousemove", std::to_string(closeX),
                                              std::to_string(closeY), "click", "1"})
                                   : Click(cancelX, cancelY);
            ASSERT_TRUE(acted);
        } else {
            // The pointer arrives on the close button (or Cancel) from inside the window, so that
            // it moves even where the last closing left it.
            const int tx = By == TCloseBy::Cancel ? cancelX : closeX,
                      ty = By == TCloseBy::Cancel ? cancelY : closeY;
            ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(tx - 80), std::to_string(ty + 80),
                                 "mousemove", std::to_string(tx), std::to_string(ty)}));
            ASSERT_TRUE(By == TCloseBy::Escape ? Keys({"Escape"}) : RunTool({"xdotool", "click", "1"}));
        }
        ASSERT_TRUE(WaitFor([&] { return !Windows().count(w); })) << c.Title << " stays open";
        // The hint's pause is half a second: a timer left for the window that went comes due
        // well within the limit; the program ending is the event looked for.
        int status = 0;
        pid_t ended = 0;
        WaitFor([&] { return (ended = waitpid(Pid, &status, WNOHANG)) != 0; }, 5);
        if (ended == Pid) {
            Pid = -1;
            FAIL() << "the program ended" << (WIFSIGNALED(status) ? " by signal " : " with status ")
                   << (WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
        }
        // The window the font window came from goes too.
        if (Editor) {
            ASSERT_TRUE(Keys({"Escape"}));
            ASSERT_TRUE(WaitFor([&] { return !Windows().count(Editor); })) << "the editor closes";
            Editor = 0;
        }
        // Asked until it answers: xdotool gives up a search when a window goes while it looks.
        ASSERT_TRUE(WaitFor([&] { return FindWindowOf(Pid, "Video Converter") != 0; }))
            << "the main window stays";
    }
    // What the screen held when a hint did not come; then where the program stands if it no
    // longer answers, or whether a pixel's move brings the hint if it does (a rest it missed).
    std::string WhyNoHint(int X, int Y, const std::function<bool()>& HintShows) {
        std::ostringstream why;
        TWindowWatch watch;
        why << "the program's windows:";
        for (const TWindowWatch::TWindow& w : watch.WindowsOf(Pid))
            why << " [" << w.Name << "]";
        const std::string shot = std::string("CloseWindows_") + GetParam().Name + "_no_hint.png";
        why << "\nscreen: " << (Shot(shot) ? shot : "not taken");
        if (!watch.Answered(Main, 10))
            return why.str() + "\nthe program does not answer its window system; its interface thread:\n" +
                   InterfaceThreadStack(Pid);
        const bool moved = RunTool({"xdotool", "mousemove", std::to_string(X - 1), std::to_string(Y)});
        why << "\nthe program answers; after a move of one pixel the hint "
            << (moved && WaitFor(HintShows, 10) ? "shows" : "does not show");
        return why.str();
    }
    int MainBorder = 0, MainCaption = 0;
};

} // namespace

TEST_P(CloseWindows, EachWayOfClosingLeavesTheProgramRunning) {
    const std::string clip = PatternClip("e2e-320x240-6s.mp4", 6, "320x240");
    ASSERT_FALSE(clip.empty());
    NoUpdateServer();
    ASSERT_NO_FATAL_FAILURE(StartMain());
    {
        const TGeometry g = Geometry(Main);
        MainBorder = (g.Width - FormValue("ClientWidth")) / 2;
        MainCaption = g.Height - MainBorder - FormValue("ClientHeight");
    }
    ASSERT_NO_FATAL_FAILURE(DropFiles({clip}));
    const bool hinted = GetParam().Hint.Text != nullptr;
    for (bool resting : {false, true}) {
        if (resting && !hinted) continue;
        for (TCloseBy by : {TCloseBy::CloseBox, TCloseBy::Escape, TCloseBy::Cancel}) {
            if (by == TCloseBy::Escape && !GetParam().EscCloses) continue;
            SCOPED_TRACE(std::string(CloseName(by)) + (resting ? ", hint shown" : ", pointer arriving"));
            ASSERT_NO_FATAL_FAILURE(OpenAndClose(by, resting));
        }
    }
    // The program still closes cleanly.
    unsigned long main = 0;
    ASSERT_TRUE(WaitFor([&] { return (main = FindWindowOf(Pid, "Video Converter")) != 0; }));
    const TGeometry g = Geometry(main);
    ASSERT_TRUE(Click(g.X + g.Width - 1 - 23, g.Y + 1 + 16));
    int status = -1;
    ASSERT_TRUE(WaitFor([&] { return waitpid(Pid, &status, WNOHANG) == Pid; })) << "the program ends";
    Pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "signal " : "status ")
        << (WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
}

constexpr THinted CloseHint{"Close"};

INSTANTIATE_TEST_SUITE_P(
    Window, CloseWindows,
    ::testing::Values(
        TWindowCase{"DVDCreation",
                    "Burn to DVD",
                    780,
                    560,
                    {684, 520, 768, 548},
                    &CloseWindows::OpenDVDCreation,
                    {},
                    false},
        TWindowCase{
            "Tools", "(ToolsForm|Burn to DVD)", 576, 448, {472, 408, 560, 438}, &CloseWindows::OpenTools},
        TWindowCase{
            "Settings", "Settings", 528, 404, {432, 360, 516, 388}, &CloseWindows::OpenSettings, CloseHint},
        TWindowCase{"CustomFormats",
                    "Output Formats",
                    384,
                    440,
                    {292, 400, 372, 428},
                    &CloseWindows::OpenCustomFormats,
                    CloseHint},
        TWindowCase{"Editor",
                    "Edit Video",
                    876,
                    592,
                    {778, 552, 864, 580},
                    &CloseWindows::OpenEditor,
                    {"(Play|Pause)", 12 + 14, 314 + 14}},
        TWindowCase{"ClipEditor",
                    "Video Clip",
                    600,
                    488,
                    {502, 448, 588, 476},
                    &CloseWindows::OpenClipEditor,
                    {"(Play|Pause)", 12 + 14, 372 + 14}},
        TWindowCase{"Options", "Options", 380, 260, {284, 220, 368, 248}, &CloseWindows::OpenOptions},
        TWindowCase{"Update", "Live Update", 480, 320, {384, 280, 468, 308}, &CloseWindows::OpenUpdate},
        TWindowCase{"Font", "Font", 520, 464, {420, 426, 510, 454}, &CloseWindows::OpenFontWindow},
        TWindowCase{"FileDialog", "Open", 660, 430, {560, 392, 650, 420}, &CloseWindows::OpenFileDialog},
        TWindowCase{"About", "About", 420, 272, {328, 224, 408, 252}, &CloseWindows::OpenAbout, CloseHint},
        TWindowCase{"Question", "Information", 0, 0, {}, &CloseWindows::OpenQuestion, {}, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });
