// The update window against an HTTPS server of the test: the pages, the release notes, the
// download with its digest, the installer question and start, the schedule, the close question
// during a download, and the refusals.
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <memory>

#include "controls/FSButton.h"
#include "controls/FSPanel.h"
#include "controls/FSProgressBar.h"
#include "foundation/Log.h"
#include "network/HttpThreadPool.h"
#include "network/LiveUpdateMgr.h"
#include "network/SSLClient.h"
#include "network/UpdateSchedule.h"
#include "rtl/DateUtils.h"
#include "rtl/Resources.h"
#include "tests/common/LocalHttpsServer.h"
#include "tests/workspace/options/OptionsTestEnv.h"
#include "workspace/options/HtmlView.h"
#include "workspace/options/UpdateMainForm.h"

namespace fs = std::filesystem;

const TResourceEntry* VcResources_program(size_t& Count);

namespace {

const std::string Installer = std::string(300000, 'I') + "the installer";

class UpdateWindow : public OptionsTestEnv {
protected:
    void SetUp() override {
        OptionsTestEnv::SetUp();
        SetSSLLibraryPath(std::string(VC_PROGRAM_DIR) + "/SSL.so");
        Server = std::make_unique<TLocalHttpsServer>(Env.Home("https"));
        ASSERT_TRUE(Server->Ok());
        SetSSLExtraCAFile(Server->CAFile());
        // The stand-in for the desktop's opener notes what it was given.
        Env.Write(Opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + Opened + "'\n");
        fs::permissions(Opener, fs::perms::owner_all);
        SetShellOpenProgram(Opener);
        MainConfig.WriteString("Http", "UpdateUrl", Server->Url("/check-%s-%s%s.xml"));
        MainConfig.WriteString("System", "FullName", "Video Converter");
        // The log of the program folder, where refusals are written.
        fs::create_symlink(std::string(VC_PROGRAM_DIR) + "/QZ_Log.so", Env.Program("QZ_Log.so"));
        LogInit("update.txt", -1, 0, 0);
    }
    std::string LogFile() const { return Env.Program("Log/update.txt"); }
    void TearDown() override {
        delete UpdateMainForm;
        FreeHttpThreadPool();
        while (CheckSynchronize(0)) {
        }
        SetShellOpenProgram("");
        SetSSLExtraCAFile("");
        Server.reset();
        OptionsTestEnv::TearDown();
    }
    void Answer(const std::string& InstallerBody, const std::string& Digest) {
        Server->Serve("/setup.bin", InstallerBody);
        Server->Serve(
            "/check-VC100-1.0.0.xml",
            "<?xml version=\"1.0\"?><Update ExeUrl=\"" + Server->Url("/setup.bin") + "\" ExeSha256=\"" +
                Digest +
                "\"><WhatNews><V Version=\"9.1\" Text=\"Faster &lt;MP4&gt;&#10;&#10;Fewer crashes\"/>"
                "<V Version=\"9.0\" Text=\"New look\"/></WhatNews></Update>",
            "text/xml");
    }
    std::string DigestOf(const std::string& Text) {
        Env.Write(Env.Home("digest-input"), Text);
        return FileSha256(Env.Home("digest-input"));
    }
    std::vector<std::string> DownloadFiles() {
        std::vector<std::string> names;
        const std::string folder = TLiveUpdateMgr::DownloadFolder();
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        return names;
    }
    // What the opener was given, one line each, once it has written them.
    std::string OpenedText(size_t Lines) {
        PumpUntil(
            [&] {
                const std::string text = ReadText(Opened);
                return std::count(text.begin(), text.end(), '\n') >= long(Lines);
            },
            Lines ? kEventWaitSeconds * 1000 : 300);
        return ReadText(Opened);
    }
    void Check(TUpdateCheckMode Mode) { CheckForUpdate(Application, Mode, "VC100", "1.0.0"); }
    bool CheckFinished() { return UpdateMainForm && !UpdateMainForm->Marquee(); }

    std::unique_ptr<TLocalHttpsServer> Server;
    // Downloads go to a folder of this test.
    TEnvGuard Tmp{"TMPDIR", Env.Home("").c_str()};
    std::string Opener = Env.Home("opener.sh"), Opened = Env.Home("opened.txt");
};

TEST_F(UpdateWindow, ANewerVersionShowsItsNotesAndUpgradeStartsTheCheckedInstaller) {
    Answer(Installer, DigestOf(Installer));
    Check(TUpdateCheckMode::OnRequest);
    ASSERT_NE(UpdateMainForm, nullptr);
    EXPECT_TRUE(UpdateMainForm->Visible());
    EXPECT_EQ(UpdateMainForm->Page(), 1);
    EXPECT_TRUE(UpdateMainForm->Marquee()) << "the bar runs while the server is asked";
    EXPECT_EQ(UpdateMainForm->lblProgressMsg->Caption(), "Checking new version.");
    ASSERT_TRUE(PumpUntil([&] { return CheckFinished(); }));
    TUpdateMainForm* f = UpdateMainForm;
    EXPECT_EQ(f->Page(), 2);
    EXPECT_TRUE(f->WhatNewPanel->Visible());
    EXPECT_FALSE(f->CheckPanel->Visible());
    EXPECT_TRUE(f->btnSetup->Visible());
    EXPECT_TRUE(f->btnSetup->Enabled());
    EXPECT_EQ(HtmlBlocksText(f->WhatNewWEB->Blocks()),
              "Find new version.Would you like to update now?\nVersion: 9.1\nWhat's new:\n"
              "\u2022 Faster <MP4>\n\u2022 Fewer crashes\nVersion: 9.0\nWhat's new:\n\u2022 New look\n");
    EXPECT_GT(MainConfig.ReadDateTime("System", "LastUpdateTime", 0), 0);

    Answers = {mrOk}; // the installer question
    f->btnSetupClick(f);
    EXPECT_EQ(f->Page(), 1);
    EXPECT_TRUE(f->Downloading());
    const std::string file = TLiveUpdateMgr::DownloadFolder() + "setup.bin";
    ASSERT_EQ(OpenedText(1), file + "\n");
    EXPECT_EQ(ReadText(file), Installer);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].rfind("Setup: Video Converter is running", 0), 0u) << Boxes[0];
    EXPECT_EQ(f->ProgressBar->Max(), static_cast<int>(Installer.size() / 1024))
        << "progress reached the window";
    EXPECT_EQ(f->ProgressBar->Position(), f->ProgressBar->Max());
    EXPECT_NE(f->lblProgressMsg->Caption().find("Downloading update, please wait...(downloaded "),
              std::string::npos);
    EXPECT_EQ(MainConfig.ReadString("DownloadedUpdate", "Version", ""), "9.1");
    EXPECT_EQ(MainConfig.ReadWideString("DownloadedUpdate", "SetupFile", ""), file);
    // Terminate posts the quit message; the program has ended its loop once that is handled, which
    // may come after the opener has already written its line.
    EXPECT_TRUE(PumpUntil([] { return Application->Terminated(); }))
        << "OK ends the program for the installer";
}

TEST_F(UpdateWindow, ATamperedInstallerIsRefusedAndLeavesNothing) {
    Answer(Installer + "tampered", DigestOf(Installer));
    Check(TUpdateCheckMode::OnRequest);
    ASSERT_TRUE(PumpUntil([&] { return CheckFinished(); }));
    TUpdateMainForm* f = UpdateMainForm;
    ASSERT_EQ(f->Page(), 2);
    f->btnSetupClick(f);
    ASSERT_TRUE(PumpUntil([&] { return !Boxes.empty(); }));
    const std::string told = "download file failed.\nThe downloaded installer is not the one the update "
                             "server announced (its SHA-256 differs); it was deleted.";
    EXPECT_EQ(Boxes[0], "Information: " + told);
    EXPECT_EQ(UpdateMainForm, f) << "the window stays";
    EXPECT_EQ(f->Page(), 3) << "the window says the download ended";
    EXPECT_EQ(f->lblInformation->Caption(), told);
    EXPECT_TRUE(f->btnClose->Visible());
    EXPECT_FALSE(f->Downloading());
    EXPECT_TRUE(DownloadFiles().empty()) << DownloadFiles()[0];
    EXPECT_EQ(OpenedText(0), "");
    EXPECT_FALSE(MainConfig.ValueExists("DownloadedUpdate", "SetupFile"));
}

// A failed check ends on the information page with the reason under the window's own text.
TEST_F(UpdateWindow, AFailedCheckSaysWhy) {
    Server->Serve("/check-VC100-1.0.0.xml", "this is no XML", "text/plain");
    const struct {
        std::string Address, CAFile, Reason;
    } cases[] = {
        {"https://update.invalid/check-%s-%s%s.xml", Server->CAFile(),
         "The update server update.invalid cannot be found. Check the network connection."},
        {Server->Url("/check-%s-%s%s.xml"), "",
         "The update server's certificate cannot be trusted, so the connection was refused."},
        {Server->Url("/check-%s-%s%s.xml"), Server->CAFile(),
         "The update server's answer is not an update description."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Reason);
        SetSSLExtraCAFile(k.CAFile);
        MainConfig.WriteString("Http", "UpdateUrl", k.Address);
        Check(TUpdateCheckMode::OnRequest);
        ASSERT_TRUE(PumpUntil([&] { return CheckFinished(); }));
        EXPECT_EQ(UpdateMainForm->Page(), 3);
        EXPECT_EQ(UpdateMainForm->lblInformation->Caption(), "Fail to check update.\n" + k.Reason);
        EXPECT_TRUE(UpdateMainForm->btnClose->Visible());
        EXPECT_TRUE(UpdateMainForm->Visible());
        EXPECT_NE(ReadText(LogFile()).find("Update: the check failed: " + k.Reason), std::string::npos);
    }
}

// A scheduled check that fails shows nothing but leaves its reason in the log.
TEST_F(UpdateWindow, AScheduledCheckThatFailsIsLogged) {
    Server->Serve("/check-VC100-1.0.0.xml", "<html>not it", "text/html");
    SetUpdatePeriod(1);
    MainConfig.WriteDateTime("System", "LastUpdateTime", Date() - 2);
    Check(TUpdateCheckMode::Scheduled);
    ASSERT_TRUE(PumpUntil([&] { return CheckFinished(); }));
    EXPECT_FALSE(UpdateMainForm->Visible());
    EXPECT_TRUE(Boxes.empty());
    EXPECT_NE(ReadText(LogFile()).find("Update: the check failed: "), std::string::npos);
}

// Only a version newer than the running one is offered, compared part by part as numbers.
TEST_F(UpdateWindow, AnOlderOrEqualVersionIsNoOffer) {
    for (const char* version : {"0.9", "1.0.0", "1.0", "0.10.5"}) {
        SCOPED_TRACE(version);
        Server->Serve("/setup.bin", Installer);
        Server->Serve("/check-VC100-1.0.0.xml",
                      "<?xml version=\"1.0\"?><Update ExeUrl=\"" + Server->Url("/setup.bin") +
                          "\" ExeSha256=\"" + DigestOf(Installer) + "\"><WhatNews><V Version=\"" + version +
                          "\" Text=\"x\"/></WhatNews></Update>",
                      "text/xml");
        Check(TUpdateCheckMode::OnRequest);
        ASSERT_TRUE(PumpUntil([&] { return CheckFinished(); }));
        EXPECT_EQ(UpdateMainForm->Page(), 3);
        EXPECT_EQ(UpdateMainForm->lblInformation->Caption(), "You have the latest version.");
        EXPECT_FALSE(UpdateMainForm->btnSetup->Enabled());
        EXPECT_TRUE(UpdateMainForm->UpdateMgr()->Response()->ExeUrl.empty()) << "nothing to download";
    }
    EXPECT_TRUE(DownloadFiles().empty());
}

TEST_F(UpdateWindow, AScheduledCheckThatFindsTheLatestVersionLeavesOnlyTheNewTime) {
    Server->Serve("/check-VC100-1.0.0.xml", "<?xml version=\"1.0\"?><Update><WhatNews/></Update>",
                  "text/xml");
    SetUpdatePeriod(7);
    const TDateTime last = Date() - 7;
    MainConfig.WriteDateTime("System", "LastUpdateTime", last);
    Check(TUpdateCheckMode::Scheduled);
    ASSERT_NE(UpdateMainForm, nullptr);
    EXPECT_FALSE(UpdateMainForm->Visible());
    ASSERT_TRUE(PumpUntil([&] { return CheckFinished(); }));
    EXPECT_EQ(UpdateMainForm->Page(), 3);
    EXPECT_FALSE(UpdateMainForm->Visible()) << "never shown";
    EXPECT_TRUE(Boxes.empty());
    EXPECT_GT(MainConfig.ReadDateTime("System", "LastUpdateTime", 0), last);
    EXPECT_FALSE(MainConfig.ValueExists("DownloadedUpdate", "Version"));
    EXPECT_NE(Server->Log().find("FILE:check-VC100-1.0.0.xml"), std::string::npos);
}

TEST_F(UpdateWindow, TheScheduleDecidesWhetherAScheduledCheckRuns) {
    Server->Serve("/check-VC100-1.0.0.xml", "<?xml version=\"1.0\"?><Update><WhatNews/></Update>",
                  "text/xml");
    const struct {
        int Period;
        double DaysAgo;
        bool Runs;
    } cases[] = {{7, 6.5, false}, {7, 7, true}, {0, 365, false}};
    for (const auto& k : cases) {
        delete UpdateMainForm;
        SetUpdatePeriod(k.Period);
        const TDateTime last = Date() - k.DaysAgo;
        MainConfig.WriteDateTime("System", "LastUpdateTime", last);
        Check(TUpdateCheckMode::Scheduled);
        EXPECT_EQ(UpdateMainForm != nullptr, k.Runs) << k.Period << " " << k.DaysAgo;
        EXPECT_EQ(MainConfig.ReadDateTime("System", "LastUpdateTime", 0) > last, k.Runs);
    }
    // On request the period does not count.
    delete UpdateMainForm;
    Check(TUpdateCheckMode::OnRequest);
    EXPECT_NE(UpdateMainForm, nullptr);
}

// Its own button on the task bar with its own icon, and the skin drawn over its whole frame.
TEST_F(UpdateWindow, TheWindowHasItsTaskBarButtonIconAndFullSkin) {
    RegisterResources(&VcResources_program); // as the program does: the window's icon among them
    Server->Serve("/check-VC100-1.0.0.xml", "<?xml version=\"1.0\"?><Update><WhatNews/></Update>",
                  "text/xml");
    Check(TUpdateCheckMode::OnRequest);
    ASSERT_NE(UpdateMainForm, nullptr);
    EXPECT_TRUE(UpdateMainForm->TaskIcon());
    EXPECT_TRUE(UpdateMainForm->FullSkin());
    EXPECT_NE(UpdateMainForm->Icon()->Handle(), nullptr);
    EXPECT_EQ(UpdateMainForm->Icon()->Width(), 16);
    if (Application->Icon()->Handle()) {
        EXPECT_NE(UpdateMainForm->FormIcon(), Application->Icon()->Handle()) << "not the program's icon";
    }
}

TEST_F(UpdateWindow, ACheckReplacesTheWindowOfAnEarlierOne) {
    Server->Serve("/check-VC100-1.0.0.xml", "<?xml version=\"1.0\"?><Update><WhatNews/></Update>",
                  "text/xml");
    Check(TUpdateCheckMode::OnRequest);
    ASSERT_NE(UpdateMainForm, nullptr);
    const int components = Application->ComponentCount();
    bool firstGone = false;
    struct TWatch : TComponent {
        bool* Gone;
        TWatch(bool* G) : TComponent(nullptr), Gone(G) {}
        void Notification(TComponent* C, TOperation Operation) override {
            TComponent::Notification(C, Operation); // forgets the freed form
            if (Operation == opRemove) *Gone = true;
        }
    } watch(&firstGone);
    UpdateMainForm->FreeNotification(&watch);
    TUpdateMainForm* first = UpdateMainForm;
    Check(TUpdateCheckMode::OnRequest);
    EXPECT_TRUE(firstGone);
    EXPECT_NE(UpdateMainForm, nullptr);
    EXPECT_EQ(Application->ComponentCount(), components);
    (void)first;
    ASSERT_TRUE(PumpUntil([&] { return CheckFinished(); }));
    EXPECT_EQ(UpdateMainForm->Page(), 3);
    EXPECT_EQ(UpdateMainForm->lblInformation->Caption(), "You have the latest version.");
    EXPECT_TRUE(UpdateMainForm->Visible()) << "a check on request shows its answer";
}

TEST_F(UpdateWindow, ClosingDuringADownloadAsksAndNoKeepsItRunning) {
    // An installer address that accepts and never answers keeps the download running.
    int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&a), &len);
    const std::string url = "https://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/setup.bin";
    Server->Serve("/check-VC100-1.0.0.xml",
                  "<?xml version=\"1.0\"?><Update ExeUrl=\"" + url + "\" ExeSha256=\"" +
                      std::string(64, 'a') +
                      "\"><WhatNews><V Version=\"9.1\" Text=\"x\"/></WhatNews></Update>",
                  "text/xml");
    Check(TUpdateCheckMode::OnRequest);
    ASSERT_TRUE(PumpUntil([&] { return CheckFinished(); }));
    TUpdateMainForm* f = UpdateMainForm;
    f->btnSetupClick(f);
    ASSERT_TRUE(f->Downloading());
    Answers = {mrNo};
    f->Close();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0], "Information: The update is still downloading. Do you want to quit?");
    EXPECT_EQ(UpdateMainForm, f);
    EXPECT_TRUE(f->Visible());
    EXPECT_TRUE(f->Downloading());
    Answers = {mrYes};
    f->Close();
    ASSERT_TRUE(PumpUntil([&] { return UpdateMainForm == nullptr; })) << "Yes frees the window";
    FreeHttpThreadPool();
    while (CheckSynchronize(0)) {
    }
    EXPECT_TRUE(DownloadFiles().empty());
    ::close(silent);
}

TEST_F(UpdateWindow, AStoredNewerInstallerStartsBeforeAnyNetworkUseWhileItsDigestHolds) {
    const std::string folder = TLiveUpdateMgr::DownloadFolder();
    ASSERT_FALSE(folder.empty());
    const std::string file = folder + "setup.bin";
    Env.Write(file, Installer);
    MainConfig.WriteString("DownloadedUpdate", "Version", "2.10");
    MainConfig.WriteWideString("DownloadedUpdate", "SetupFile", file);
    MainConfig.WriteString("DownloadedUpdate", "Sha256", DigestOf(Installer));
    Server->Serve("/check-VC100-2.9.xml", "<?xml version=\"1.0\"?><Update><WhatNews/></Update>", "text/xml");
    Answers = {mrCancel};
    CheckForUpdate(Application, TUpdateCheckMode::OnRequest, "VC100", "2.9"); // 2.10 is newer than 2.9
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].rfind("Setup: ", 0), 0u);
    EXPECT_EQ(Server->Log().find("FILE:"), std::string::npos) << "no network before the installer";
    EXPECT_TRUE(fs::exists(file));

    // The file changed since it was checked: it goes, and the check runs.
    Boxes.clear();
    Env.Write(file, Installer + "changed");
    CheckForUpdate(Application, TUpdateCheckMode::OnRequest, "VC100", "2.9");
    EXPECT_TRUE(Boxes.empty());
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(PumpUntil([&] { return CheckFinished(); }));
    EXPECT_EQ(UpdateMainForm->Page(), 3);
    EXPECT_NE(Server->Log().find("FILE:check-VC100-2.9.xml"), std::string::npos);
}

TEST_F(UpdateWindow, AnUpdateAddressThatIsNotHttpsIsRefused) {
    const struct {
        const char* Address;
    } cases[] = {{"http://127.0.0.1:9/check-%s-%s%s.xml"}, {""}, {"ftp://127.0.0.1/x"}};
    for (const auto& k : cases) {
        Boxes.clear();
        if (*k.Address)
            MainConfig.WriteString("Http", "UpdateUrl", k.Address);
        else
            MainConfig.WriteString("Http", "UpdateUrl", "");
        Check(TUpdateCheckMode::OnRequest);
        ASSERT_EQ(Boxes.size(), 1u) << k.Address;
        EXPECT_EQ(Boxes[0], "Information: The LiveUpdate.ini config file is incorrect.");
        ASSERT_NE(UpdateMainForm, nullptr);
        EXPECT_FALSE(UpdateMainForm->Visible()) << "the window closes";
    }
}

} // namespace
