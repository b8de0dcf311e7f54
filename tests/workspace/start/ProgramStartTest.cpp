// The program's start and stop order on the headless display, with an injected clock for the
// splash window's wait; the splash window itself.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "controls/FSLabel.h"
#include "controls/QZMsgBox.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "shell/NamedMutex.h"
#include "skin/SkinEngine.h"
#include "tests/common/HeapProbe.h"
#include "tests/platform/vcl/VclTestInput.h"
#include "tests/workspace/services/PrjTestEnv.h"
#include "vcl/Application.h"
#include "vcl/Label.h"
#include "workspace/services/PrjUtils.h"
#include "workspace/start/ProgramStart.h"
#include "workspace/start/Splash.h"

namespace {

std::vector<std::string>* GTrace = nullptr;
uint32_t GNow = 5000;
// Every reading moves the clock on, so the splash wait ends after a known number of pumps.
uint32_t SteppingClock() {
    return GNow += 7;
}

std::string FirstLine(const std::string& File) {
    std::ifstream in(File);
    std::string line;
    std::getline(in, line);
    return line;
}

class ProgramStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(std::string(VC_PROGRAM_DIR) + "/QZ_Log.so", Env.Program("QZ_Log.so"));
        std::filesystem::copy(std::string(VC_PROGRAM_DIR) + "/Skin", Env.Program("Skin"),
                              std::filesystem::copy_options::recursive);
        // A private runtime folder, so a copy of the program running elsewhere on the machine holds
        // another named mutex than ours.
        const char* old = getenv("XDG_RUNTIME_DIR");
        OldRuntime = old ? std::optional<std::string>(old) : std::nullopt;
        std::string run = Env.Program("run");
        ::mkdir(run.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        InitSkinEngine();
        VclTestInstallClock();
    }
    void TearDown() override {
        if (OldRuntime)
            setenv("XDG_RUNTIME_DIR", OldRuntime->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        VclTestRemoveClock();
        FinalizeSkinEngine();
    }
    // The parts the workspace does not own, each recording itself.
    TProgramParts Parts(std::vector<std::string>& Trace) {
        GTrace = &Trace;
        TProgramParts p;
        p.OpenDisplay = [] {
            ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
            VclTestSetScreen();
        };
        p.CloseDisplay = [] { AppShutdown(); };
        p.NetworkDone = [] { GTrace->push_back("network done"); };
        p.CreateMainForm = [this] {
            GTrace->push_back(SplashForm && SplashForm->Visible() ? "main form over the splash"
                                                                  : "no splash");
            // A second copy of the program runs normally beside the first.
            shell::TNamedMutex second(ProgramFullName());
            SecondSawFirst = second.Valid() && second.AlreadyExists();
        };
        p.RunMessageLoop = [] { GTrace->push_back("loop"); };
        p.Now = &SteppingClock;
        return p;
    }
    TPrjEnv Env;
    std::optional<std::string> OldRuntime;
    bool SecondSawFirst = false;
};

TEST_F(ProgramStartTest, StartsAndStopsInTheDocumentedOrder) {
    TStartSequence s;
    std::vector<std::string> own;
    TProgramParts parts = Parts(own);
    AddProgramSteps(s, parts);
    s.Run([&] {
        RunProgramBody(parts);
        s.Note("flushed with MC " + std::string(std::ifstream(MainConfig.FileName) ? "on disk" : "missing"));
    });
    // The parts' own records, merged after the run: display and loop sit where their steps are.
    std::vector<std::string> expected = {"start ole",
                                         "start network",
                                         "start config",
                                         "start log",
                                         "start languages",
                                         "start skin",
                                         "start display",
                                         "start forms",
                                         "start splash",
                                         "splash shown for 105 ms",
                                         "start mutex",
                                         "start main form",
                                         "run",
                                         "flushed with MC on disk",
                                         "stop main form",
                                         "stop mutex",
                                         "stop splash",
                                         "stop forms",
                                         "stop display",
                                         "stop skin",
                                         "stop languages",
                                         "stop log",
                                         "stop config",
                                         "stop network",
                                         "stop ole"};
    EXPECT_EQ(s.Trace(), expected);
    EXPECT_EQ(own, (std::vector<std::string>{"main form over the splash", "loop", "network done"}));
    EXPECT_TRUE(SecondSawFirst);
    EXPECT_EQ(ProgramMutex(), nullptr);
    EXPECT_EQ(SplashForm, nullptr);
    EXPECT_EQ(TranslationHooks().GetForms, nullptr);

    // A configuration that did not exist holds "System" "MC" now.
    TConfig ini;
    ini.Init(Env.Program("workspace_start_tests.ini"), "");
    EXPECT_EQ(ini.ReadString("System", "MC", ""), "MC");
    EXPECT_EQ(FirstLine(Env.Program("Log/Log.txt")),
              "==" + std::string(DefaultProductFullName) + "(Version: " + GetAppVersionStr() + ")===");
    // No language file lies beside this program: the log says why its texts are the built-in ones.
    std::ifstream log(Env.Program("Log/Log.txt"));
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("Languages: no language file in \"" + Env.Program("Languages") + "\""),
              std::string::npos)
        << logged;
    // The mutex is free again once the program has stopped.
    shell::TNamedMutex after{std::string(DefaultProductFullName)};
    EXPECT_FALSE(after.AlreadyExists());
}

// A damaged configuration is replaced at start; the user is told once, with the kept copy's name.
TEST_F(ProgramStartTest, ADamagedConfigurationIsToldOnceNamingTheKeptCopy) {
    // A box is answered as soon as the queue is idle under it; its text is kept.
    static std::vector<std::string> boxes;
    boxes.clear();
    struct TAnswer : TObject {
        void Idle(TObject*, bool& Done) {
            Done = true;
            TMsgBoxForm* box = CurrentMsgBox();
            if (!box || !box->Visible() || box->ModalResult() != mrNone) return;
            boxes.push_back(box->lblInfo ? box->lblInfo->Caption() : "");
            box->SetModalResult(mrOk);
        }
    };
    static TAnswer answer;
    const std::string ini = Env.Program("workspace_start_tests.ini");
    std::ofstream(ini, std::ios::binary) << std::string("\0\x01\xff[Sys", 7);
    std::filesystem::create_directories(Env.Program("Defaults"));
    std::ofstream(Env.Program("Defaults/workspace_start_tests.ini"))
        << "[System]\nFullName=Video Converter\n";
    for (int run = 0; run < 2; ++run) {
        std::vector<std::string> own;
        TProgramParts parts = Parts(own);
        parts.OpenDisplay = [] {
            ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
            VclTestSetScreen();
            Application->OnIdle = MakeEvent<&TAnswer::Idle>(&answer);
        };
        TStartSequence s;
        AddProgramSteps(s, parts);
        s.Run([&] { RunProgramBody(parts); });
    }
    std::vector<std::string> kept;
    for (const auto& e : std::filesystem::directory_iterator(Env.Program("")))
        if (e.path().filename().string().rfind("workspace_start_tests.ini.damaged-", 0) == 0)
            kept.push_back(e.path().string());
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_EQ(boxes.size(), 1u) << "told once";
    EXPECT_EQ(boxes[0],
              "The settings file " + ini +
                  " could not be read, so the program starts with its shipped settings. The damaged "
                  "file is kept as " +
                  kept[0] + ".");
}

TEST(StartSequence, AFailedStartStopsWhatStartedInReverseAndRunsNoBody) {
    TStartSequence s;
    s.Add("a", nullptr, [&] { s.Note("a stopped"); });
    s.Add(
        "b", [] { throw Exception("no display"); }, [&] { s.Note("b stopped"); });
    s.Add("c", [&] { s.Note("c started"); });
    EXPECT_THROW(s.Run([&] { s.Note("body"); }), Exception);
    EXPECT_EQ(s.Trace(), (std::vector<std::string>{"start a", "start b", "stop a", "a stopped"}));
}

class SplashTest : public ProgramStartTest {
protected:
    void SetUp() override {
        ProgramStartTest::SetUp();
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        VclTestSetScreen();
        InstallTranslationHooks();
        InstallFormLoaders();
    }
    void TearDown() override {
        CloseSplash();
        RemoveTranslationHooks();
        AppShutdown();
        ProgramStartTest::TearDown();
    }
};

TEST_F(SplashTest, ShowsTheVersionAndCopyrightAndFollowsALanguageChange) {
    Env.Language("<Strings><INF_Copyright>Copyright one</INF_Copyright></Strings>");
    LoadLanguages();
    ASSERT_TRUE(SetLanguage("ENU"));
    ShowSplash();
    ASSERT_NE(SplashForm, nullptr);
    EXPECT_TRUE(SplashForm->Visible());
    EXPECT_EQ(SplashForm->lblVersion->Caption(), "Version: " + GetAppVersionStr());
    EXPECT_EQ(SplashForm->lblCopyright->Caption(), "Copyright one");
    EXPECT_FALSE(SplashForm->lblcompany->Visible());

    // A new language reaches the open window through the hooks: its template and copyright are
    // taken again.
    Env.Write(Env.Program("Languages/DEU.dat"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LanguageResource Id=\"DEU\" name=\"Deutsch\">"
              "<Forms><SplashForm><lblVersion Caption=\"Fassung %s\"/></SplashForm></Forms>"
              "<Strings><INF_Copyright>Copyright zwei</INF_Copyright></Strings></LanguageResource>\n");
    LoadLanguages();
    ASSERT_TRUE(SetLanguage("DEU"));
    ASSERT_TRUE(TranslateAllForms());
    EXPECT_EQ(SplashForm->lblVersion->Caption(), "Fassung " + GetAppVersionStr());
    EXPECT_EQ(SplashForm->lblCopyright->Caption(), "Copyright zwei");
}

TEST_F(SplashTest, AClickClosesAndFreesItAndClosingTwiceDoesNothing) {
    ShowSplash();
    ASSERT_NE(SplashForm, nullptr);
    TRect r = SplashForm->BoundsRect();
    VclTestClick(r.Left + 10, r.Top + 10);
    Application->ProcessMessages();
    EXPECT_EQ(SplashForm, nullptr);
    CloseSplash();
    ShowSplash();
    CloseSplash();
    EXPECT_EQ(SplashForm, nullptr);
}

} // namespace

using heapprobe::MinorFaults;
using heapprobe::RunTask;

// Tasks one after another on fresh threads, as a batch runs them: the second task finds the
// memory the first freed still in place and does not fault it in again.
TEST(ProgramStart, ATaskReusesTheMemoryThePreviousTaskFreed) {
    if (const char* why = heapprobe::HeapNotOurs()) GTEST_SKIP() << why;
    TuneAllocator();
    constexpr std::size_t Blocks = 24, Size = 512 * 1024; // 12 MB, 3,072 pages
    RunTask(Blocks, Size);
    const long before = MinorFaults();
    RunTask(Blocks, Size);
    EXPECT_LT(MinorFaults() - before, 300) << "pages written: " << Blocks * Size / 4096;
}
