// The program as a user runs it (skipped without DISPLAY): each window it opens from the main
// window is closed by its caption's close button, by Esc and by its own Cancel the moment the
// pointer arrives, while a hint is pending for what the pointer is on. The program must go on
// after each: the hint's timer, due half a second after the pointer arrived, finds nothing of
// the window that went.
#include <set>
#include <sstream>

#include "tests/workspace/common/ProgramEndToEnd.h"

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

// A window of the program: how it opens from the main window (a clip added, its row selected),
// its title and where its Cancel sits in its client area (as its form places it).
struct TWindowCase {
    const char* Name;
    const char* Title;
    int ClientWidth, ClientHeight;
    TBox Cancel;
    void (CloseWindows::*Open)();
    bool EscCloses = true; // the DVD window's Cancel is no cancel button; Esc there does nothing

};

void PrintTo(const TWindowCase& C, std::ostream* Out) {
    *Out << C.Name;
}

class CloseWindows : public ProgramEndToEnd, public ::testing::WithParamInterface<TWindowCase> {
public:
    // The visible windows of the display, which is the program's own.
    std::set<unsigned long> Windows() const {
        std::istringstream s(ToolOutput({"xdotool", "search", "--onlyvisible", "--name", ""}));
        std::set<unsigned long> ids;
        for (unsigned long id = 0; s >> id;)
            ids.insert(id);
        return ids;
    }
    // The window of that title, once it shows and is drawn; 0 when it does not come.
    unsigned long Opened(const std::string& Title, const std::set<unsigned long>& Before) {
        unsigned long w = 0;
        if (!WaitFor([&] { return (w = FindWindowOf(Pid, Title)) != 0 && !Before.count(w); }, 60)) return 0;
        const TGeometry g = Geometry(w);
        SteadyPixels(g.X, g.Y, g.Width, g.Height);
        return w;
    }
    void SelectRow() { ASSERT_TRUE(Click(Left + 300, Top + 109)); }
    void OpenTools() {
        ASSERT_NO_FATAL_FAILURE(SelectRow());
        ASSERT_TRUE(Click(Left + 700 + 40, Top + 36 + 16)); // the burn button
    }
    void OpenDVDCreation() {
        const std::set<unsigned long> before = Windows();
        ASSERT_NO_FATAL_FAILURE(OpenTools());
        const unsigned long tools = Opened("(ToolsForm|Burn to DVD)", before);
        ASSERT_NE(tools, 0u) << "the tool window opens";
        const TGeometry g = Geometry(tools);
        const int border = (g.Width - 576) / 2;
        ASSERT_TRUE(Click(g.X + border + 380 + 44, g.Y + g.Height - border - 448 + 408 + 15)); // Next
        ASSERT_TRUE(WaitFor([&] { return !Windows().count(tools); }, 60)) << "the tool window gives way";
    }
    void OpenSettings() {
        ASSERT_NO_FATAL_FAILURE(SelectRow());
        ASSERT_TRUE(Click(Left + 504 + 42, Top + 519 + 14));
    }
    void OpenEditor() {
        ASSERT_NO_FATAL_FAILURE(SelectRow());
        ASSERT_TRUE(Click(Left + 140 + 48, Top + 36 + 16));
    }
    void OpenClipEditor() {
        ASSERT_NO_FATAL_FAILURE(SelectRow());
        ASSERT_TRUE(Click(Left + 244 + 48, Top + 36 + 16));
    }

protected:
    // Opens the window, closes it the moment the pointer arrives (on the close button, or on
    // Cancel) and checks that the program goes on.
    void OpenAndClose(TCloseBy By) {
        const TWindowCase& c = GetParam();
        const std::set<unsigned long> before = Windows();
        ASSERT_NO_FATAL_FAILURE((this->*c.Open)());
        const unsigned long w = Opened(c.Title, before);
        ASSERT_NE(w, 0u) << c.Title << " does not open";
        const TGeometry g = Geometry(w);
        // The skin's close button: 46 x 32, one pixel in from the top right corner.
        const int closeX = g.X + g.Width - 1 - 23, closeY = g.Y + 1 + 16;
        const int border = (g.Width - c.ClientWidth) / 2, bottom = g.Y + g.Height - border - c.ClientHeight;
        const int cancelX = g.X + border + (c.Cancel.Left + c.Cancel.Right) / 2,
                  cancelY = bottom + (c.Cancel.Top + c.Cancel.Bottom) / 2;
        // The pointer arrives on the close button from inside the window, so that it moves
        // even where the last closing left it: the form's hint for its caption buttons is pending.
        ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(closeX - 80), std::to_string(closeY + 80),
                             "mousemove", std::to_string(closeX), std::to_string(closeY)}));
        const bool acted = By == TCloseBy::CloseBox ? RunTool({"xdotool", "click", "1"})
                           : By == TCloseBy::Escape ? RunTool({"xdotool", "key", "Escape"})
                                                    : Click(cancelX, cancelY);
        ASSERT_TRUE(acted);
        ASSERT_TRUE(WaitFor([&] { return !Windows().count(w); }, 60)) << c.Title << " stays open";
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
        // The main window takes the next click.
        ASSERT_NE(FindWindowOf(Pid, "Video Converter"), 0u);
    }
};

} // namespace

TEST_P(CloseWindows, EachWayOfClosingLeavesTheProgramRunning) {
    const std::string clip = PatternClip("e2e-320x240-6s.mp4", 6, "320x240");
    ASSERT_FALSE(clip.empty());
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles({clip}));
    for (TCloseBy by : {TCloseBy::CloseBox, TCloseBy::Escape, TCloseBy::Cancel}) {
        if (by == TCloseBy::Escape && !GetParam().EscCloses) continue;
        SCOPED_TRACE(CloseName(by));
        ASSERT_NO_FATAL_FAILURE(OpenAndClose(by));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Window, CloseWindows,
    ::testing::Values(TWindowCase{"DVDCreation", "Burn to DVD", 780, 560, {684, 520, 768, 548},
                                  &CloseWindows::OpenDVDCreation, false},
                      TWindowCase{"Tools", "(ToolsForm|Burn to DVD)", 576, 448, {472, 408, 560, 438},
                                  &CloseWindows::OpenTools},
                      TWindowCase{"Settings", "Settings", 528, 404, {432, 360, 516, 388}, &CloseWindows::OpenSettings},
                      TWindowCase{"Editor", "Edit Video", 876, 592, {778, 552, 864, 580}, &CloseWindows::OpenEditor},
                      TWindowCase{"ClipEditor", "Video Clip", 600, 488, {502, 448, 588, 476},
                                  &CloseWindows::OpenClipEditor, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });
