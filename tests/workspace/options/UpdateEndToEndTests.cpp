// The program as a user runs it against an update server of the test (HTTPS with the test's own
// CA, given to the program as the TLS library's certificate file): the scheduled check finds a
// newer version and shows its notes, Upgrade downloads and checks the installer, which the
// desktop opener (a recorder here) receives; a tampered installer is refused. The options window
// keeps the chosen core count across a restart and switches the program's language.
#include <sys/stat.h>

#include <openssl/evp.h>

#include "tests/common/LocalHttpsServer.h"
#include "tests/workspace/common/ProgramEndToEnd.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

std::string Sha256Hex(const std::string& Data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(Data.data(), Data.size(), md, &len, EVP_sha256(), nullptr);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < len; ++i) {
        hex += digits[md[i] >> 4];
        hex += digits[md[i] & 15];
    }
    return hex;
}

// Sets a key of an INI file, adding the key or its section when missing.
void SetIniValue(const fs::path& File, const std::string& Section, const std::string& Key,
                 const std::string& Value) {
    const std::string text = ReadAll(File);
    const char* eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    auto lower = [](std::string s) {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    size_t header = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lower(lines[i]) == "[" + lower(Section) + "]") header = i;
    if (header == lines.size()) {
        lines.push_back("[" + Section + "]");
        lines.push_back(Key + "=" + Value);
    } else {
        size_t i = header + 1;
        for (; i < lines.size() && (lines[i].empty() || lines[i][0] != '['); ++i)
            if (lower(lines[i].substr(0, Key.size() + 1)) == lower(Key) + "=") {
                lines[i] = Key + "=" + Value;
                break;
            }
        if (i == lines.size() || lines[i][0] == '[')
            lines.insert(lines.begin() + static_cast<long>(header) + 1, Key + "=" + Value);
    }
    std::ofstream out(File, std::ios::trunc);
    for (const std::string& l : lines)
        out << l << eol;
}

// Whether the text has this whole line.
bool HasLine(const std::string& Text, const std::string& Line) {
    for (size_t at = Text.find(Line); at != std::string::npos; at = Text.find(Line, at + 1)) {
        const size_t end = at + Line.size();
        if ((at == 0 || Text[at - 1] == '\n') &&
            (end == Text.size() || Text[end] == '\r' || Text[end] == '\n'))
            return true;
    }
    return false;
}

// The client origin of a top-level window whose client area has the given size.
TGeometry ClientOf(unsigned long Window, int ClientWidth, int ClientHeight) {
    TGeometry g = Geometry(Window);
    const int border = (g.Width - ClientWidth) / 2;
    return {g.X + border, g.Y + g.Height - border - ClientHeight, ClientWidth, ClientHeight};
}

// A window's own pixels as the display holds them now.
std::string WindowPixels(unsigned long Window) {
    const TGeometry g = Geometry(Window);
    return ScreenPixels(g.X, g.Y, g.Width, g.Height);
}

class UpdateEndToEnd : public ProgramEndToEnd {
protected:
    static constexpr int HeaderHeight = 28; // the task list's header, as the skin draws it
    void SetUp() override {
        ProgramEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        fs::create_directories(Home / "tmp");
        const std::string opened = Home / "opened.txt";
        std::ofstream(Home / "opener.sh") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened << "'\n";
        fs::permissions(Home / "opener.sh", fs::perms::owner_all);
    }
    // The program with the test's settings: the CA, the opener, a temporary folder of its own.
    void StartWith(const TLocalHttpsServer& Server) {
        Start({"SSL_CERT_FILE=" + Server.CAFile(), "VC_TEST_SHELL_OPENER=" + (Home / "opener.sh"),
               "TMPDIR=" + (Home / "tmp")});
    }
    void ConfigureUpdate(const TLocalHttpsServer& Server) {
        const fs::path ini = Program / "videoconverter.ini";
        SetIniValue(ini, "HTTP", "UpdateUrl", Server.Url("/check-%s-%s%s.xml"));
        SetIniValue(ini, "System", "Version", "1.0.0");
        SetIniValue(ini, "System", "UpdateFlag", "1");
        // Due at once: the start-up timer runs the scheduled check.
        SetIniValue(ini, "System", "UpdatePeriod", "1");
    }
    void Serve(TLocalHttpsServer& Server, const std::string& Installer, const std::string& Digest) {
        Server.Serve("/setup.bin", Installer);
        Server.Serve(
            "/check-VC100-1.0.0.xml",
            "<?xml version=\"1.0\"?><Update ExeUrl=\"" + Server.Url("/setup.bin") + "\" ExeSha256=\"" +
                Digest +
                "\"><WhatNews><V Version=\"9.1\" Text=\"Faster conversion&#10;A &lt;b&gt;new&lt;/b&gt; "
                "look&#10;Fewer crashes\"/><V Version=\"9.0\" Text=\"DVD menus\"/></WhatNews></Update>",
            "text/xml");
    }
    // The update window's Upgrade button, pressed by the mouse.
    void ClickUpgrade(unsigned long Window) {
        const TGeometry c = ClientOf(Window, 480, 320);
        ASSERT_TRUE(Click(c.X + 292 + 42, c.Y + 280 + 14));
    }
    std::string DownloadFolder() {
        const std::string uid = std::to_string(getuid());
        return Home / "tmp" + "/vc-" + uid + "/vc-update-" + uid + "/";
    }
    // The options window, opened from the Tool menu by the keyboard.
    unsigned long OpenOptions(const std::string& Title) {
        unsigned long w = 0;
        for (int attempt = 0; attempt < 3 && !w; ++attempt) {
            RunTool({"xdotool", "key", "alt+t"});
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            // The first entry, "Option", is made current and chosen.
            RunTool({"xdotool", "key", "Down"});
            RunTool({"xdotool", "key", "Return"});
            WaitFor([&] { return (w = FindWindow(Title)) != 0; }, 10);
        }
        return w;
    }
    // Keys pressed one after another in the focused window (the options window opens with the
    // cores' drop-down focused; Tab moves on to the update and then the language drop-down).
    void Keys(std::initializer_list<const char*> Names) {
        for (const char* key : Names) {
            ASSERT_TRUE(RunTool({"xdotool", "key", key}));
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    }
    void ClickOptionsOK(unsigned long Window) {
        const TGeometry c = ClientOf(Window, 380, 260);
        ASSERT_TRUE(Click(c.X + 192 + 42, c.Y + 220 + 14));
    }
    bool Ended() {
        return WaitFor([&] { return !Running(); });
    }
    // A program folder with a second language, "Testish", beside the English one: the shipped
    // English file with the replacements given (each text once).
    void WriteSecondLanguage(const std::vector<std::pair<std::string, std::string>>& Replacements) {
        const fs::path languages = Program / "Languages";
        const std::string english = ReadAll(fs::path(VC_PROGRAM_DIR) / "Languages/ENU.dat");
        fs::remove_all(languages);
        fs::create_directories(languages);
        std::ofstream(languages / "ENU.dat") << english;
        std::string second = english;
        for (const auto& [from, to] : Replacements) {
            const size_t at = second.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            second.replace(at, from.size(), to);
        }
        std::ofstream(languages / "TST.dat") << second;
    }
    // Options, the language drop-down moved to the other language (its caption previews as
    // Caption), OK.
    void ChooseSecondLanguage(const std::string& Caption) {
        unsigned long options = OpenOptions("Options");
        ASSERT_NE(options, 0u);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // The language drop-down: the other language is the entry below or above English.
        unsigned long preview = 0;
        ASSERT_NO_FATAL_FAILURE(Keys({"Tab", "Tab"}));
        for (const char* key : {"Down", "Up"}) {
            ASSERT_NO_FATAL_FAILURE(Keys({key}));
            if (WaitFor([&] { return (preview = FindWindow(Caption)) != 0; }, 5)) break;
        }
        ASSERT_NE(preview, 0u) << "the choice previews on the options window";
        Shot("Options_e2e_language_preview.png");
        ASSERT_NO_FATAL_FAILURE(ClickOptionsOK(preview));
        ASSERT_TRUE(WaitFor([&] { return FindWindow(Caption) == 0; }));
    }
};

TEST_F(UpdateEndToEnd, ANewerVersionIsShownDownloadedCheckedAndHandedToTheOpener) {
    TLocalHttpsServer server(Home / "https");
    ASSERT_TRUE(server.Ok());
    const std::string installer = std::string(4 << 20, 'I') + "the installer";
    Serve(server, installer, Sha256Hex(installer));
    ConfigureUpdate(server);
    StartWith(server);
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    unsigned long update = 0;
    ASSERT_TRUE(WaitFor([&] { return (update = FindWindow("Live Update")) != 0; }, 60))
        << "the newer version shows; " << ReadAll(Program / "Log/Log.txt") << server.Log()
        << ReadAll(Program / "videoconverter.ini");
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    Shot("Update_e2e_newer_version.png");
    ASSERT_NO_FATAL_FAILURE(ClickUpgrade(update));
    unsigned long question = 0;
    ASSERT_TRUE(WaitFor([&] { return (question = FindWindow("Setup")) != 0; }, 60))
        << "the installer question";
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    Shot("Update_e2e_setup_question.png");
    EXPECT_NE(server.Log().find("FILE:setup.bin"), std::string::npos);
    const std::string file = DownloadFolder() + "setup.bin";
    EXPECT_EQ(ReadAll(file), installer);
    ASSERT_TRUE(RunTool({"xdotool", "key", "Return"})); // OK
    ASSERT_TRUE(WaitFor([&] { return ReadAll(Home / "opened.txt") == file + "\n"; }))
        << "the opener received " << ReadAll(Home / "opened.txt");
    EXPECT_TRUE(Ended()) << "the program ends for the installer";
    const std::string ini = ReadAll(Program / "videoconverter.ini");
    EXPECT_NE(ini.find("SetupFile=" + file), std::string::npos) << ini;
}

TEST_F(UpdateEndToEnd, ATamperedInstallerIsRefused) {
    TLocalHttpsServer server(Home / "https");
    ASSERT_TRUE(server.Ok());
    const std::string installer = std::string(1 << 20, 'I') + "the installer";
    Serve(server, installer + " with something added", Sha256Hex(installer));
    ConfigureUpdate(server);
    StartWith(server);
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    unsigned long update = 0;
    ASSERT_TRUE(WaitFor([&] { return (update = FindWindow("Live Update")) != 0; }, 60));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_NO_FATAL_FAILURE(ClickUpgrade(update));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Information") != 0; }, 60))
        << "the download failure is said";
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    Shot("Update_e2e_download_failed.png");
    ASSERT_TRUE(RunTool({"xdotool", "key", "Return"}));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Information") == 0; }));
    EXPECT_NE(FindWindow("Live Update"), 0u) << "the window stays";
    EXPECT_TRUE(Running());
    std::vector<std::string> left;
    if (fs::exists(DownloadFolder()))
        for (const auto& e : fs::directory_iterator(DownloadFolder()))
            left.push_back(e.path().filename().string());
    EXPECT_TRUE(left.empty()) << left[0];
    EXPECT_EQ(ReadAll(Home / "opened.txt"), "");
    EXPECT_NE(ReadAll(Program / "Log/Log.txt").find("SHA-256 does not match"), std::string::npos);
}

TEST_F(UpdateEndToEnd, TheOptionsWindowKeepsTwoCoresAcrossARestart) {
    SetIniValue(Program / "videoconverter.ini", "System", "UpdatePeriod", "0");
    ASSERT_NO_FATAL_FAILURE(StartMain());
    unsigned long options = OpenOptions("Options");
    ASSERT_NE(options, 0u) << "Tool, Option opens the window";
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    Shot("Options_e2e.png");
    // The cores' drop-down shows what the shipped 0 means, every processor; its first entry is
    // "1" and the next "2".
    ASSERT_NO_FATAL_FAILURE(Keys({"Home", "Down"}));
    ASSERT_NO_FATAL_FAILURE(ClickOptionsOK(options));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Options") == 0; }));
    ASSERT_TRUE(WaitFor([&] { return HasLine(ReadAll(Program / "videoconverter.ini"), "CPUCores=2"); }))
        << ReadAll(Program / "videoconverter.ini");
    kill(Pid, SIGTERM);
    ASSERT_TRUE(Ended());

    // After a restart the window shows the stored count: OK without a change keeps 2.
    ASSERT_NO_FATAL_FAILURE(StartMain());
    options = OpenOptions("Options");
    ASSERT_NE(options, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_NO_FATAL_FAILURE(ClickOptionsOK(options));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Options") == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(HasLine(ReadAll(Program / "videoconverter.ini"), "CPUCores=2"));
}

// Clicks given ahead of a busy program (held still while they are given) meet the window as the
// clicks before them left it: the first opens the cores' drop-down, the second falls on its
// first entry, "1", in the list the first opened (before, it went to the group box under the
// list, and the cores stayed as they were).
// Under openbox as well: there the window manager, not the program, gives the keyboard.
class ClickAhead : public UpdateEndToEnd, public ::testing::WithParamInterface<bool> {};

TEST_P(ClickAhead, FallsOnTheListTheClickBeforeOpened) {
    if (GetParam()) {
        Manager.emplace();
        if (!Manager->Ok()) GTEST_SKIP() << "openbox is not installed";
    }
    ASSERT_NO_FATAL_FAILURE(StartMain());
    unsigned long options = OpenOptions("Options");
    ASSERT_NE(options, 0u);
    ASSERT_NE(KeyboardWindow("Options", kEventWaitSeconds), 0u);
    const TGeometry c = ClientOf(options, 380, 260);
    // cboCPUCore: 182, 32, 174 x 26, its button at the right end; its list drops below it, from
    // 58 down, 15 pixels a row.
    auto at = [&](int X, int Y) { return std::vector<std::string>{std::to_string(c.X + X), std::to_string(c.Y + Y)}; };
    const auto button = at(346, 45), first = at(250, 65);
    ASSERT_EQ(kill(Pid, SIGSTOP), 0);
    const bool clicked = RunTool({"xdotool", "mousemove", button[0], button[1], "click", "1", "mousemove",
                                  first[0], first[1], "click", "1"});
    ASSERT_EQ(kill(Pid, SIGCONT), 0);
    ASSERT_TRUE(clicked);
    ASSERT_NO_FATAL_FAILURE(ClickOptionsOK(options));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Options") == 0; })) << "the list kept the OK click";
    std::string ini;
    EXPECT_TRUE(WaitFor([&] { return HasLine(ini = ReadAll(Program / "videoconverter.ini"), "CPUCores=1"); }))
        << "the second click missed the list's first entry:\n" << ini;
}
INSTANTIATE_TEST_SUITE_P(WindowManagers, ClickAhead, ::testing::Bool(),
                         [](const auto& Info) { return Info.param ? "Openbox" : "None"; });

TEST_F(UpdateEndToEnd, ChoosingALanguageTranslatesTheOpenMainWindow) {
    SetIniValue(Program / "videoconverter.ini", "System", "UpdatePeriod", "0");
    ASSERT_NO_FATAL_FAILURE(WriteSecondLanguage({
        {"Id=\"ENU\" name=\"English\"", "Id=\"TST\" name=\"Testish\""},
        {"<OptionsForm Caption=\"Options\">", "<OptionsForm Caption=\"Einstellungen\">"},
        {"Caption=\"File(F)\"", "Caption=\"Datei und noch mehr(F)\""},
        {"Caption=\"Edit(E)\"", "Caption=\"Bearbeiten(E)\""},
    }));

    ASSERT_NO_FATAL_FAILURE(StartMain());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string before = WindowPixels(Main);
    ASSERT_FALSE(before.empty());
    ASSERT_NO_FATAL_FAILURE(ChooseSecondLanguage("Einstellungen"));
    EXPECT_TRUE(WaitFor([&] { return WindowPixels(Main) != before; })) << "the main window is translated";
    Shot("Options_e2e_main_translated.png");
    EXPECT_NE(ReadAll(Program / "videoconverter.ini").find("DefLanguage=TST"), std::string::npos);
    // The program speaks the new language: the options window opens with its caption.
    EXPECT_NE(OpenOptions("Einstellungen"), 0u);
}

// The task list's column titles follow a language chosen in the options window: its header
// then looks as it does when the program starts in that language.
TEST_F(UpdateEndToEnd, ChoosingALanguageRetitlesTheTaskListsColumns) {
    SetIniValue(Program / "videoconverter.ini", "System", "UpdatePeriod", "0");
    ASSERT_NO_FATAL_FAILURE(WriteSecondLanguage({
        {"Id=\"ENU\" name=\"English\"", "Id=\"TST\" name=\"Testish\""},
        {"<OptionsForm Caption=\"Options\">", "<OptionsForm Caption=\"Einstellungen\">"},
        {"<INF_ColumnLength>Original Length<", "<INF_ColumnLength>Dauer<"},
        {"<INF_ColumnOutput>Destination File<", "<INF_ColumnOutput>Zieldatei<"},
        {"<INF_ColumnProfile>Profile<", "<INF_ColumnProfile>Profil<"},
        {"<INF_ColumnSize>Estimated Size<", "<INF_ColumnSize>Groesse<"},
        {"<INF_ColumnSource> Source<", "<INF_ColumnSource> Quelle<"},
    }));
    const std::string clip = PatternClip("e2e-columns-160x120-2s.mp4", 2, "160x120");
    ASSERT_FALSE(clip.empty());
    // The header of the list (its client top, 580 wide), read with the pointer away from it.
    auto header = [&] {
        RunTool({"xdotool", "mousemove", std::to_string(Left + 700), std::to_string(Top + 300)});
        return SteadyPixels(Left + 12, Top + 76, 580, HeaderHeight);
    };
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles({clip}));
    const std::string english = header();
    Shot("Options_e2e_columns_english.png");
    ASSERT_NO_FATAL_FAILURE(ChooseSecondLanguage("Einstellungen"));
    ASSERT_TRUE(WaitFor([&] {
        return ReadAll(Program / "videoconverter.ini").find("DefLanguage=TST") != std::string::npos;
    }));
    const std::string switched = header();
    Shot("Options_e2e_columns_switched.png");

    // Started again in the new language, with the same file.
    kill(Pid, SIGTERM);
    ASSERT_TRUE(Ended());
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles({clip}));
    const std::string started = header();
    Shot("Options_e2e_columns_started.png");
    EXPECT_NE(started, english) << "the titles read otherwise in the other language";
    EXPECT_TRUE(switched == started) << "after the switch the titles read as in a start in that language";
}

} // namespace
