// On the real display (Xvfb in CI): the options window and each page of the update window drawn
// from the Default skin, as screenshots in build/screens/. The update window talks to an HTTPS
// server of the test; a listener that never answers holds the checking and downloading pages.
// Skipped without DISPLAY.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>

#include "controls/FSButton.h"
#include "controls/FSPanel.h"
#include "controls/FSProgressBar.h"
#include "foundation/IniConfig.h"
#include "network/HttpThreadPool.h"
#include "network/SSLClient.h"
#include "rtl/Threads.h"
#include "tests/common/LocalHttpsServer.h"
#include "tests/common/ScreenTestUtil.h"
#include "tests/platform/rtl/TestFiles.h"
#include "tests/workspace/common/MainWindowTestEnv.h"
#include "workspace/options/OptionsForm.h"
#include "workspace/options/UpdateMainForm.h"

namespace {

// The application's loop with the calls the HTTP workers hand to it.
bool PumpWithWorkers(const std::function<bool()>& Done, int Seconds = 20) {
    return PumpUntil(
        [&] {
            CheckSynchronize(0);
            return Done();
        },
        Seconds);
}

// A port on 127.0.0.1 that accepts connections and never answers.
class TSilentListener {
public:
    TSilentListener() {
        FFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(FFd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(FFd, 4) == 0 &&
            ::getsockname(FFd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            FPort = ntohs(a.sin_port);
    }
    ~TSilentListener() { ::close(FFd); }
    std::string Url(const std::string& Path) const {
        return "https://127.0.0.1:" + std::to_string(FPort) + Path;
    }

private:
    int FFd = -1;
    int FPort = 0;
};

class OptionsScreen : public ::testing::Test {
protected:
    void SetUp() override {
        Env.Start(TMainWindowEnvOptions::OnScreen({"Controls", "SkinForm"}), Config.Path());
        if (!Env.Running()) return;
        SetSSLLibraryPath(std::string(VC_PROGRAM_DIR) + "/SSL.so");
        ::setenv("TMPDIR", Config.Path().c_str(), 1);
    }
    void TearDown() override {
        if (!Env.Running()) return;
        delete UpdateMainForm;
        FreeHttpThreadPool();
        while (CheckSynchronize(0)) {
        }
        SetSSLExtraCAFile("");
        ::unsetenv("TMPDIR");
        Env.Stop();
    }
    void ShowCentred(TCustomForm* Form) {
        Form->SetPosition(poScreenCenter);
        Form->Show();
        Pump(600);
    }
    TTestFolder Config{"options-screen-config"};
    TMainWindowEnv Env;
};

TEST_F(OptionsScreen, TheOptionsWindow) {
    std::unique_ptr<TOptionsForm> f(CreateForm<TOptionsForm>(Application));
    ShowCentred(f.get());
    EXPECT_TRUE(f->grpUpdate->Visible());
    EXPECT_TRUE(Shot("OptionsForm.png"));
}

TEST_F(OptionsScreen, EachPageOfTheUpdateWindow) {
    TLocalHttpsServer server(Config / "https");
    ASSERT_TRUE(server.Ok());
    SetSSLExtraCAFile(server.CAFile());
    TSilentListener silent;
    MainConfig.WriteString("System", "Version", "1.0.0");

    // Checking: the server never answers.
    MainConfig.WriteString("Http", "UpdateUrl", silent.Url("/check-%s-%s%s.xml"));
    CheckForUpdate(Application, TUpdateCheckMode::OnRequest, "VC100", "1.0.0");
    ASSERT_NE(UpdateMainForm, nullptr);
    UpdateMainForm->SetPosition(poScreenCenter);
    Pump(800);
    EXPECT_TRUE(UpdateMainForm->Marquee());
    EXPECT_TRUE(Shot("UpdateForm_checking.png"));

    // A newer version with its notes.
    server.Serve(
        "/check-VC100-1.0.0.xml",
        "<?xml version=\"1.0\"?><Update ExeUrl=\"" + silent.Url("/setup.bin") + "\" ExeSha256=\"" +
            std::string(64, 'a') +
            "\"><WhatNews><V Version=\"9.1\" Text=\"Faster conversion to MP4 and MKV&#10;A new look for "
            "the task list&#10;Fewer crashes when a file is removed during a conversion\"/>"
            "<V Version=\"9.0\" Text=\"DVD menus with music\"/></WhatNews></Update>",
        "text/xml");
    MainConfig.WriteString("Http", "UpdateUrl", server.Url("/check-%s-%s%s.xml"));
    CheckForUpdate(Application, TUpdateCheckMode::OnRequest, "VC100", "1.0.0");
    ASSERT_TRUE(PumpWithWorkers([] { return UpdateMainForm && UpdateMainForm->Page() == 2; }));
    Pump(600);
    EXPECT_TRUE(Shot("UpdateForm_whatsnew.png"));

    // Downloading: the installer's server never answers either.
    TUpdateMainForm* f = UpdateMainForm;
    f->btnSetupClick(f);
    EXPECT_EQ(f->Page(), 1);
    EXPECT_TRUE(f->Downloading());
    Pump(600);
    EXPECT_TRUE(Shot("UpdateForm_downloading.png"));

    // The latest version.
    server.Serve("/check-VC100-1.0.0.xml", "<?xml version=\"1.0\"?><Update><WhatNews/></Update>", "text/xml");
    CheckForUpdate(Application, TUpdateCheckMode::OnRequest, "VC100", "1.0.0");
    ASSERT_TRUE(PumpWithWorkers([] { return UpdateMainForm && UpdateMainForm->Page() == 3; }));
    Pump(600);
    EXPECT_TRUE(Shot("UpdateForm_latest.png"));

    // A check that fails ends on the information page with its reason under its text.
    MainConfig.WriteString("Http", "UpdateUrl", server.Url("/missing-%s-%s%s.xml"));
    CheckForUpdate(Application, TUpdateCheckMode::OnRequest, "VC100", "1.0.0");
    ASSERT_TRUE(PumpWithWorkers([] { return UpdateMainForm && !UpdateMainForm->Marquee(); }));
    Pump(600);
    EXPECT_FALSE(UpdateMainForm->ProgressBar->Visible());
    EXPECT_EQ(UpdateMainForm->Page(), 3);
    EXPECT_TRUE(Shot("UpdateForm_failed.png"));
}

} // namespace
