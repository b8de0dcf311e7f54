// The program started for real on what a careless user or a full disk leaves behind: each
// case says what it found in the log and loses nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/common/ProgramFolder.h"
#include "tests/common/ToolRun.h"

namespace fs = std::filesystem;

namespace {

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
        return ToolOutput({(Dir / "videoconverter").string(), "-MakeLangRes:" + out});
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
