// The program started for real on what a careless user or a full disk leaves behind: each
// case says what it found in the log and loses nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/common/PrivateDisplay.h"
#include "tests/common/ProgramFolder.h"
#include "tests/common/ToolRun.h"

namespace fs = std::filesystem;

namespace {

// A window's id by its exact title, waited for about ten seconds (a bound against a hang).
std::string WaitForWindow(const std::string& Title) {
    for (int i = 0; i < 200; ++i) {
        std::string id = ToolOutput({"xdotool", "search", "--onlyvisible", "--name", "^" + Title + "$"});
        if (!id.empty()) return id.substr(0, id.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
}

size_t Count(const std::string& Text, const std::string& Part) {
    size_t n = 0;
    for (size_t p = Text.find(Part); p != std::string::npos; p = Text.find(Part, p + 1))
        ++n;
    return n;
}

std::string ReadFile(const fs::path& File) {
    std::ifstream in(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& File, const std::string& Text) {
    std::ofstream(File, std::ios::binary | std::ios::trunc) << Text;
}

// A program folder of the test's own; removed at the end.
class ProgramFaults : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    void TearDown() override { Remove(); }
    // A new program folder in place of the last one.
    void Fresh() {
        static int n = 0;
        Remove();
        Dir = fs::weakly_canonical(fs::path(VC_PROGRAM_DIR) / ".." / "test-programs") /
              ("start-faults-" + std::to_string(getpid()) + "-" + std::to_string(++n));
        fs::remove_all(Dir);
        MakeProgramFolder(Dir);
    }
    void Remove() {
        if (Dir.empty()) return;
        std::error_code ec;
        fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(Dir, ec);
    }
    // Runs the start up to the languages and the language-file switch, which then ends it.
    std::string Start() {
        const std::string out = (Dir / "lang-out.dat").string();
        return StartOffDisplay({(Dir / "videoconverter").string(), "-MakeLangRes:" + out});
    }
    // On a display the switch answers in a box that waits for a click: run without one.
    static std::string StartOffDisplay(const std::vector<std::string>& Args) {
        const char* d = std::getenv("DISPLAY");
        const std::string display = d ? d : "";
        unsetenv("DISPLAY");
        std::string said = ToolOutput(Args);
        if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
        return said;
    }
    std::string Log() { return ReadFile(Dir / "Log" / "Log.txt"); }
    fs::path Dir;
};

} // namespace

TEST_F(ProgramFaults, ADamagedConfigurationIsKeptAndTheShippedOneTakesItsPlace) {
    struct {
        const char* Name;
        std::string Text;
    } cases[] = {
        {"empty", ""},
        {"damaged", std::string("\0\x01\xff[Sys", 7) + "\n[Output]\nOutputPath=/home/me/My Videos\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Fresh();
        const fs::path ini = Dir / "videoconverter.ini";
        WriteFile(ini, c.Text);
        EXPECT_NE(Start(), "");
        const std::string log = Log();
        EXPECT_NE(log.find("==Video Converter(Version: "), std::string::npos) << log;
        EXPECT_NE(log.find("Configuration: \"" + ini.string() + "\" is " + c.Name + "; kept as \""),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("starts from the shipped configuration"), std::string::npos) << log;
        // The damaged file is beside the new one, byte for byte.
        std::vector<fs::path> kept;
        for (const auto& e : fs::directory_iterator(Dir))
            if (e.path().filename().string().rfind("videoconverter.ini.damaged-", 0) == 0)
                kept.push_back(e.path());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(ReadFile(kept[0]), c.Text);
        EXPECT_NE(ReadFile(ini).find("FullName=Video Converter"), std::string::npos);
    }
}

TEST_F(ProgramFaults, AMissingCatalogueIsReportedOnceInABoxAndTheLog) {
    TPrivateDisplay display;
    ASSERT_TRUE(display.Ok()) << "a private Xvfb could not be started";
    fs::remove(Dir / "format.dat");
    fs::remove(Dir / "profile.dat");
    pid_t pid = SpawnTool({(Dir / "videoconverter").string()});
    ASSERT_GT(pid, 0);
    const std::string box = WaitForWindow("Information");
    EXPECT_FALSE(box.empty()) << "no message box";
    Shot("start-catalogue-missing.png");
    const std::string line =
        "Profiles: \"" + (Dir / "profile.dat").string() + "\" is missing; no format can be chosen";
    EXPECT_EQ(Count(Log(), line), 1u) << Log();
    // The box closes with its key and the main window follows.
    if (!box.empty()) ToolOutput({"xdotool", "key", "--window", box, "Return"});
    EXPECT_FALSE(WaitForWindow("Video Converter").empty());
    EXPECT_EQ(Count(Log(), line), 1u) << "reported once";
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

TEST_F(ProgramFaults, ATruncatedLanguageFileIsCalledDamagedWithItsPlace) {
    TPrivateDisplay display;
    ASSERT_TRUE(display.Ok()) << "a private Xvfb could not be started";
    const std::string whole = ReadFile(Dir / "Languages" / "ENU.dat");
    ASSERT_GT(whole.size(), 1000u);
    fs::remove_all(Dir / "Languages");
    fs::create_directory(Dir / "Languages");
    const fs::path cut = Dir / "Languages" / "ENU.dat";
    WriteFile(cut, whole.substr(0, whole.size() / 2));
    pid_t pid = SpawnTool({(Dir / "videoconverter").string()});
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(WaitForWindow("Video Converter").empty());
    const std::string log = Log();
    EXPECT_NE(log.find("Languages: the language file \"" + cut.string() + "\" is damaged: "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("is damaged; the built-in texts are shown"), std::string::npos) << log;
    EXPECT_EQ(log.find("no language file"), std::string::npos) << log;
    EXPECT_EQ(ReadFile(cut), whole.substr(0, whole.size() / 2)) << "the file is left as it was";
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

TEST_F(ProgramFaults, AReadOnlyProgramFolderKeepsSettingsAndLogInTheUsersFolders) {
    // As root every folder can be written: the program then runs as nobody.
    const bool root = geteuid() == 0;
    const fs::path home = Dir.string() + "-home";
    fs::remove_all(home);
    fs::create_directories(home);
    if (root) {
        ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
    }
    const std::string before = ReadFile(Dir / "videoconverter.ini");
    fs::permissions(Dir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const char* vars[] = {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"};
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* v : vars)
        saved.push_back({v, std::getenv(v) ? std::getenv(v) : ""});
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_STATE_HOME");
    std::vector<std::string> run = {(Dir / "videoconverter").string(),
                                    "-MakeLangRes:" + (home / "lang.dat").string()};
    if (root) run.insert(run.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    const std::string said = StartOffDisplay(run);
    for (const auto& [name, value] : saved)
        value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
    EXPECT_NE(said, "");

    const fs::path ini = home / ".config" / "videoconverter" / "videoconverter.ini";
    const std::string settings = ReadFile(ini);
    EXPECT_NE(settings.find("FullName=Video Converter"), std::string::npos)
        << "the shipped values came along";
    EXPECT_NE(settings.find("MC=MC"), std::string::npos) << "the start's own write landed";
    const std::string log = ReadFile(home / ".local" / "state" / "videoconverter" / "Log" / "Log.txt");
    EXPECT_NE(log.find("==Video Converter(Version: "), std::string::npos) << log;
    EXPECT_EQ(Count(log, "cannot be written; the settings are kept in \"" + ini.string() + "\""), 1u) << log;
    // The program folder is as it was.
    EXPECT_FALSE(fs::exists(Dir / "Log"));
    EXPECT_EQ(ReadFile(Dir / "videoconverter.ini"), before);
    fs::remove_all(home);
}
