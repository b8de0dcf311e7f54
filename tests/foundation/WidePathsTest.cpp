#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "foundation/WideFileUtils.h"

namespace fs = std::filesystem;

TEST(WidePathsTest, PathFunctionsTable) {
    enum TFn { Dir, Path, Name, Ext, Drive, Incl, Excl };
    struct TCase {
        TFn Fn;
        const char* In;
        const char* Out;
    };
    const TCase cases[] = {
        {Dir, "/Movies/a.avi", "/Movies"},
        {Dir, "/a.avi", "/"}, // the separator after the root stays
        {Path, "/a.avi", "/"},
        {Path, "/Movies/a.avi", "/Movies/"},
        {Dir, "Movies\\a.avi", "Movies"}, // "\" read as a separator
        {Dir, "a.avi", ""},
        {Dir, "//srv", "//"},
        {Ext, "/ver.2/file", ""}, // the only dot is in a folder
        {Ext, "a.tar.gz", ".gz"},
        {Ext, "name.", "."},
        {Ext, "", ""},
        {Name, "dir/sub/name.txt", "name.txt"},
        {Name, "dir\\sub\\name.txt", "name.txt"},
        {Name, "dir/", ""},
        {Drive, "\\\\srv\\share\\dir\\f", "\\\\srv\\share"},
        {Drive, "//srv/share/dir/f", "//srv/share"},
        {Drive, "//srv/share", "//srv/share"},
        {Drive, "relative/f", ""},
        {Drive, "/", "/"},
        {Drive, "/proc/self/status", "/proc"}, // drives are mount points
        {Incl, "/tmp", "/tmp/"},
        {Incl, "/tmp/", "/tmp/"},
        {Incl, "", "/"},
        {Excl, "/tmp/", "/tmp"},
        {Excl, "/tmp", "/tmp"},
        {Excl, "/", "/"}, // the root stays the root
    };
    for (const TCase& c : cases) {
        std::string r;
        switch (c.Fn) {
        case Dir:
            r = WideExtractFileDir(c.In);
            break;
        case Path:
            r = WideExtractFilePath(c.In);
            break;
        case Name:
            r = WideExtractFileName(c.In);
            break;
        case Ext:
            r = WideExtractFileExt(c.In);
            break;
        case Drive:
            r = WideExtractFileDrive(c.In);
            break;
        case Incl:
            r = WideIncludeTrailingBackslash(c.In);
            break;
        case Excl:
            r = WideExcludeTrailingBackslash(c.In);
            break;
        }
        EXPECT_EQ(r, c.Out) << "function " << c.Fn << " of \"" << c.In << "\"";
    }
}

TEST(WidePathsTest, ChangeFileExtAndDelimiters) {
    EXPECT_EQ(WideChangeFileExt("Log.txt", ""), "Log");
    EXPECT_EQ(WideChangeFileExt("Log", ".ini"), "Log.ini");
    EXPECT_EQ(WideChangeFileExt("/ver.2/file", ".ini"), "/ver.2/file.ini");
    EXPECT_EQ(WideChangeFileExt("/a/videoconverter", ".ini"), "/a/videoconverter.ini");
    EXPECT_EQ(WideLastDelimiter("/.", "a/b.c"), 4);
    EXPECT_EQ(WideLastDelimiter(":", "abc"), 0);
    EXPECT_TRUE(WideIsPathDelimiter("a/b", 2));
    EXPECT_TRUE(WideIsPathDelimiter("a\\b", 2));
    EXPECT_FALSE(WideIsPathDelimiter("a/b", 1));
    EXPECT_FALSE(WideIsPathDelimiter("a/b", 4));
    EXPECT_EQ(WideNormalizePath("Skin\\Default\\a.png"), "Skin/Default/a.png");
}

TEST(WidePathsTest, ExpandFileName) {
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(WideExpandFileName("/a/./b/../c"), "/a/c");
    EXPECT_EQ(WideExpandFileName("/a/b/"), "/a/b/");
    EXPECT_EQ(WideExpandFileName("/.."), "/");
    EXPECT_EQ(WideExpandFileName("x\\y"), WideExpandFileName(std::string(cwd) + "/x/y"));
    EXPECT_EQ(WideExpandFileName(""), "");
}

TEST(WidePathsTest, CommandLineTokenizer) {
    struct TCase {
        const char* Line;
        std::vector<std::string> Tokens;
    };
    const TCase cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"  prog\t a  ", {"prog", "a"}},
        {"prog \"\" word", {"prog", "word"}}, // the empty quoted argument is a blank
        {"prog \"two words\" x", {"prog", "two words", "x"}},
        {"prog a\"b c\"d", {"prog", "ab cd"}},
        {"prog \"unterminated rest", {"prog", "unterminated rest"}},
        {"prog \"\"\"\" z", {"prog", "z"}},
        {"", {}},
        {"prog /MakeLangRes:\"my file.dat\"", {"prog", "/MakeLangRes:my file.dat"}},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> got;
        std::string token;
        size_t p = 0;
        for (;;) {
            p = WideGetParamStr(c.Line, p, token);
            if (token.empty()) break;
            got.push_back(token);
        }
        EXPECT_EQ(got, c.Tokens) << c.Line;
    }
    std::string token;
    std::string huge = "prog " + std::string(9000, 'x');
    WideGetParamStr(huge, 4, token);
    EXPECT_EQ(token.size(), 8192u);
}

TEST(WidePathsTest, ParamsAndSwitches) {
    SetCommandLine("prog \"\" word");
    EXPECT_EQ(WideParamCount(), 1);
    EXPECT_EQ(WideParamStr(1), "word");
    EXPECT_EQ(WideParamStr(2), "");
    EXPECT_EQ(WideParamStr(0), GetModuleFileNameStr(nullptr)); // the program's own file

    const char* argv[] = {"prog", "", "--makelangres", "/makelangres:x.dat", "-MakeFormRes"};
    SetCommandLine(5, argv);
    EXPECT_EQ(WideParamCount(), 3); // the empty argument vanished
    std::string v;
    EXPECT_TRUE(WideFindCmdLineSwitch("MakeLangRes", "-/", true, v));
    EXPECT_EQ(v, ":x.dat");
    EXPECT_FALSE(WideFindCmdLineSwitch("MakeLangRes", "-/", false, v)); // case counts
    EXPECT_TRUE(WideFindCmdLineSwitch("MakeFormRes", "-/", true, v));
    EXPECT_EQ(v, "");
    EXPECT_FALSE(WideFindCmdLineSwitch("MakeFormRes", "/", true, v));
    EXPECT_TRUE(WideFindCmdLineSwitch("-makelangres", "", true, v)); // any first character
    EXPECT_EQ(v, "");

    const char* argv2[] = {"prog", "\xC3\xA9MakeLangRes"};
    SetCommandLine(2, argv2);
    EXPECT_FALSE(WideFindCmdLineSwitch("MakeLangRes", "-/", true, v)); // a first character above 255
    EXPECT_TRUE(WideFindCmdLineSwitch("MakeLangRes", "", true, v));
    SetCommandLine(0, nullptr);
    EXPECT_EQ(WideParamCount(), 0);
}

TEST(WidePathsTest, ProgramFolder) {
    std::string exe = GetModuleFileNameStr(nullptr);
    EXPECT_EQ(GetAppFileNameW("x.ini"), WideExtractFilePath(exe) + "x.ini");
    SetAppFolderOverride("/opt/vc");
    EXPECT_EQ(GetAppFileNameW("Log.txt"), "/opt/vc/Log.txt");
    EXPECT_EQ(GetAppFileName("a"), "/opt/vc/a");
    std::string folder, path;
    GetAppSubFileNameW("Log", "Log.txt", folder, path);
    EXPECT_EQ(folder, "/opt/vc/Log");
    EXPECT_EQ(path, "/opt/vc/Log/Log.txt");
    SetAppFolderOverride("");
    EXPECT_EQ(GetAppFileNameW(""), WideExtractFilePath(exe));
}

TEST(WidePathsTest, ShellExecuteOpensByArgumentVector) {
    std::string dir = WideGetTempPath() + "vc_shell_" + std::to_string(::getpid());
    WideForceDirectories(dir);
    std::string opener = dir + "/opener.sh", out = dir + "/out.txt", doc = dir + "/-doc; rm -rf x.txt";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << out << ".tmp\"\nmv \"" << out
                          << ".tmp\" \"" << out << "\"\n";
    ::chmod(opener.c_str(), 0755);
    std::ofstream(doc) << "x";
    SetShellOpenProgram(opener);
    EXPECT_GT(WideShellExecute(0, "open", doc, "", "", 1), 32);
    // The opener runs on its own; wait a bounded while for its answer.
    for (int i = 0; i < 500 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "1|" + doc); // one argument, the full name, no shell in between

    EXPECT_EQ(WideShellExecute(0, "open", dir + "/missing.chm", "", "", 1), 2);
    EXPECT_EQ(WideShellExecute(0, "open", "", "", "", 1), 2);
    SetShellOpenProgram(dir + "/no-such-opener");
    EXPECT_EQ(WideShellExecute(0, "open", "https://example.invalid/", "", "", 1), 31);
    SetShellOpenProgram("");
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// A program is started with its parameters as arguments, each token one argument, in the folder
// given; a verb the desktop cannot do and a missing folder start nothing.
TEST(WidePathsTest, ShellExecuteStartsAProgramWithItsParametersInItsFolder) {
    std::string dir = WideGetTempPath() + "vc_shell_program_" + std::to_string(::getpid());
    WideForceDirectories(dir + "/work");
    std::string program = dir + "/Device.exe", out = dir + "/out.txt";
    std::ofstream(program) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" \"$(pwd)\" > \"" << out
                           << ".tmp\"\nmv \"" << out << ".tmp\" \"" << out << "\"\n";
    ::chmod(program.c_str(), 0755);
    SetShellOpenProgram(dir + "/no-such-opener"); // a program needs no opener
    EXPECT_GT(WideShellExecute(0, "open", program, "/LDEU \"two words\" $(id);x", dir + "/work", 1), 32);
    for (int i = 0; i < 500 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "3|/LDEU|two words|$(id);x|" + dir + "/work|");

    EXPECT_EQ(WideShellExecute(0, "print", program, "", "", 1), 31);
    EXPECT_EQ(WideShellExecute(0, "open", program, "", dir + "/missing", 1), 3);
    SetShellOpenProgram("");
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(WidePathsTest, FileVersionOfTheProgramOnly) {
    uint64_t v = WideGetFileVersion(GetModuleFileNameStr(nullptr));
    EXPECT_EQ(v >> 48, static_cast<uint64_t>(VC_PROJECT_VERSION_MAJOR));
    EXPECT_EQ((v >> 32) & 0xFFFF, static_cast<uint64_t>(VC_PROJECT_VERSION_MINOR));
    EXPECT_EQ((v >> 16) & 0xFFFF, static_cast<uint64_t>(VC_PROJECT_VERSION_PATCH));
    EXPECT_NE(v, 0u);
    EXPECT_EQ(v, ProgramFileVersion());
    EXPECT_EQ(WideGetFileVersion("/bin/sh"), 0u);
    EXPECT_EQ(WideGetFileVersion(""), 0u);
}

TEST(WidePathsTest, SmallStringFunctions) {
    EXPECT_TRUE(WideCharInSet(U'-', "-/"));
    EXPECT_FALSE(WideCharInSet(U'x', "-/"));
    EXPECT_FALSE(WideCharInSet(U'\u0101', std::string("\x01", 1)));
    EXPECT_EQ(PWideCharOrNil(""), nullptr);
    std::string s = "a";
    EXPECT_EQ(PWideCharOrNil(s), s.c_str());
    EXPECT_EQ(WideFormatStr("%s(%d)%s", {"Log", 2, ".txt"}), "Log(2).txt");

    std::string line = "a,,b;c", token;
    int pos = 1;
    std::vector<std::string> tokens;
    while (pos <= static_cast<int>(line.size())) {
        ExtractToken(line, pos, ",;", token);
        tokens.push_back(token);
    }
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "", "b", "c"}));
}

TEST(WidePathsTest, FuzzTokenizerAlwaysMovesOn) {
    const std::string alphabet = "ab \t\"\"/-:\x01\xC3\xA9";
    uint32_t state = 777;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string s;
        for (int n = next() % 24; n > 0; --n)
            s += alphabet[next() % alphabet.size()];
        std::string token;
        size_t p = 0;
        int tokens = 0;
        for (;;) {
            size_t q = WideGetParamStr(s, p, token);
            ASSERT_LE(q, s.size()) << s;
            if (token.empty()) break;
            ASSERT_GT(q, p) << s;
            EXPECT_EQ(token.find('"'), std::string::npos) << s;
            p = q;
            ASSERT_LT(++tokens, 25) << s;
        }
    }
}
