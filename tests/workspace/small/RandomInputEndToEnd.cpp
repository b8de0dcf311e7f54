// The program as a user runs it, under seeded random input (skipped without DISPLAY): each case
// opens one window from the main window, in a state users reach (clips of several sizes, a
// watermark picture as large as the output, a long subtitle, an empty list), then gives the
// program random keys, clicks and drags on its own windows. After each step the program must
// answer a ping through its message loop within a generous bound and must still run; an end
// the input asked for (status 0: the main window's close button, Exit) starts it again. At the
// round's end a stop signal closes it, and it must end, status 0, within twice that bound: work
// the input started (a conversion, a reader, a preview) that never ends shows there, with every
// thread's stack. Each round starts from a program folder as shipped and an empty home.
// A failure prints the seed, the way to replay it and the input that led there.
//   VC_RANDOM_SEED=<n>     the round's seed (default: the case's own; in a long run, new ones)
//   VC_RANDOM_MINUTES=<m>  rounds of seeds of their own for m minutes per case (default: one round)
//   VC_RANDOM_STEPS=<n>    steps a round (default: the case's own, mostly 60)
//   VC_RANDOM_ANSWER_SECONDS=<s>  the bound for an answer (default 30)
//   VC_E2E_WINDOW_MANAGER=1  under openbox
#include <sys/wait.h>

#include <random>

#include "tests/common/WindowWatch.h"
#include "tests/workspace/common/ProgramWindows.h"
#include "tests/workspace/common/RandomInput.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

class RandomInputRun;

struct TRandomCase {
    const char* Name;
    void (RandomInputRun::*Setup)();
    uint64_t Seed;         // the round the normal test run gives
    bool WithClips = true; // else the list stays empty
    int Steps = 60;        // that round's length
};

void PrintTo(const TRandomCase& C, std::ostream* Out) {
    *Out << C.Name;
}

long EnvNumber(const char* Name, long Default) {
    const char* v = std::getenv(Name);
    return v && *v ? std::atol(v) : Default;
}

// Only what a test must never meet: no menu of the desktop's root window (its entries start
// programs and end the session) and no key that starts a program; Alt+F4 closes, a click
// focuses and raises.
constexpr const char* kManagerConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
  <mouse>
    <dragThreshold>1</dragThreshold>
    <doubleClickTime>500</doubleClickTime>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Middle" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
  </mouse>
</openbox_config>
)";

// A subtitle file of long lines, many of them.
std::string LongSubtitle(const fs::path& Folder) {
    const fs::path file = Folder / "long.srt";
    std::ofstream out(file);
    std::string line;
    for (int i = 0; i < 60; ++i)
        line += "a long subtitle line that goes on ";
    for (int i = 0; i < 40; ++i)
        out << i + 1 << "\n00:00:" << (i / 10 < 10 ? "0" : "") << i / 10 << "," << (i % 10) * 100
            << " --> 00:00:" << (i / 10 < 10 ? "0" : "") << i / 10 << "," << (i % 10) * 100 + 90 << "\n"
            << line << "\n"
            << line << "\n\n";
    return file.string();
}

class RandomInputRun : public ProgramWindows, public ::testing::WithParamInterface<TRandomCase> {
public:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramWindows::SetUp());
        if (IsSkipped()) return;
        if (Manager) {
            Manager.reset();
            const fs::path rc = Stubs / "openbox.xml";
            std::ofstream(rc) << kManagerConfig;
            Manager.emplace(rc.string());
            ASSERT_TRUE(Manager->Ok());
        }
        Watch.emplace(); // on the test's own display, there since the base's set-up
        ASSERT_TRUE(Watch->Ok());
        NoUpdateServer();
        IniText = ReadAll(Program / "videoconverter.ini");
        // What would reach outside: the desktop's opener and the power-off commands answer
        // from here and only write down that they were asked.
        for (const char* name : {"xdg-open", "busctl", "systemctl", "shutdown", "poweroff", "loginctl",
                                 "x-www-browser", "sensible-browser", "gio"}) {
            const fs::path stub = Stubs / name;
            std::ofstream(stub) << "#!/bin/sh\necho \"$0 $*\" >> '" << Stubs / "asked.log"
                                << "'\nexit " << (std::string(name) == "xdg-open" ? 0 : 1) << "\n";
            fs::permissions(stub, fs::perms::owner_all);
        }
    }

    void TearDown() override {
        ProgramWindows::TearDown();
        std::error_code ec;
        fs::remove_all(Typed, ec);
    }

    // The program as a user first meets it: its folder as shipped (what an earlier round saved
    // there, the catalogue's skip flags and user formats among it, goes; the log stays), its
    // configuration without an update server, an empty home. A replayed seed meets the state
    // its round met.
    void FreshProgram() {
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
            Pid = -1;
        }
        std::vector<fs::path> old;
        for (const auto& e : fs::directory_iterator(Program.Path()))
            if (e.path().filename() != "Log") old.push_back(e.path());
        for (const auto& e : fs::directory_iterator(Home.Path()))
            old.push_back(e.path());
        for (const fs::path& p : old)
            fs::remove_all(p);
        ASSERT_NO_THROW(MakeProgramFolder(Program.Path()));
        std::ofstream(Program / "videoconverter.ini", std::ios::trunc) << IniText;
        ASSERT_NO_FATAL_FAILURE(StartProgram());
    }
    void StartProgram() {
        fs::create_directories(Home / "usb");
        const char* path = std::getenv("PATH");
        ASSERT_NO_FATAL_FAILURE(Start({"PATH=" + Stubs.Path() + ":" + (path ? path : "/usr/bin:/bin"),
                                       "VC_TEST_SHELL_OPENER=" + Stubs / "xdg-open",
                                       "VC_TEST_DEVICE_FOLDERS=" + Home / "usb" + "|STICK|Test Stick",
                                       "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/vc-no-session-bus"}));
        ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
        ApplyAllTicked = true;
        Editor = 0;
    }
    // The clips dropped on the task list. A program just started on a loaded machine may turn
    // the first offer down; the user drops again.
    void AddClips() {
        for (int attempt = 1;; ++attempt) {
            TXdndSource drag;
            ASSERT_TRUE(drag.Ok());
            if (drag.DropFiles(Left + 300, Top + 290, Clips)) break;
            ASSERT_LT(attempt, 5) << "the main window takes no drop";
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        WaitFor([&] { return FindWindow("Adding files") != 0; }, 5);
        ASSERT_TRUE(WaitFor([&] { return FindWindow("Adding files") == 0; }, 60));
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }

    // The case's window opened by the opener; it shows.
    void OpenedBy(void (RandomInputRun::*Opener)(), const std::string& Title) {
        const std::set<unsigned long> before = Windows();
        ASSERT_NO_FATAL_FAILURE((this->*Opener)());
        ASSERT_NE(Opened(Title, before), 0u) << Title << " does not open";
    }
    void MainOnly() {}
    void Tools() { OpenedBy(&RandomInputRun::OpenTools, "(ToolsForm|Burn to DVD)"); }
    void DVDCreation() { OpenedBy(&RandomInputRun::OpenDVDCreation, "Burn to DVD"); }
    void Settings() { OpenedBy(&RandomInputRun::OpenSettings, "Settings"); }
    void CustomFormats() { OpenedBy(&RandomInputRun::OpenCustomFormats, "Output Formats"); }
    void ClipEditor() { OpenedBy(&RandomInputRun::OpenClipEditor, "Video Clip"); }
    void Options() { OpenedBy(&RandomInputRun::OpenOptions, "Options"); }
    void Update() { OpenedBy(&RandomInputRun::OpenUpdate, "Live Update"); }
    void Font() { OpenedBy(&RandomInputRun::OpenFontWindow, "Font"); }
    void FileDialog() { OpenedBy(&RandomInputRun::OpenFileDialog, "Open"); }
    void About() { OpenedBy(&RandomInputRun::OpenAbout, "About"); }
    void Question() { OpenedBy(&RandomInputRun::OpenQuestion, "Information"); }
    void EditorCrop() { ASSERT_NO_FATAL_FAILURE(OpenEditorWindow()); }
    void EditorEffect() {
        ASSERT_NO_FATAL_FAILURE(OpenEditorWindow());
        ASSERT_NO_FATAL_FAILURE(EditorPage(kEffectTab));
    }
    // Add Watermark ticked, and the path of a picture larger than the output typed into Picture.
    void EditorWatermark() {
        ASSERT_NO_FATAL_FAILURE(OpenEditorWindow());
        ASSERT_NO_FATAL_FAILURE(EditorPage(kWatermarkTab));
        const auto [sx, sy] = EditorPages();
        ASSERT_NO_FATAL_FAILURE(ClickAndWait(sx + 12 + 8, sy + 10 + 10, {sx + 124, sy + 37, 300, 26}));
        ASSERT_NO_FATAL_FAILURE(ClickAndWait(sx + 124 + 100, sy + 37 + 13, {sx + 124, sy + 37, 300, 26}));
        // Each key reloads the picture: the size boxes show its size once the last is read.
        const std::string empty = ScreenPixels(sx + 124, sy + 106, 180, 26);
        ASSERT_TRUE(RunTool({"xdotool", "type", "--delay", "40", BigPicture}));
        if (!WaitFor([&] { return ScreenPixels(sx + 124, sy + 106, 180, 26) != empty; })) {
            Shot("RandomInput_EditorWatermark_not_read.png");
            FAIL() << "the picture typed into Picture is not read";
        }
        SteadyPixels(sx, sy, 840, 160);
    }
    // Add Subtitle ticked, and the path of a file of long lines typed into its box.
    void EditorSubtitle() {
        ASSERT_NO_FATAL_FAILURE(OpenEditorWindow());
        ASSERT_NO_FATAL_FAILURE(EditorPage(kSubtitleTab));
        const auto [sx, sy] = EditorPages();
        ASSERT_NO_FATAL_FAILURE(ClickAndWait(sx + 12 + 8, sy + 10 + 10, {sx + 12, sy + 38, 412, 26}));
        ASSERT_NO_FATAL_FAILURE(ClickAndWait(sx + 12 + 200, sy + 38 + 13, {sx + 12, sy + 38, 412, 26}));
        ASSERT_TRUE(RunTool({"xdotool", "type", "--delay", "40", Subtitle}));
        ASSERT_TRUE(Watch->Answered(Main, kEventWaitSeconds));
        SteadyPixels(sx, sy, 840, 160);
    }
    static constexpr int kEffectTab = 77, kWatermarkTab = 139;

protected:
    // After each step: the program still runs (or ended as asked and starts again) and answers.
    void Watchdog(TRandomInput& In, uint64_t Seed) {
        int status = 0;
        if (waitpid(Pid, &status, WNOHANG) == Pid) return Ended(In, Seed, status);
        if (Watch->Answered(Main, AnswerSeconds)) return;
        // Gone meanwhile, or still closing: the same as an end seen at once.
        if (WaitFor([&] { return waitpid(Pid, &status, WNOHANG) == Pid; }, 5)) return Ended(In, Seed, status);
        const std::string stacks = InterfaceThreadStack(Pid);
        FAIL() << Report(In, Seed,
                         "the program did not answer its window system in " + std::to_string(AnswerSeconds) +
                             " s")
               << "its interface thread:\n"
               << stacks;
    }
    void Ended(TRandomInput& In, uint64_t Seed, int Status) {
        Pid = -1;
        if (WIFEXITED(Status) && WEXITSTATUS(Status) == 0) {
            In.Note("the program ended with status 0; started again");
            ++Restarts;
            ASSERT_NO_FATAL_FAILURE(StartProgram());
            if (GetParam().WithClips) {
                ASSERT_NO_FATAL_FAILURE(AddClips());
            }
            return;
        }
        FAIL() << Report(In, Seed,
                         WIFSIGNALED(Status)
                             ? "the program died by signal " + std::to_string(WTERMSIG(Status))
                             : "the program ended with status " + std::to_string(WEXITSTATUS(Status)));
    }
    // The round's end: a stop signal asks the program to close, as the desktop does at logout.
    // Whatever the input started must end with it in a bound: a conversion or reader thread
    // that never ends keeps the program from ending, where the watchdog's ping, answered by a
    // message loop that still turns, sees nothing.
    void CloseAtRoundEnd(TRandomInput& In, uint64_t Seed) {
        int status = 0;
        if (waitpid(Pid, &status, WNOHANG) != Pid) {
            In.Note("the round's end: a stop signal");
            ASSERT_EQ(kill(Pid, SIGTERM), 0);
            const int bound = 2 * AnswerSeconds;
            if (!WaitFor([&] { return waitpid(Pid, &status, WNOHANG) == Pid; }, bound)) {
                const std::string stacks = AllThreadStacks(Pid);
                FAIL() << Report(In, Seed,
                                 "the program did not end within " + std::to_string(bound) +
                                     " s of a stop signal")
                       << "its threads:\n"
                       << stacks;
            }
        }
        Pid = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Report(
            In, Seed,
            WIFSIGNALED(status)
                ? "at the round's end the program died by signal " + std::to_string(WTERMSIG(status))
                : "at the round's end the program ended with status " + std::to_string(WEXITSTATUS(status)));
    }
    std::string Report(const TRandomInput& In, uint64_t Seed, const std::string& What) const {
        std::ostringstream s;
        s << What << "\ncase " << GetParam().Name << ", seed " << Seed
          << (Manager ? ", under openbox" : ", no window manager") << "\nreplay: VC_RANDOM_SEED=" << Seed
          << (Manager ? " VC_E2E_WINDOW_MANAGER=1" : "") << " ctest -R 'RandomInputRun.*/" << GetParam().Name
          << "( |$)' --output-on-failure\nthe input:\n"
          << In.Written();
        return s.str();
    }

    // A round: a fresh program, the case's state, then the steps.
    void Round(uint64_t Seed, int Steps) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        std::printf("round: case %s, seed %llu\n", GetParam().Name, static_cast<unsigned long long>(Seed));
        std::fflush(stdout);
        ASSERT_NO_FATAL_FAILURE(FreshProgram());
        if (GetParam().WithClips) {
            ASSERT_NO_FATAL_FAILURE(AddClips());
        }
        ASSERT_NO_FATAL_FAILURE((this->*GetParam().Setup)());
        Shot(std::string("RandomInput_") + GetParam().Name + ".png"); // the state the input starts from
        TRandomInput in(*Watch, Seed, Manager.has_value());
        for (int i = 0; i < Steps; ++i) {
            ASSERT_TRUE(in.Step(Pid)) << "xdotool";
            ASSERT_NO_FATAL_FAILURE(Watchdog(in, Seed));
            std::this_thread::sleep_for(std::chrono::milliseconds(in.PauseMs())); // a user's pace
        }
        ASSERT_NO_FATAL_FAILURE(CloseAtRoundEnd(in, Seed));
        std::printf("round done: case %s, seed %llu, %d steps, %d restarts%s\n", GetParam().Name,
                    static_cast<unsigned long long>(Seed), Steps, Restarts, Manager ? ", openbox" : "");
        std::fflush(stdout);
    }

    std::optional<TWindowWatch> Watch;
    TTestFolder Stubs{"e2e-stubs"};
    std::string IniText;
    std::vector<std::string> Clips;
    std::string BigPicture, Subtitle;
    const fs::path Typed = "/tmp/vc-typed-" + std::to_string(getpid());
    int AnswerSeconds = static_cast<int>(EnvNumber("VC_RANDOM_ANSWER_SECONDS", 30));
    int Restarts = 0;
};

} // namespace

TEST_P(RandomInputRun, TheProgramKeepsAnsweringAndRunning) {
    // Clips of several sizes, the small one first (the row the windows open for).
    Clips = {PatternClip("e2e-320x240-6s.mp4", 6, "320x240"), PatternClip("e2e-640x360-3s.mp4", 3, "640x360"),
             PatternClip("e2e-1280x720-2s.mp4", 2, "1280x720")};
    for (const std::string& c : Clips)
        ASSERT_FALSE(c.empty());
    // Typed paths keep to lower case and digits: fewer keys for the typing tool to get wrong.
    fs::create_directories(Typed);
    BigPicture = (Typed / "mark-2000.png").string();
    ASSERT_TRUE(RunTool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                         "testsrc=size=2000x2000:duration=0.04", "-frames:v", "1", BigPicture}));
    Subtitle = LongSubtitle(Typed);

    const long steps = EnvNumber("VC_RANDOM_STEPS", GetParam().Steps);
    const long minutes = EnvNumber("VC_RANDOM_MINUTES", 0);
    // A seed given replays its round (and goes on with the next ones); a long run without one
    // draws its own, so that each run tries new input; the normal run keeps the case's seed.
    const bool given = std::getenv("VC_RANDOM_SEED") && *std::getenv("VC_RANDOM_SEED");
    const bool drawn = !given && minutes > 0;
    std::random_device device;
    auto draw = [&] { return (static_cast<uint64_t>(device()) << 20 ^ device()) & 0x7fffffffffffull; };
    uint64_t seed =
        drawn ? draw()
              : static_cast<uint64_t>(EnvNumber("VC_RANDOM_SEED", static_cast<long>(GetParam().Seed)));
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(minutes);
    do {
        ASSERT_NO_FATAL_FAILURE(Round(seed, static_cast<int>(steps)));
        seed = drawn ? draw() : seed + 1;
    } while (std::chrono::steady_clock::now() < until);
}

INSTANTIATE_TEST_SUITE_P(
    Window, RandomInputRun,
    ::testing::Values(TRandomCase{"MainEmpty", &RandomInputRun::MainOnly, 101, false},
                      // The preview's player let go under a stop it was waiting on (at step 99).
                      TRandomCase{"Main", &RandomInputRun::MainOnly, 201, true, 100},
                      TRandomCase{"Tools", &RandomInputRun::Tools, 301},
                      TRandomCase{"DVDCreation", &RandomInputRun::DVDCreation, 401},
                      TRandomCase{"Settings", &RandomInputRun::Settings, 501},
                      TRandomCase{"CustomFormats", &RandomInputRun::CustomFormats, 601},
                      TRandomCase{"EditorCrop", &RandomInputRun::EditorCrop, 701},
                      TRandomCase{"EditorEffect", &RandomInputRun::EditorEffect, 801},
                      // The watermark's Left and Top sliders set each other without end (at step 6).
                      TRandomCase{"EditorWatermark", &RandomInputRun::EditorWatermark, 903},
                      TRandomCase{"EditorSubtitle", &RandomInputRun::EditorSubtitle, 1001},
                      TRandomCase{"ClipEditor", &RandomInputRun::ClipEditor, 1101},
                      TRandomCase{"Options", &RandomInputRun::Options, 1201},
                      TRandomCase{"Update", &RandomInputRun::Update, 1301},
                      TRandomCase{"Font", &RandomInputRun::Font, 1401},
                      TRandomCase{"FileDialog", &RandomInputRun::FileDialog, 1501},
                      TRandomCase{"About", &RandomInputRun::About, 1601},
                      TRandomCase{"Question", &RandomInputRun::Question, 1701}),
    [](const auto& Info) { return std::string(Info.param.Name); });
