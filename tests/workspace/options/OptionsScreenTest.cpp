// On the real display (Xvfb in CI): the options window and each page of the update window drawn
// from the Default skin, as screenshots in the case's shots folder. The update window talks to an
// HTTPS server of the test; a listener that never answers holds the checking and downloading pages.
// Skipped without DISPLAY.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>
#include <utility>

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

// The client area of a form as the screen shows it (RGB rows), once it is painted and two reads
// agree (the window manager may still be framing it).
std::string DrawnClient(TCustomForm* Form) {
    std::string drawn, last;
    PumpUntil(
        [&] {
            if (!Form->HandleAllocated() || !Painted(Form->Handle())) return false;
            const TPoint at = Form->ClientToScreen(TPoint(0, 0));
            last = std::exchange(drawn, ScreenPixels(at.X, at.Y, Form->ClientWidth(), Form->ClientHeight(),
                                                     TSampleDepth::Eight));
            return !drawn.empty() && drawn == last;
        },
        120);
    return drawn;
}

// Without updates the window loses the update group's rows: what lies above it and what lies below
// it are drawn as with updates, the rows below now right under it.
TEST_F(OptionsScreen, WithoutUpdatesTheWindowIsTheOneWithUpdatesLessTheUpdateGroup) {
    MainConfig.WriteBool("System", "UpdateFlag", true);
    std::unique_ptr<TOptionsForm> f(CreateForm<TOptionsForm>(Application));
    f->SetPosition(poScreenCenter);
    f->Show();
    const std::string with = DrawnClient(f.get());
    const int width = f->ClientWidth(), height = f->ClientHeight();
    const int top = f->grpUpdate->Top(), bottom = top + f->grpUpdate->Height();
    f.reset();

    MainConfig.WriteBool("System", "UpdateFlag", false);
    f.reset(CreateForm<TOptionsForm>(Application));
    f->SetPosition(poScreenCenter);
    f->Show();
    const std::string without = DrawnClient(f.get());
    EXPECT_TRUE(Shot("OptionsForm_noupdate.png"));
    EXPECT_FALSE(f->grpUpdate->Visible());
    ASSERT_EQ(f->ClientWidth(), width);
    const int shift = height - f->ClientHeight();
    ASSERT_GT(shift, 0);
    ASSERT_EQ(with.size(), size_t(width) * height * 3);
    ASSERT_EQ(without.size(), size_t(width) * (height - shift) * 3);
    const size_t row = size_t(width) * 3;
    auto rows = [&](const std::string& Drawn, int From, int To) {
        return Drawn.substr(size_t(From) * row, size_t(To - From) * row);
    };
    // Rows are compared as blocks; a difference names its first row.
    auto firstDiffering = [&](const std::string& A, const std::string& B) {
        for (size_t i = 0; i < A.size() && i < B.size(); i += row)
            if (A.compare(i, row, B, i, row) != 0) return int(i / row);
        return -1;
    };
    EXPECT_EQ(firstDiffering(rows(with, 0, top), rows(without, 0, top)), -1) << "above the update group";
    EXPECT_EQ(firstDiffering(rows(with, bottom, height), rows(without, bottom - shift, height - shift)), -1)
        << "below the update group (language, buttons), " << shift << " rows higher";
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
