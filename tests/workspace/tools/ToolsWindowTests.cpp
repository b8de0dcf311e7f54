// The tool window, the copy window and the device settings on the headless display: adding files
// with refusals, DVD structure files, unique output names, moving rows, the space checks, the copy
// window's events and its stop, and the space limit rows.
#include "ToolsTestEnv.h"

#include "common/MediaFixtures.h"

#include "controls/FSCheckBox.h"
#include "controls/FSComboBox.h"
#include "controls/FSEdit.h"
#include "controls/FSLabel.h"
#include "controls/FSProgressBar.h"
#include "foundation/IniConfig.h"
#include "rtl/StringList.h"
#include "workspace/dvdcreate/DVDCreateForm.h"
#include "workspace/tools/TransferForm.h"
#include "workspace/tools/UsbSetForm.h"

using namespace toolswin;
using batchwin::AddClipTask;
using batchwin::TAnswerer;

namespace {

std::unique_ptr<TToolsForm> Tools(TToolsMode Mode, const std::vector<std::string>& Files = {},
                                  shell::IUsbDeviceMgr* Devices = nullptr) {
    TStringList names;
    for (const auto& f : Files)
        names.Add(f);
    return std::unique_ptr<TToolsForm>(CreateToolsForm(Application, Mode, nullptr, &names, Devices));
}

// One row selected and current, as a click leaves it.
void SelectOnly(TToolsForm* F, int Row) {
    for (TFSListItem* r : *F->lvFileList->Items())
        r->SetSelected(false);
    F->lvFileList->SetItemIndex(Row);
    F->lvFileList->Items()->GetItem(Row)->SetSelected(true);
    F->lvFileList->Items()->GetItem(Row)->SetFocused(true);
}

} // namespace

TEST_F(ToolsWindowTest, ThreeFilesWithTwoRefusedAddOneRowAndNameTheOthers) {
    TAnswerer answers;
    RecordBoxFiles(answers);
    const std::string swf = Put("in/movie.swf", "FWS not really"), notes = Put("in/notes", "text");
    const std::string avi = CopyOf(media::test::FixturePath(media::test::TFixture::Avi), "in/clip.avi");
    auto f = Tools(TToolsMode::CopyToDevice, {swf, notes, avi});
    EXPECT_EQ(Rows(f.get()),
              std::vector<std::string>(
                  {"1|clip.avi|00:00:02|" + TaskSizeText(f->TaskMgr()->Tasks()->GetItem(0)) + "|clip"}));
    EXPECT_EQ(answers.Boxes, std::vector<std::string>({"1 file(s) added, 2 file(s) could not be added:"}));
    EXPECT_EQ(BoxFiles, std::vector<std::string>(
                            {"movie.swf: not a video or audio file", "notes: not a video or audio file"}));
    EXPECT_EQ(f->TaskMgr()->Tasks()->GetCount(), 1);
}

TEST_F(ToolsWindowTest, AnIFOFileAloneAddsNothingAndSaysSo) {
    TAnswerer answers;
    const std::string ifo = Put("DVD/VIDEO_TS/VIDEO_TS.IFO", "DVDVIDEO-VMG");
    auto f = Tools(TToolsMode::CopyToDevice, {ifo});
    EXPECT_TRUE(Rows(f.get()).empty());
    EXPECT_EQ(answers.Boxes,
              std::vector<std::string>(
                  {"0 file(s) added, 1 file(s) failed:\r\nVIDEO_TS.IFO: DVD files cannot be added here"}));
}

// Beside a broken file, the DVD file is named too, each with its reason, in one box.
TEST_F(ToolsWindowTest, EveryRefusedFileIsNamedWithItsReason) {
    TAnswerer answers;
    RecordBoxFiles(answers);
    const std::string ifo = Put("DVD/VIDEO_TS/VIDEO_TS.IFO", "DVDVIDEO-VMG");
    const std::string broken = Put("in/broken.mp4", "no video in here");
    auto f = Tools(TToolsMode::CopyToDevice, {ifo, broken});
    EXPECT_TRUE(Rows(f.get()).empty());
    EXPECT_EQ(answers.Boxes, std::vector<std::string>({"2 file(s) could not be added:"}));
    EXPECT_EQ(BoxFiles, std::vector<std::string>({"VIDEO_TS.IFO: DVD files cannot be added here",
                                                  "broken.mp4: it cannot be read as video or audio"}));
}

// A still picture is refused in the tool window as it is in the main window, with its reason.
TEST_F(ToolsWindowTest, AStillPictureIsRefusedWithItsReason) {
    const std::string png = media::test::GeneratedFile(
        "tools-still.png", {"-f", "lavfi", "-i", "color=c=red@0.0:size=64x48,format=rgba", "-frames:v", "1"});
    ASSERT_FALSE(png.empty());
    const std::string still = Put("in/logo.png", "");
    std::filesystem::copy_file(png, still, std::filesystem::copy_options::overwrite_existing);
    TAnswerer answers;
    RecordBoxFiles(answers);
    auto f = Tools(TToolsMode::CopyToDevice, {still});
    EXPECT_TRUE(Rows(f.get()).empty());
    EXPECT_EQ(BoxFiles, std::vector<std::string>({"logo.png: it is a still picture, with no length to convert"}))
        << ::testing::PrintToString(answers.Boxes);
}

TEST_F(ToolsWindowTest, SameNamesFromTwoFoldersGetUniqueOutputNames) {
    TAnswerer answers;
    const std::string mp4 = media::test::FixturePath(media::test::TFixture::Mp4);
    const std::string a = CopyOf(mp4, "a/clip.mp4"), b = CopyOf(mp4, "b/clip.mp4");
    auto f = Tools(TToolsMode::CopyToDevice, {a, b});
    ASSERT_EQ(f->TaskMgr()->Tasks()->GetCount(), 2);
    EXPECT_EQ(f->TaskMgr()->Tasks()->GetItem(0)->OutputName, "clip");
    EXPECT_EQ(f->TaskMgr()->Tasks()->GetItem(1)->OutputName, "clip(1)");
    EXPECT_TRUE(answers.Boxes.empty());
}

TEST_F(ToolsWindowTest, BurnModeRefusesSoundOnlyAndMovesRowsKeepingTheIndexColumn) {
    TAnswerer answers;
    RecordBoxFiles(answers);
    const std::string a = CopyOf(media::test::FixturePath(media::test::TFixture::Mp4), "a/first.mp4");
    const std::string b = CopyOf(media::test::FixturePath(media::test::TFixture::Avi), "b/second.avi");
    const std::string sound =
        CopyOf(media::test::FixturePath(media::test::TFixture::AudioOnly), "c/sound.m4a");
    // The main window's tasks are copied, not taken.
    AddClipTask(Mgr, a, "first.mp4");
    auto f = std::unique_ptr<TToolsForm>(
        CreateToolsForm(Application, TToolsMode::BurnDVD, Mgr.Tasks(), nullptr, nullptr));
    EXPECT_NE(f->TaskMgr()->Tasks()->GetItem(0), Mgr.Tasks()->GetItem(0));
    TStringList more;
    more.Add(b);
    more.Add(sound);
    f->AddFiles(&more);
    EXPECT_EQ(answers.Boxes, std::vector<std::string>({"1 file(s) added, 1 file(s) could not be added:"}));
    EXPECT_EQ(BoxFiles, std::vector<std::string>({"sound.m4a: it has no video for a DVD"}));
    ASSERT_EQ(Rows(f.get()).size(), 2u);
    f->Show(); // rows are selected in the list's window
    SelectOnly(f.get(), 1);
    f->btnMoveUpClick(nullptr);
    std::vector<std::string> rows = Rows(f.get());
    EXPECT_EQ(rows[0].substr(0, 13), "1|second.avi|");
    EXPECT_EQ(rows[1].substr(0, 12), "2|first.mp4|");
    EXPECT_FALSE(f->btnMoveUp->Enabled());
    EXPECT_TRUE(f->btnMoveDown->Enabled());
    f->btnRemoveClick(nullptr);
    EXPECT_EQ(Rows(f.get()).size(), 1u);
    EXPECT_EQ(f->TaskMgr()->Tasks()->GetCount(), 1) << "a removed row takes its task along";
    EXPECT_EQ(Mgr.Tasks()->GetCount(), 1);
}

// The DVD window opens where the tool window stood; after Yes the tool window comes back where
// the DVD window was left.
TEST_F(ToolsWindowTest, AfterYesTheToolWindowStandsWhereTheDVDWindowWas) {
    TAnswerer answers;
    AddClipTask(Mgr, CopyOf(media::test::FixturePath(media::test::TFixture::Mp4), "a/first.mp4"),
                "first.mp4");
    auto f = std::unique_ptr<TToolsForm>(
        CreateToolsForm(Application, TToolsMode::BurnDVD, Mgr.Tasks(), nullptr, nullptr));
    f->Show();
    f->SetLeft(40);
    f->SetTop(30);
    TPoint opened{-1, -1};
    answers.Then([] { return Screen && dynamic_cast<TDVDCreateForm*>(Screen->ActiveForm()); },
                 [&] {
                     TCustomForm* dvd = Screen->ActiveForm();
                     opened = {dvd->Left(), dvd->Top()};
                     dvd->SetLeft(210);
                     dvd->SetTop(120);
                     dvd->SetModalResult(mrYes);
                 });
    f->btnOkClick(f->btnOk);
    EXPECT_EQ(opened.X, 40);
    EXPECT_EQ(opened.Y, 30);
    EXPECT_TRUE(f->Visible()) << "shown again";
    EXPECT_EQ(f->Left(), 210);
    EXPECT_EQ(f->Top(), 120);
}

TEST_F(ToolsWindowTest, TheSpaceChecksRefuseBeforeAnythingIsCopied) {
    TAnswerer answers;
    const std::string big = Put("in/big.bin.mp4", std::string(3 << 20, 'x'));
    const std::string mp4 = CopyOf(media::test::FixturePath(media::test::TFixture::Mp4), "in/clip.mp4");
    (void)big;
    const std::string device = Out + "/device";
    std::filesystem::create_directories(device);
    TComPtr<TRecordingDeviceMgr> devices(new TRecordingDeviceMgr);
    devices->Devices = {{device, "Disk", "STICK"}};
    auto f = Tools(TToolsMode::CopyToDevice, {mp4}, devices.Get());
    f->RefreshDeviceList();
    ASSERT_EQ(f->cbDevice->GetItems()->Get(0), "[" + device + ":]STICK(Disk)");
    // A limit smaller than the file: refused, the window stays, nothing handed over.
    MainConfig.WriteBool("DeviceSetting", "SpaceLimit", true);
    MainConfig.WriteString("DeviceSetting", "LimitSize", "1000");
    f->StartCopyToDevice();
    EXPECT_EQ(answers.Boxes, std::vector<std::string>({"The file is too large for the target."}));
    EXPECT_EQ(f->Tag(), -1);
    EXPECT_TRUE(devices->Calls.empty());
    // With no folder set the device's drive and "Directory" make the target, written back.
    EXPECT_EQ(MainConfig.ReadString("DeviceSetting", "DevicePath", ""), device + "/");
    // A folder kept from another device is not used for this one: the files would go to a
    // device the user did not choose.
    MainConfig.WriteString("DeviceSetting", "DevicePath", "/elsewhere/Videos");
    MainConfig.WriteString("DeviceSetting", "Directory", "\\Movies\\");
    MainConfig.WriteString("DeviceSetting", "LimitSize", "0");
    answers.Then([] { return Screen && dynamic_cast<TTransferForm*>(Screen->ActiveForm()); },
                 [] { Screen->ActiveForm()->SetModalResult(mrOk); });
    f->StartCopyToDevice();
    EXPECT_EQ(devices->JobTarget, device + "/Movies/");
    EXPECT_EQ(devices->JobFiles, std::vector<std::string>({mp4}));
    EXPECT_EQ(MainConfig.ReadString("DeviceSetting", "DevicePath", ""), device + "/Movies/");
}

TEST_F(ToolsWindowTest, FourGigabytesIsStoredAsZero) {
    struct {
        const char* Stored;
        uint64_t Bytes;
    } cases[] = {
        {"0", 4294967296ULL}, {"2097152", 2097152}, {"2147483648", 2147483648ULL}, {"junk", 2097152}};
    for (const auto& c : cases) {
        MainConfig.WriteString("DeviceSetting", "LimitSize", c.Stored);
        EXPECT_EQ(DeviceLimitBytes(), c.Bytes) << c.Stored;
    }
}

TEST_F(ToolsWindowTest, TheSettingsSelectTheStoredLimitRowAndWriteItBack) {
    struct {
        const char* Stored;
        int Row;
    } opening[] = {{"0", 11}, {"2147483648", 10}, {"12345", 0}, {"4194304", 1}};
    for (const auto& c : opening) {
        MainConfig.WriteString("DeviceSetting", "LimitSize", c.Stored);
        std::unique_ptr<TUsbSetForm> s(CreateUsbSetForm(Application, "[/media/x:]X(Y)"));
        EXPECT_EQ(s->cbLimit->GetCount(), 12);
        EXPECT_EQ(s->cbLimit->ItemIndex(), c.Row) << c.Stored;
    }
    struct {
        int Row;
        const char* Written;
    } choosing[] = {{11, "0"}, {10, "2147483648"}, {0, "2097152"}};
    for (const auto& c : choosing) {
        std::unique_ptr<TUsbSetForm> s(CreateUsbSetForm(Application, "[/media/x:]X(Y)"));
        s->chbLimit->SetChecked(true);
        s->cbLimit->SetItemIndex(c.Row);
        s->btnOKClick(nullptr);
        EXPECT_EQ(MainConfig.ReadString("DeviceSetting", "LimitSize", ""), c.Written);
        EXPECT_TRUE(MainConfig.ReadBool("DeviceSetting", "SpaceLimit", false));
    }
    std::unique_ptr<TUsbSetForm> s(CreateUsbSetForm(Application, "[/media/x:]X(Y)"));
    EXPECT_EQ(s->cbLimit->GetItems()->Get(11), "4GB");
    EXPECT_TRUE(s->cbLimit->Enabled());
    s->chbLimit->SetChecked(false);
    s->chbLimitClick(nullptr);
    EXPECT_FALSE(s->cbLimit->Enabled());
}

TEST_F(ToolsWindowTest, TheCopyWindowFollowsTheEventsOfThreeFiles) {
    TAnswerer answers;
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"})
        AddClipTask(Mgr, Clip, name);
    TComPtr<TRecordingDeviceMgr> devices(new TRecordingDeviceMgr);
    std::unique_ptr<TTransferForm> t(CreateTransferForm(Application, &Mgr, devices.Get()));
    EXPECT_EQ(t->lblTotalPro->Caption(), "Total progress:  [0 / 3]");
    answers.Then([&] { return t->Started(); },
                 [&] {
                     EXPECT_EQ(t->pbTotal->Max(), 30000);
                     devices->Send(shell::ucProgress, 0, 5000);
                     EXPECT_EQ(t->pbTotal->Position(), 5000);
                     EXPECT_EQ(t->CurrentFileName(), Clip);
                     devices->Send(shell::ucFileDone, 0, 10000);
                     devices->Send(shell::ucProgress, 1, 2500);
                     EXPECT_EQ(t->pbTotal->Position(), 12500);
                     devices->Send(shell::ucFileDone, 1, 10000);
                     EXPECT_EQ(t->lblTotalPro->Caption(), "Total progress:  [2 / 3]");
                     EXPECT_TRUE(t->FileDone());
                     devices->Send(7, 2, 9999);
                     EXPECT_EQ(t->pbTotal->Position(), 20000) << "code 7 changes nothing";
                     EXPECT_EQ(t->lblTotalPro->Caption(), "Total progress:  [2 / 3]");
                     devices->Queue(shell::ucFileDone, 2, 10000); // its message box waits for the answerer
                 });
    EXPECT_EQ(t->ShowModal(), mrOk);
    EXPECT_EQ(t->pbTotal->Position(), 30000);
    EXPECT_EQ(answers.Boxes, std::vector<std::string>({"Copying is complete."}));
    EXPECT_EQ(devices->Calls,
              std::vector<std::string>({"SetCopyCallback", "StartCopy", "SetCopyCallback(nil)"}))
        << "after a finished copy only the unregistering happens";
}

TEST_F(ToolsWindowTest, CancellingStopsTheCopyThenUnregisters) {
    TAnswerer answers;
    AddClipTask(Mgr, Clip, "a.mp4");
    TComPtr<TRecordingDeviceMgr> devices(new TRecordingDeviceMgr);
    std::unique_ptr<TTransferForm> t(CreateTransferForm(Application, &Mgr, devices.Get()));
    answers.Then([&] { return t->Started(); },
                 [&] {
                     devices->Send(shell::ucProgress, 0, 100);
                     t->btnCancelClick(nullptr);
                 });
    EXPECT_NE(t->ShowModal(), mrOk);
    EXPECT_TRUE(answers.Boxes.empty());
    EXPECT_EQ(devices->Calls,
              std::vector<std::string>({"SetCopyCallback", "StartCopy", "StopCopy", "SetCopyCallback(nil)"}));
}

TEST_F(ToolsWindowTest, APulledOutDeviceEndsTheCopyWithItsMessage) {
    for (int code : {shell::ucDeviceRemoved, shell::ucWriteFailed, shell::ucReadFailed}) {
        TAnswerer answers;
        AddClipTask(Mgr, Clip, "a.mp4");
        AddClipTask(Mgr, Clip, "b.mp4");
        TComPtr<TRecordingDeviceMgr> devices(new TRecordingDeviceMgr);
        std::unique_ptr<TTransferForm> t(CreateTransferForm(Application, &Mgr, devices.Get()));
        answers.Then([&] { return t->Started(); },
                     [&] {
                         devices->Send(shell::ucFileDone, 0, 10000);
                         devices->Queue(code, 1, 0);
                     });
        EXPECT_EQ(t->ShowModal(), mrOk) << code;
        // A device that is gone says so; the failures of a write or a read give the bare message.
        const std::string gone =
            "Remove Device\nThe device is no longer there. The copy was stopped; nothing "
            "was written to this computer's disk in its place.";
        EXPECT_EQ(answers.Boxes,
                  std::vector<std::string>({code == shell::ucDeviceRemoved ? gone : "Remove Device"}))
            << code;
        EXPECT_EQ(t->lblTotalPro->Caption(), "Total progress:  [1 / 2]");
        EXPECT_EQ(devices->Calls.back(), "SetCopyCallback(nil)");
        t.reset();
        Mgr.Tasks()->Clear();
    }
}
