// The file dialogs ask the desktop's chooser on a private session bus, where a stub portal
// answers; without a bus or a portal our own dialog opens.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "DialogKeys.h"
#include "tests/common/ToolRun.h"
#include "vcl/FileChooser.h"

namespace fs = std::filesystem;

namespace {

// A child whose standard output is read line by line; ended with SIGTERM.
struct TChild {
    pid_t Pid = -1;
    int Out = -1;
    bool Start(std::vector<std::string> Args) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        CloseInheritedFiles(&actions);
        std::vector<char*> argv;
        for (std::string& a : Args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        bool ok = posix_spawnp(&Pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        Out = fds[0];
        if (!ok) Pid = -1;
        return ok;
    }
    // The first line it prints, waiting at most a generous bound.
    std::string Line() {
        std::string line;
        char c;
        while (true) {
            pollfd p{Out, POLLIN, 0};
            if (poll(&p, 1, 30000) <= 0 || read(Out, &c, 1) != 1 || c == '\n') return line;
            line += c;
        }
    }
    void Stop() {
        if (Pid > 0) {
            kill(Pid, SIGTERM);
            waitpid(Pid, nullptr, 0);
        }
        if (Out >= 0) close(Out);
        Pid = -1;
        Out = -1;
    }
};

class PortalTest : public DialogKeysTest {
protected:
    void SetUp() override {
        DialogKeysTest::SetUp();
        const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        SavedAddress = old ? old : "";
        Record = Root / "record.txt";
    }
    void TearDown() override {
        Stub.Stop();
        Bus.Stop();
        setenv("DBUS_SESSION_BUS_ADDRESS", SavedAddress.c_str(), 1);
        DialogKeysTest::TearDown();
    }
    // A private bus of our own: no services to start, every name may be owned.
    void StartBus() {
        fs::create_directories(Root / "bus");
        std::ofstream(Root / "bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:dir="
            << (Root / "bus").string()
            << "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        ASSERT_TRUE(Bus.Start({"dbus-daemon", "--config-file=" + (Root / "bus.conf").string(), "--nofork",
                               "--nopidfile", "--print-address=1"}));
        std::string address = Bus.Line();
        ASSERT_FALSE(address.empty()) << "dbus-daemon prints its address";
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    void StartStub(std::vector<std::string> Args) {
        Args.insert(Args.begin(), {VC_STUB_PORTAL, Record.string()});
        ASSERT_TRUE(Stub.Start(Args));
        ASSERT_EQ(Stub.Line(), "ready");
    }
    // The record of the last request, key by key.
    std::map<std::string, std::string> Asked() {
        std::map<std::string, std::string> out;
        std::ifstream in(Record);
        for (std::string line; std::getline(in, line);)
            if (size_t eq = line.find('='); eq != std::string::npos)
                out[line.substr(0, eq)] = line.substr(eq + 1);
        return out;
    }
    bool Run(const std::function<bool()>& Show) {
        return WithKeys(Show, [](TForm*) { Press(VK_ESCAPE, 27); });
    }
    std::string SavedAddress;
    fs::path Record;
    TChild Bus, Stub;
};

} // namespace

TEST(PortalTexts, UrisBecomePathsAndPatternsIgnoreCase) {
    struct {
        const char* Uri;
        const char* Path;
    } uris[] = {
        {"file:///home/u/a%20b.mp4", "/home/u/a b.mp4"},
        {"file://localhost/tmp/x", "/tmp/x"},
        {"file:///tmp/%E5%8B%95%E7%94%BB%22q%22.mkv", "/tmp/\u52d5\u753b\"q\".mkv"},
        {"file:///tmp/%D0%9A%D0%B8%D0%BD%D0%BE", "/tmp/\u041a\u0438\u043d\u043e"},
        {"file:///tmp/bad%2", ""},
        {"file:///tmp/zero%00", ""},
        {"file://otherhost/tmp/x", ""},
        {"https://example.org/x", ""},
        {"file:///tmp/x?y", ""},
    };
    for (const auto& u : uris)
        EXPECT_EQ(FileUriToPath(u.Uri), u.Path) << u.Uri;
    EXPECT_EQ(PortalParentWindow(0x1a00004), "x11:1a00004");
    EXPECT_EQ(PortalParentWindow(0), "");
    EXPECT_EQ(CaseFreeGlob("*.mp4"), "*.[mM][pP]4");
    EXPECT_EQ(CaseFreeGlob("*"), "*");
    EXPECT_EQ(CaseFreeGlob("[ab]*.x"), "[ab]*.[xX]");
}

TEST_F(PortalTest, OpenReturnsBothFilesThePortalChose) {
    StartBus();
    StartStub({"chosen", "file://" + (Root / "a%20clip.mp4").string(),
               "file://" + (Root / "%E5%8B%95%E7%94%BB%20%22q%22.MKV").string()});
    TOpenDialog d(nullptr);
    d.Title = "Add files";
    d.Filter = "Videos|*.mp4;*.mkv|All files|*.*";
    d.FilterIndex = 2;
    d.InitialDir = (Root / "sub").string();
    d.Options.Include(ofAllowMultiSelect);
    ASSERT_TRUE(Run([&] { return d.Execute(); }));
    EXPECT_EQ(GShown, 0) << "our own dialog stayed closed";
    ASSERT_EQ(d.Files()->Count(), 2);
    EXPECT_EQ(d.Files()->Get(0), (Root / "a clip.mp4").string());
    EXPECT_EQ(d.Files()->Get(1), (Root / "\u52d5\u753b \"q\".MKV").string());
    EXPECT_EQ(d.FileName, d.Files()->Get(0));
    auto asked = Asked();
    EXPECT_EQ(asked["method"], "OpenFile");
    EXPECT_EQ(asked["title"], "Add files");
    EXPECT_EQ(asked["multiple"], "1");
    EXPECT_EQ(asked["directory"], "0");
    EXPECT_EQ(asked["filters"], "Videos:*.[mM][pP]4,*.[mM][kK][vV];All files:*;");
    EXPECT_EQ(asked["current_filter"], "All files:*");
    EXPECT_EQ(asked["current_folder"], (Root / "sub").string());
    EXPECT_FALSE(asked["handle_token"].empty());
    EXPECT_NE(asked["handle"].find(asked["handle_token"]), std::string::npos);

    // The next dialog for videos starts where these were chosen.
    EXPECT_EQ(DialogStartFolder(TFileDialogKind::Open, TFolderPurpose::Video, ""), Root.string());
}

TEST_F(PortalTest, SaveAndFolderAskTheirOwnWay) {
    StartBus();
    StartStub({"chosen", "file://" + (Root / "out.iso").string()});
    TSaveDialog s(nullptr);
    s.InitialDir = Root.string();
    s.FileName = "/elsewhere/disc.iso";
    ASSERT_TRUE(Run([&] { return s.Execute(); }));
    EXPECT_EQ(s.FileName, (Root / "out.iso").string());
    auto asked = Asked();
    EXPECT_EQ(asked["method"], "SaveFile");
    EXPECT_EQ(asked["current_name"], "disc.iso");
    EXPECT_EQ(asked["current_folder"], Root.string());
    EXPECT_EQ(asked.count("multiple"), 0u);

    fs::remove(Record);
    Stub.Stop();
    StartStub({"chosen", "file://" + (Root / "sub").string()});
    std::string folder;
    ASSERT_TRUE(Run([&] { return SelectDirectory("Pick", "", folder); }));
    EXPECT_EQ(folder, (Root / "sub").string());
    asked = Asked();
    EXPECT_EQ(asked["directory"], "1");
    EXPECT_EQ(asked.count("filters"), 0u);
    EXPECT_EQ(GShown, 0);
}

TEST_F(PortalTest, ACancelledPortalAnswersFalse) {
    StartBus();
    StartStub({"cancel"});
    TOpenDialog d(nullptr);
    d.FileName = "kept";
    EXPECT_FALSE(Run([&] { return d.Execute(); }));
    EXPECT_EQ(GShown, 0) << "a cancel is the user's answer, not a reason for our own dialog";
    EXPECT_EQ(d.FileName, "kept");
    EXPECT_EQ(Asked()["method"], "OpenFile");
}

// No bus, or a bus without a portal: our own dialog opens (and Escape closes it).
TEST_F(PortalTest, WithoutAPortalOurOwnDialogOpens) {
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (Root / "no-bus").string()).c_str(), 1);
    TOpenDialog d(nullptr);
    d.InitialDir = Root.string();
    EXPECT_FALSE(Run([&] { return d.Execute(); }));
    EXPECT_EQ(GShown, 1);

    StartBus();
    std::string folder;
    EXPECT_FALSE(Run([&] { return SelectDirectory("Pick", "", folder); }));
    EXPECT_EQ(GShown, 1);
}

namespace {
// A window whose message tells the stub portal to answer: the answer can only come when the
// program's messages are handled while the portal's dialog is open.
class TAnswerWhenHandled : public TForm {
public:
    using TForm::TForm;
    pid_t Portal = -1;
    void WndProc(TMessage& M) override {
        if (M.Msg == WM_APP + 1) {
            kill(Portal, SIGUSR1);
            return;
        }
        TForm::WndProc(M);
    }
};
} // namespace

TEST_F(PortalTest, TheProgramsMessagesGoOnWhileThePortalIsOpen) {
    StartBus();
    StartStub({"later", "file://" + (Root / "late.mp4").string()});
    TAnswerWhenHandled w(nullptr);
    w.Portal = Stub.Pid;
    ASSERT_TRUE(PostMessage(w.Handle(), WM_APP + 1, 0, 0));
    TOpenDialog d(nullptr);
    ASSERT_TRUE(Run([&] { return d.Execute(); }));
    EXPECT_EQ(d.FileName, (Root / "late.mp4").string());
    EXPECT_EQ(GShown, 0);
}
