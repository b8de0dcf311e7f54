// The real program on the display: started from a private copy of its folder with a home of its
// own, two generated clips dropped on the main window by XDND become two rows with their lengths,
// the properties window of the selected row opens and closes, and the program stops on request.
// The rows are read back from the program's log (one line per added task) and seen on the
// screenshot MainForm_rows.png; the configuration and the log are checked as the program writes
// them. Skipped without DISPLAY.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <optional>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/common/EventWait.h"
#include "tests/common/PrivateDisplay.h"
#include "tests/common/ProgramFolder.h"
#include "tests/common/ToolRun.h"
#include "tests/common/XdndSource.h"
#include "tests/platform/rtl/TestFiles.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& File) {
    std::ifstream in(File, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Polls until the condition holds or the time passes.
template <class F> bool WaitFor(F Done, int Seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

int CountOf(const std::string& Text, const std::string& Part) {
    int n = 0;
    for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1))
        ++n;
    return n;
}

// Drops the files at a root point; a drop refused while the splash still covers the point is
// offered again (a refused drop adds nothing).
bool DropWhenAccepted(TXdndSource& Src, int X, int Y, const std::vector<std::string>& Files) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kEventWaitSeconds);
    for (;;) {
        if (Src.DropFiles(X, Y, Files)) return true;
        if (Src.Accepted || std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

class MainWindowDropTest : public ::testing::Test {
protected:
    std::optional<TPrivateDisplay> Display;
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
        Display.emplace(); // clicks, drops and screenshots meet no window of another test
        ASSERT_TRUE(Display->Ok()) << "a private Xvfb could not be started";
        MakeProgramFolder(Prog);
        // No update check reaches out from a test.
        std::string ini = ReadText(Prog / "videoconverter.ini");
        if (size_t at = ini.find("UpdateFlag=1"); at != std::string::npos)
            ini.replace(at, 12, "UpdateFlag=0");
        std::ofstream(Prog / "videoconverter.ini", std::ios::binary) << ini;
        fs::create_directories(Home / "run");
        fs::permissions(Home / "run", fs::perms::owner_all);
    }
    void TearDown() override {
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
    }
    bool MakeClip(const fs::path& File, int Seconds) {
        std::string d = std::to_string(Seconds);
        return RunTool({"ffmpeg",
                        "-nostdin",
                        "-loglevel",
                        "error",
                        "-y",
                        "-f",
                        "lavfi",
                        "-i",
                        "testsrc=size=320x240:rate=25:duration=" + d,
                        "-f",
                        "lavfi",
                        "-i",
                        "sine=duration=" + d,
                        "-c:v",
                        "libx264",
                        "-preset",
                        "ultrafast",
                        "-pix_fmt",
                        "yuv420p",
                        "-c:a",
                        "aac",
                        "-shortest",
                        File.string()});
    }
    void Start() {
        std::vector<std::string> env = {"HOME=" + Home.string(),
                                        "XDG_CONFIG_HOME=" + (Home / ".config").string(),
                                        "XDG_DATA_HOME=" + (Home / ".local/share").string(),
                                        "XDG_RUNTIME_DIR=" + (Home / "run").string(),
                                        "DISPLAY=" + std::string(std::getenv("DISPLAY")),
                                        "LANG=C.UTF-8"};
        // A sanitized build's program reports as the test run asks, not with the defaults.
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = (Prog / "videoconverter").string();
        char* argv[] = {program.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        std::string out = Dir / "output.txt";
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        CloseInheritedFiles(&actions);
        ASSERT_EQ(posix_spawn(&Pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    // Ends the program as the desktop does on log-out; true when it exited with 0.
    bool Stop() {
        kill(Pid, SIGTERM);
        int status = 0;
        bool ended = WaitFor([&] { return waitpid(Pid, &status, WNOHANG) == Pid; }, kEventWaitSeconds);
        if (ended) Pid = 0;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    TTestFolder Dir{"vc-mainwin"};
    fs::path Prog = fs::path(Dir.Path()) / "prog";
    fs::path Home = fs::path(Dir.Path()) / "home";
    pid_t Pid = 0;
};

TEST_F(MainWindowDropTest, TwoDroppedClipsBecomeTwoRowsWithTheirLengths) {
    const fs::path one = fs::path(Dir.Path()) / "clip one 'quoted'.mp4";
    const fs::path two = fs::path(Dir.Path()) / "клип два.mp4";
    ASSERT_TRUE(MakeClip(one, 3));
    ASSERT_TRUE(MakeClip(two, 5));
    Start();
    TXdndSource src;
    ASSERT_TRUE(src.Ok());
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(WaitFor([&] { return src.FindWindow("Video Converter", x, y, w, h); }, kEventWaitSeconds))
        << ReadText(fs::path(Dir.Path()) / "output.txt");
    // The splash has gone and the window is drawn.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(src.FindWindow("Video Converter", x, y, w, h));
    // Anywhere on the window: the first clip on the list's place, the second on the preview.
    ASSERT_TRUE(DropWhenAccepted(src, x + w / 3, y + h / 2, {one.string()}));
    ASSERT_TRUE(WaitFor([&] { return CountOf(ReadText(Prog / "Log" / "Log.txt"), "Task added: ") >= 1; },
                        kEventWaitSeconds));
    ASSERT_TRUE(DropWhenAccepted(src, x + w * 3 / 4, y + h / 2, {two.string()}));

    const fs::path log = Prog / "Log" / "Log.txt";
    ASSERT_TRUE(WaitFor([&] { return CountOf(ReadText(log), "Task added: ") >= 2; }, kEventWaitSeconds))
        << ReadText(log);
    std::string text = ReadText(log);
    EXPECT_EQ(CountOf(text, "Task added: "), 2);
    EXPECT_NE(text.find("Task added: clip one 'quoted'.mp4 (00:00:03)"), std::string::npos) << text;
    EXPECT_NE(text.find("Task added: клип два.mp4 (00:00:05)"), std::string::npos) << text;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(Shot("MainForm_rows.png"));

    // The properties window of the first row, from the list's menu.
    // The window's client area starts below its 32-pixel caption; the list stands at (12, 76) in
    // it, its first row below the 28-pixel header.
    const std::string rowX = std::to_string(x + 1 + 12 + 100), rowY = std::to_string(y + 32 + 76 + 28 + 9);
    int px, py, pw, ph;
    // A busy machine may be slow to show the menu: the steps are tried again, a stray menu closed.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        RunTool({"xdotool", "mousemove", rowX, rowY, "click", "1"});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        RunTool({"xdotool", "mousedown", "3"});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        RunTool({"xdotool", "mouseup", "3"});
        std::this_thread::sleep_for(std::chrono::milliseconds(800 * (attempt + 1)));
        if (attempt == 0) {
            EXPECT_TRUE(Shot("MainForm_popup.png"));
        }
        RunTool({"xdotool", "key", "Up"});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        RunTool({"xdotool", "key", "Return"});
        opened = WaitFor([&] { return src.FindWindow("Properties", px, py, pw, ph); }, 8);
        if (!opened) RunTool({"xdotool", "key", "Escape"});
    }
    ASSERT_TRUE(opened);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(Shot("MainForm_properties.png"));
    RunTool({"xdotool", "key", "--clearmodifiers", "Escape"});
    EXPECT_TRUE(WaitFor([&] { return !src.FindWindow("Properties", px, py, pw, ph); }, kEventWaitSeconds));

    ASSERT_TRUE(Stop()) << ReadText(fs::path(Dir.Path()) / "output.txt");
    // What the program wrote: "MC" at every start, the log's first line naming it.
    std::string ini = ReadText(Prog / "videoconverter.ini");
    EXPECT_NE(ini.find("MC=MC"), std::string::npos) << ini;
    text = ReadText(log);
    std::string first = text.substr(0, text.find('\n'));
    EXPECT_EQ(first.rfind("==Video Converter(Version: ", 0), 0u) << first;
    EXPECT_NE(first.find(")==="), std::string::npos) << first;
}

} // namespace
