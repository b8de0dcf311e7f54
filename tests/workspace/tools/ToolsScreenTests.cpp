// On the real display (Xvfb in CI): the tool window in both modes, the copy window in the middle of
// a copy and the device settings, drawn from the Default skin, as screenshots in the case's shots
// folder. Skipped without DISPLAY.
#include "ToolsTestEnv.h"

#include "controls/FSComboBox.h"
#include "controls/FSProgressBar.h"
#include "foundation/IniConfig.h"
#include "tests/common/ScreenTestUtil.h"
#include "tests/common/ToolRun.h"
#include "tests/workspace/common/MainWindowTestEnv.h"
#include "workspace/tools/TransferForm.h"
#include "workspace/tools/UsbSetForm.h"

using namespace toolswin;
using batchwin::AddClipTask;
using batchwin::TAnswerer;

namespace {

class ToolsScreen : public ::testing::Test {
protected:
    void SetUp() override {
        Env.Start(TMainWindowEnvOptions::OnScreen({"Controls", "SkinForm", "BurnForm", "TaskListView"}),
                  Config.Path());
        if (HasFatalFailure() || IsSkipped()) return;
        engine::SetMediaLibraryFolder(VC_PROGRAM_DIR);
        Devices = TComPtr<TRecordingDeviceMgr>(new TRecordingDeviceMgr);
        Devices->Devices = {{"/media/user/HOLIDAY", "Cruzer Blade", "HOLIDAY"}};
    }
    void TearDown() override {
        if (!Env.Running()) return;
        Mgr.Tasks()->Clear();
        engine::SetMediaLibraryFolder("");
        Env.Stop();
    }
    TMainWindowEnv Env;
    TTestFolder Config{"tools-screen-config"};
    engine::TMediaTaskMgr Mgr;
    TComPtr<TRecordingDeviceMgr> Devices;
};

} // namespace

TEST_F(ToolsScreen, TheToolWindowInBothModes) {
    using media::test::FixturePath;
    using media::test::TFixture;
    AddClipTask(Mgr, FixturePath(TFixture::Mp4), "Intro.mp4");
    AddClipTask(Mgr, FixturePath(TFixture::TenSecondMp4), "Holiday 2026.mp4");
    AddClipTask(Mgr, FixturePath(TFixture::Mkv), "Trailer.mp4");
    bool burn = false, copy = false;
    {
        std::unique_ptr<TToolsForm> f(
            CreateToolsForm(Application, TToolsMode::BurnDVD, Mgr.Tasks(), nullptr, nullptr));
        f->SetPosition(poScreenCenter);
        ShowModalWith(f.get(), [&] {
            Pump(400);
            burn = Shot("ToolsWindow_burn.png");
            // Light as the main window's list: the skin's header and white rows.
            RECT r;
            GetWindowRect(f->lvFileList->Handle(), &r);
            const std::string header = ScreenPixels(r.Left + 4, r.Top + 14, 1, 1);
            const std::string empty = ScreenPixels(r.Left + 8, r.Bottom - 20, 1, 1);
            // One pixel: three channels of one or two bytes, the high byte first.
            ASSERT_TRUE(header.size() == 3 || header.size() == 6);
            ASSERT_EQ(empty.size(), header.size());
            const size_t step = header.size() / 3;
            for (size_t i = 0; i < header.size(); i += step) {
                EXPECT_GE(static_cast<unsigned char>(header[i]), 0xF0) << "the header is drawn from the skin";
                EXPECT_EQ(static_cast<unsigned char>(empty[i]), 0xFF) << "the list is white below its rows";
            }
            f->SetModalResult(mrCancel);
        });
    }
    {
        TStringList files;
        files.Add(FixturePath(TFixture::Mp4));
        files.Add(FixturePath(TFixture::Mkv));
        std::unique_ptr<TToolsForm> f(
            CreateToolsForm(Application, TToolsMode::CopyToDevice, nullptr, &files, Devices.Get()));
        f->SetPosition(poScreenCenter);
        ShowModalWith(f.get(), [&] {
            Pump(400);
            EXPECT_EQ(f->cbDevice->GetCount(), 1) << "the first activation lists the devices";
            copy = Shot("ToolsWindow_copy.png");
            f->SetModalResult(mrCancel);
        });
    }
    EXPECT_TRUE(burn);
    EXPECT_TRUE(copy);
}

TEST_F(ToolsScreen, TheCopyWindowMidCopyAndTheSettings) {
    using media::test::FixturePath;
    using media::test::TFixture;
    AddClipTask(Mgr, FixturePath(TFixture::Mp4), "Intro.mp4");
    AddClipTask(Mgr, FixturePath(TFixture::Mkv), "Trailer.mp4");
    bool midCopy = false, settings = false;
    {
        std::unique_ptr<TTransferForm> t(CreateTransferForm(Application, &Mgr, Devices.Get()));
        t->SetPosition(poScreenCenter);
        ShowModalWith(t.get(), [&] {
            Devices->Send(shell::ucFileDone, 0, 10000);
            Devices->Send(shell::ucProgress, 1, 4000);
            Pump(400);
            EXPECT_EQ(t->pbTotal->Position(), 14000);
            midCopy = Shot("TransferWindow_midcopy.png");
            t->SetModalResult(mrCancel);
        });
    }
    MainConfig.WriteString("DeviceSetting", "DevicePath", "/media/user/HOLIDAY/Videos");
    MainConfig.WriteBool("DeviceSetting", "SpaceLimit", true);
    MainConfig.WriteString("DeviceSetting", "LimitSize", "0");
    {
        std::unique_ptr<TUsbSetForm> s(
            CreateUsbSetForm(Application, "[/media/user/HOLIDAY:]HOLIDAY(Cruzer Blade)"));
        s->SetPosition(poScreenCenter);
        ShowModalWith(s.get(), [&] {
            Pump(400);
            settings = Shot("DeviceSettings.png");
            s->SetModalResult(mrCancel);
        });
    }
    EXPECT_TRUE(midCopy);
    EXPECT_TRUE(settings);
}
