// The program itself: without a display it says so and fails; on a display (Xvfb in CI) its
// window shows, a screenshot of the screen holds the form's pixels, and Alt+F4 ends it cleanly.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/PrivateDisplay.h"
#include "tests/common/ProgramFolder.h"
#include "tests/common/ScreenRead.h"
#include "tests/common/ToolRun.h"
#include "tests/platform/rtl/TestFiles.h"

extern char** environ;

namespace {
struct TChild {
    pid_t Pid = -1;
    int Out = -1; // read end of the child's standard output and error
};

TChild Spawn(const std::vector<std::string>& Args, const std::vector<std::string>& Env) {
    std::vector<char*> argv, envp;
    for (const auto& a : Args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : Env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    CloseInheritedFiles(&fa);
    TChild c;
    if (posix_spawnp(&c.Pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) c.Pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    c.Out = fds[0];
    return c;
}

std::string ReadAll(int Fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(Fd, buf, sizeof buf)) > 0)
        s.append(buf, static_cast<size_t>(n));
    close(Fd);
    return s;
}

std::vector<std::string> CurrentEnv(bool WithDisplay) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (!WithDisplay && v.rfind("DISPLAY=", 0) == 0) continue;
        env.push_back(v);
    }
    return env;
}

// Waits for a child to end, woken by the kernel's notice of its exit (a pidfd); the bound is
// against a hang only, generous for a loaded machine.
bool WaitExit(pid_t Pid, int Seconds, int& Status) {
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, Pid, 0));
    if (fd < 0) return false;
    pollfd p{fd, POLLIN, 0};
    int ready;
    do
        ready = poll(&p, 1, Seconds * 1000);
    while (ready < 0 && errno == EINTR);
    close(fd);
    return ready > 0 && waitpid(Pid, &Status, 0) == Pid;
}

// Polls a condition on the display (another process's windows and pixels send the test no
// event) until it holds; false after the bound, which is against a hang only.
bool Eventually(const std::function<bool()>& Done, int Seconds = 60) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
    for (;;) {
        if (Done()) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The form is at least 640 x 480 and centred; its window's id among the root's children and its
// place, "" when it does not appear.
std::string WaitForFormWindow(int& X, int& Y) {
    std::string found;
    Eventually([&] {
        std::istringstream tree(ToolOutput({"xwininfo", "-root", "-children"}));
        std::string line;
        while (std::getline(tree, line)) {
            // The main window by its caption. The application's own window carries the same
            // title but is never mapped.
            if (line.find("\"Video Converter\":") == std::string::npos) continue;
            std::string id;
            std::istringstream ls(line);
            ls >> id;
            // Place and size from the same answer that says it is mapped: the window is made
            // before it is moved to the centre, so an earlier listing may show it elsewhere.
            const std::string info = ToolOutput({"xwininfo", "-id", id});
            if (info.find("IsViewable") == std::string::npos) continue;
            auto field = [&](const char* Name) {
                size_t p = info.find(Name);
                return p == std::string::npos ? -1 : std::atoi(info.c_str() + p + std::strlen(Name));
            };
            X = field("Absolute upper-left X:");
            Y = field("Absolute upper-left Y:");
            if (X < 0 || Y < 0 || field("Width:") < 640 || field("Height:") < 480) continue;
            found = id;
            return true;
        }
        return false;
    });
    return found;
}

struct TRun {
    bool Ended = false; // ended by itself, not by a signal
    int Code = -1;
    std::string Said; // its standard output and error
};

// Runs a program with the language-file switch (it needs no display) until it ends.
TRun WriteLanguageFile(const std::string& Exe, const std::string& Out) {
    TRun r;
    TChild c = Spawn({Exe, "-MakeLangRes:" + Out}, CurrentEnv(false));
    if (c.Pid <= 0) return r;
    r.Said = ReadAll(c.Out);
    int status = 0;
    r.Ended = WaitExit(c.Pid, 60, status) && WIFEXITED(status);
    if (r.Ended) r.Code = WEXITSTATUS(status);
    return r;
}

// The program runs from a folder of this test's own, so its settings stay out of the build's.
const std::string& ProgramDir() {
    static const struct TFolder {
        std::string Path = std::string(VC_PROGRAM_DIR) + "/../test-programs/vcl-" + std::to_string(getpid());
        TFolder() {
            std::filesystem::remove_all(Path);
            MakeProgramFolder(Path);
        }
        ~TFolder() {
            std::error_code ec;
            std::filesystem::remove_all(Path, ec);
        }
    } folder;
    return folder.Path;
}
const std::string Program = ProgramDir() + "/videoconverter";
} // namespace

// The message names the display tried, or says none was named.
TEST(VclProgram, WithoutDisplaySaysSoAndFails) {
    struct TCase {
        const char* Display;
        const char* Says;
    } cases[] = {{nullptr, "DISPLAY is not set"}, {":987", "DISPLAY is \":987\""}};
    for (const TCase& c : cases) {
        std::vector<std::string> env = CurrentEnv(false);
        if (c.Display) env.push_back(std::string("DISPLAY=") + c.Display);
        TChild child = Spawn({Program}, env);
        ASSERT_GT(child.Pid, 0);
        std::string out = ReadAll(child.Out);
        int status = 0;
        ASSERT_TRUE(WaitExit(child.Pid, 60, status));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 0);
        EXPECT_NE(out.find("no display could be opened"), std::string::npos) << out;
        EXPECT_NE(out.find(c.Says), std::string::npos) << out;
    }
}

// A start whose state folder is a link to a folder of the user's (or whose program folder is):
// the start's clean-up of what killed runs left removes none of the user's files there, however
// much their names look like its own notes.
TEST(VclProgram, AStartLeavesTheUsersFilesBehindALinkedStateFolder) {
    for (const bool parentLinked : {false, true}) {
        TTestFolder dir("linked-state");
        const std::string home = dir / "home", mine = dir / "Documents";
        const std::string files = parentLinked ? mine + "/temp-files" : mine;
        std::filesystem::create_directories(files + "/2025-02-03");
        std::filesystem::create_directories(home + "/.local/state");
        if (parentLinked) {
            std::filesystem::create_directory_symlink(mine, home + "/.local/state/videoconverter");
        } else {
            std::filesystem::create_directories(home + "/.local/state/videoconverter");
            std::filesystem::create_directory_symlink(mine, home + "/.local/state/videoconverter/temp-files");
        }
        for (const char* name :
             {"2024-01-15", "2024.lock", "123.lock", "4242-pending-1", "4242.lock", "77-commit-0",
              "77-folder-1", "77.lock", "left-1-2-3.file", "2025-02-03/notes.txt"})
            WriteWholeFile(files + "/" + name, std::string("the user's ") + name);
        const std::string before = TreeSums(mine);
        std::vector<std::string> env;
        for (const std::string& e : CurrentEnv(false))
            if (e.rfind("HOME=", 0) != 0 && e.rfind("XDG_STATE_HOME=", 0) != 0) env.push_back(e);
        env.push_back("HOME=" + home);
        TChild child = Spawn({Program}, env);
        ASSERT_GT(child.Pid, 0);
        const std::string out = ReadAll(child.Out);
        int status = 0;
        ASSERT_TRUE(WaitExit(child.Pid, 60, status));
        EXPECT_TRUE(WIFEXITED(status)) << out; // it started, cleaned up and found no display
        EXPECT_EQ(TreeSums(mine), before)
            << (parentLinked ? "the program's folder" : "the state folder") << " linked; before:\n"
            << before << out;
    }
}

// A stop signal closes the window and the program ends through its stop sequence (exit code 0,
// not killed by the signal).
TEST(VclProgram, StopSignalsCloseTheProgramCleanly) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
    TPrivateDisplay display; // the window waited for is this program's, not another test's
    ASSERT_TRUE(display.Ok()) << "a private Xvfb could not be started";
    for (int sig : {SIGTERM, SIGINT}) {
        TChild c = Spawn({Program}, CurrentEnv(true));
        ASSERT_GT(c.Pid, 0);
        int x = 0, y = 0;
        bool shown = !WaitForFormWindow(x, y).empty();
        kill(c.Pid, sig);
        int status = 0;
        bool ended = WaitExit(c.Pid, 60, status);
        if (!ended) {
            kill(c.Pid, SIGKILL);
            waitpid(c.Pid, &status, 0);
        }
        std::string out = ReadAll(c.Out);
        ASSERT_TRUE(shown) << "the program's window did not appear";
        ASSERT_TRUE(ended) << sig;
        ASSERT_TRUE(WIFEXITED(status)) << sig << " " << out;
        EXPECT_EQ(WEXITSTATUS(status), 0) << sig << " " << out;
    }
}

TEST(VclProgram, ShowsItsFormOnTheDisplayAndClosesCleanly) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
    TPrivateDisplay display; // the screen is read back: no other test's window may cover it
    ASSERT_TRUE(display.Ok()) << "a private Xvfb could not be started";
    TChild c = Spawn({Program}, CurrentEnv(true));
    ASSERT_GT(c.Pid, 0);
    int x = 0, y = 0;
    std::string id = WaitForFormWindow(x, y);
    ASSERT_FALSE(id.empty()) << "the program's window did not appear";
    // The first paint may reach the display a little after the window maps: take the
    // screen until the form's pixels are there (bounded against a hang).
    std::string geometry = ToolOutput({"xwininfo", "-root"});
    int sw = 0;
    if (size_t p = geometry.find("Width: "); p != std::string::npos) sw = std::atoi(geometry.c_str() + p + 7);
    ASSERT_GT(sw, 0);
    int differing = 0, total = 0;
    Eventually([&] {
        const std::string px = ScreenPixels(0, 0, sw, y + 480, TSampleDepth::Eight);
        if (px.size() < static_cast<size_t>(sw) * 3 * static_cast<size_t>(y + 480)) return false;
        auto at = [&](int X, int Y) {
            size_t o = (static_cast<size_t>(Y) * static_cast<size_t>(sw) + static_cast<size_t>(X)) * 3;
            return (static_cast<uint32_t>(static_cast<uint8_t>(px[o])) << 16) |
                   (static_cast<uint32_t>(static_cast<uint8_t>(px[o + 1])) << 8) |
                   static_cast<uint8_t>(px[o + 2]);
        };
        uint32_t background = at(0, 0);
        differing = 0;
        total = 0;
        for (int yy = y; yy < y + 480; yy += 4)
            for (int xx = x; xx < x + 640; xx += 4) {
                ++total;
                differing += at(xx, yy) != background;
            }
        return differing > total * 9 / 10;
    });
    SaveScreen(std::string(VC_PROGRAM_DIR) + "/../videoconverter-screen.png");
    EXPECT_GT(differing, total * 9 / 10) << "the form's pixels are on the screen";
    ToolOutput({"xdotool", "windowfocus", "--sync", id, "key", "alt+F4"});
    int status = 0;
    bool ended = WaitExit(c.Pid, 60, status);
    if (!ended) {
        kill(c.Pid, SIGKILL);
        waitpid(c.Pid, &status, 0);
    }
    ReadAll(c.Out);
    ASSERT_TRUE(ended) << "closing the window ends the program";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The start sequence before any window: the configuration is marked, the log names the
// product and version, the languages load, and the language-file switch writes and ends.
TEST(VclProgram, StartWritesConfigurationLogAndLanguageFile) {
    std::string out = ::testing::TempDir() + "/vc_program_lang-" + std::to_string(getpid()) + ".dat";
    std::remove(out.c_str());
    const TRun run = WriteLanguageFile(Program, out);
    const std::string& said = run.Said;
    ASSERT_TRUE(run.Ended) << said;
    EXPECT_EQ(run.Code, 0) << said;
    EXPECT_NE(said.find("Make language resource file successfully complete."), std::string::npos) << said;

    std::ifstream lang(out);
    std::string text((std::istreambuf_iterator<char>(lang)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<LanguageResource"), std::string::npos) << text;

    std::ifstream ini(ProgramDir() + "/videoconverter.ini");
    std::string settings((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(settings.find("MC=MC"), std::string::npos) << settings;

    // Other copies of the program may hold Log.txt meanwhile: any log file of the folder counts.
    bool logged = false;
    for (const char* name : {"Log.txt", "Log(1).txt", "Log(2).txt", "Log(3).txt"}) {
        std::ifstream log(ProgramDir() + "/Log/" + name);
        std::string lines((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        if (lines.find("==Video Converter(Version: ") != std::string::npos) logged = true;
    }
    EXPECT_TRUE(logged);
    std::remove(out.c_str());
}

// The forms-file switch on a display ends in the information box, drawn in the program's skin
// with its information icon (the blue disc of the Default skin) before any skin step has run;
// Enter closes it and the program ends with the file written.
TEST(VclProgram, TheFormsFileSwitchAnswersInAnInformationBoxWithItsIcon) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
    TPrivateDisplay display;
    ASSERT_TRUE(display.Ok()) << "a private Xvfb could not be started";
    const std::string out = ::testing::TempDir() + "/vc_forms-" + std::to_string(getpid()) + ".xml";
    std::remove(out.c_str());
    TChild c = Spawn({Program, "/MakeFormRes:" + out}, CurrentEnv(true));
    ASSERT_GT(c.Pid, 0);
    std::string id;
    int x = 0, y = 0, w = 0, h = 0;
    Eventually([&] {
        std::istringstream ids(ToolOutput({"xdotool", "search", "--onlyvisible", "--name", "^Information$"}));
        if (!(ids >> id)) return false;
        const std::string info = ToolOutput({"xwininfo", "-id", id});
        auto field = [&](const char* Name) {
            size_t p = info.find(Name);
            return p == std::string::npos ? -1 : std::atoi(info.c_str() + p + std::strlen(Name));
        };
        x = field("Absolute upper-left X:");
        y = field("Absolute upper-left Y:");
        w = field("Width:");
        h = field("Height:");
        return info.find("IsViewable") != std::string::npos && w > 60 && h > 60;
    });
    ASSERT_FALSE(id.empty()) << "the information box did not appear";
    // Pixels of the icon's blue in the left part of the box, where the icon stands.
    int blue = 0;
    const int sw = 1280;
    Eventually([&] {
        const std::string px = ScreenPixels(0, 0, sw, y + h, TSampleDepth::Eight);
        if (px.size() < static_cast<size_t>(sw) * 3 * static_cast<size_t>(y + h)) return false;
        blue = 0;
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + std::min(w, 100); ++xx) {
                const size_t o = (static_cast<size_t>(yy) * sw + static_cast<size_t>(xx)) * 3;
                const int r = static_cast<uint8_t>(px[o]), g = static_cast<uint8_t>(px[o + 1]),
                          b = static_cast<uint8_t>(px[o + 2]);
                blue += b > 0xC0 && r < 0x70 && g > 0x50 && g < 0x90;
            }
        return blue > 300;
    });
    const std::string screens = std::string(VC_PROGRAM_DIR) + "/../screens";
    std::filesystem::create_directories(screens);
    SaveScreen(screens + "/FormsFileInformationBox.png");
    EXPECT_GT(blue, 300) << "the information icon is drawn";
    ToolOutput({"xdotool", "windowfocus", "--sync", id, "key", "Return"});
    int status = 0;
    const bool ended = WaitExit(c.Pid, 60, status);
    if (!ended) {
        kill(c.Pid, SIGKILL);
        waitpid(c.Pid, &status, 0);
    }
    const std::string said = ReadAll(c.Out);
    ASSERT_TRUE(ended) << "Enter closes the box and the program ends";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    std::ifstream forms(out);
    std::string text((std::istreambuf_iterator<char>(forms)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<LanguageResource"), std::string::npos);
    std::remove(out.c_str());
}

// The program folder copied elsewhere runs from there: every library the program and its
// libraries link resolves inside the copy, and the copied program starts and ends.
TEST(VclProgram, RunsFromACopyOfItsFolder) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(::testing::TempDir()) / ("vc-moved-" + std::to_string(getpid()));
    const fs::path copy = root / "program";
    fs::remove_all(root);
    fs::create_directories(root);
    fs::copy(VC_PROGRAM_DIR, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::remove_all(copy / "Log");
    const std::string built = fs::canonical(VC_PROGRAM_DIR).string() + "/";

    int checked = 0;
    for (const auto& e : fs::directory_iterator(copy)) {
        if (!e.is_regular_file() || e.is_symlink()) continue;
        std::ifstream f(e.path(), std::ios::binary);
        char magic[4] = {};
        if (!f.read(magic, 4) || std::memcmp(magic,
                                             "\x7f"
                                             "ELF",
                                             4) != 0)
            continue;
        ++checked;
        const std::string deps = ToolOutput({"ldd", e.path().string()});
        EXPECT_EQ(deps.find("not found"), std::string::npos) << e.path() << "\n" << deps;
        EXPECT_EQ(deps.find(built), std::string::npos) << e.path() << " reaches into the build\n" << deps;
    }
    EXPECT_GE(checked, 10) << "the program and its libraries";

    const std::string out = (root / "lang.dat").string();
    const TRun run = WriteLanguageFile((copy / "videoconverter").string(), out);
    ASSERT_TRUE(run.Ended) << run.Said;
    EXPECT_EQ(run.Code, 0) << run.Said;
    EXPECT_TRUE(fs::exists(out)) << run.Said;
    fs::remove_all(root);
}
