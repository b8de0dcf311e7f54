// The format settings and custom formats windows on the headless display, over the shipped
// catalogue: HD tables, typed sizes, "Keep original", the split range and units, what a codec
// takes, the skip flags written and read back, formats in use and nothing left checked; the
// user formats kept beside an installed program.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "controls/FSButton.h"
#include "controls/FSCheckBox.h"
#include "controls/FSComboBox.h"
#include "controls/FSLabel.h"
#include "controls/FSRadioButton.h"
#include "controls/FSTreeListView.h"
#include "controls/QZMsgBox.h"
#include "engine/MediaLibs.h"
#include "engine/MediaTaskParams.h"
#include "engine/MediaTaskPro.h"
#include "foundation/BuiltInForms.h"
#include "foundation/FSClasses.h"
#include "foundation/LangTranslate.h"
#include "foundation/WideFileUtils.h"
#include "skin/SkinEngine.h"
#include "tests/platform/vcl/VclTestInput.h"
#include "tests/workspace/services/PrjTestEnv.h"
#include "vcl/Application.h"
#include "vcl/Label.h"
#include "win/WinApi.h"
#include "workspace/formats/CustomProfileForm.h"
#include "workspace/formats/FormatRules.h"
#include "workspace/formats/SettingsForm.h"
#include "workspace/picker/ProfileEdit.h"
#include "workspace/start/ProgramStart.h"

namespace fs = std::filesystem;
using namespace workspace;

namespace {

std::vector<std::string> Boxes;
int BoxAnswer = mrOk;

std::vector<std::string> Items(TFSComboBox* Combo) {
    std::vector<std::string> out;
    for (int i = 0; i < Combo->Items()->Count(); ++i)
        out.push_back(Combo->Items()->Get(i));
    return out;
}

std::string Selected(TFSComboBox* Combo) {
    const int i = Combo->ItemIndex();
    return i >= 0 ? Combo->Items()->Get(i) : std::string();
}

// A folder the program cannot write into. Root writes anywhere: it then takes nobody's
// identity (the home given to nobody) until the guard ends.
class TReadOnlyFolder {
public:
    TReadOnlyFolder(const std::string& Folder, const std::string& Home) : FFolder(Folder) {
        ::chmod(Folder.c_str(), 0555);
        if (::geteuid() != 0) return;
        for (const auto& e : fs::recursive_directory_iterator(Home))
            EXPECT_EQ(::chown(e.path().c_str(), 65534, 65534), 0);
        EXPECT_EQ(::chown(Home.c_str(), 65534, 65534), 0);
        // Real and effective ids both (access() asks the real one); the saved one brings root back.
        FSwitched = ::setresgid(65534, 65534, 0) == 0 && ::setresuid(65534, 65534, 0) == 0;
        EXPECT_TRUE(FSwitched);
    }
    ~TReadOnlyFolder() {
        if (FSwitched) {
            EXPECT_EQ(::setresuid(0, 0, 0), 0);
            EXPECT_EQ(::setresgid(0, 0, 0), 0);
        }
        ::chmod(FFolder.c_str(), 0755);
    }

private:
    std::string FFolder;
    bool FSwitched = false;
};

// Writes past a few bytes fail as on a full disk.
class TFullDisk {
public:
    TFullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &FOld);
        FOldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{4096, FOld.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~TFullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldSignal);
    }

private:
    rlimit FOld{};
    void (*FOldSignal)(int) = nullptr;
};

std::vector<std::string> Names(const std::string& Folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(Folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class FormatWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        VclTestSetScreen();
        engine::SetMediaLibraryFolder(VC_PROGRAM_DIR);
        InitSkinEngine();
        SkinEngine->SetSkinFolder(std::string(VC_PROGRAM_DIR) + "/Skin/Default");
        InstallTranslationHooks();
        InstallFormLoaders();
        // The catalogue as shipped, whatever a run from the build's program folder saved there.
        for (const char* f : {"profile.dat", "format.dat"})
            fs::copy_file(std::string(VC_SOURCE_DIR) + "/data/" + f, Env.Program(f));
        fs::create_directories(Env.Program("Skin/Default"));
        fs::copy_file(std::string(VC_PROGRAM_DIR) + "/Skin/Default/ProfileIcons.xml",
                      Env.Program("Skin/Default/ProfileIcons.xml"));
        Env.Language("<Strings><Info_Title>Info</Info_Title><INF_ErrorTitle>Error</INF_ErrorTitle>"
                     "<INF_Reso_Error>bad size</INF_Reso_Error><INF_Frame_Erro>bad rate</INF_Frame_Erro>"
                     "<INF_SplitterInvalid>bad split</INF_SplitterInvalid>"
                     "<INF_SplitterRange>between 1 and %d </INF_SplitterRange>"
                     "<INF_SplittTips>split at %s</INF_SplittTips>"
                     "<INF_SaveClipTaskInfo>save?</INF_SaveClipTaskInfo>"
                     "<INF_ExistFormatUnCheckTips>one stays</INF_ExistFormatUnCheckTips>"
                     "<INF_SaveFormatsError>cannot save: %s</INF_SaveFormatsError></Strings>");
        InitLanguages(GetAppFileNameW("Languages/*.dat"));
        SetLanguage("ENU");
        Boxes.clear();
        BoxAnswer = mrOk;
        // Every box answers at once, keeping what it said.
        SetTimer(nullptr, 0, 5, [](HWND, UINT, UINT_PTR, DWORD) {
            if (TMsgBoxForm* box = CurrentMsgBox(); box && box->Visible() && box->Tag() == 0) {
                box->SetTag(1);
                Boxes.push_back(box->lblInfo ? box->lblInfo->Caption() : std::string());
                box->SetModalResult(BoxAnswer);
            }
        });
        Task = new engine::TMediaBaseTask(Mgr.Tasks(), nullptr, "clip");
        Mgr.Tasks()->Add(Task);
    }
    void TearDown() override {
        Settings.reset();
        Picker.reset();
        FinalizeLanguages();
        RemoveTranslationHooks();
        FinalizeSkinEngine();
        engine::SetMediaLibraryFolder("");
        AppShutdown();
    }
    // The window for format Id with the task's values as the main window fills them.
    TSettingsForm* Open(int32_t Id, TMergeAll Merge = TMergeAll::No) {
        Settings.reset(CreateForm<TSettingsForm>(Application, Task, Merge));
        engine::TCustomProfileSettings* s = Settings->GetCustomSettings();
        s->FormatId = Id;
        if (TProfileItem* f = Settings->cbProfile->Pane()->Formats()->FindByID(Id)) {
            s->VideoFourCC = f->VideoEncoder;
            s->AudioFourCC = f->AudioEncoder;
            s->VideoWidth = f->Width;
            s->VideoHeight = f->Height;
            s->AudioSampleRate = f->SampleRate;
            s->Channels = f->Channels;
        }
        Settings->Show();
        return Settings.get();
    }
    std::unique_ptr<TCustomProfileForm> Custom(TIdentList* InUse) {
        Picker = std::make_unique<TProfilePane>(nullptr);
        Picker->LoadDefaultProfiles();
        return std::unique_ptr<TCustomProfileForm>(
            CreateForm<TCustomProfileForm>(Application, InUse, Picker.get()));
    }

    TPrjEnv Env;
    engine::TMediaTaskMgr Mgr;
    engine::TMediaBaseTask* Task = nullptr;
    std::unique_ptr<TSettingsForm> Settings;
    std::unique_ptr<TProfilePane> Picker;
};

TEST(FormatRules, HDTablesSplitLimitsAndSizes) {
    const THDVideoPreset* p = FindHDVideoPreset("MMP4", "havc", "1280*720");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->DefaultBitrate, "10000");
    EXPECT_EQ(FindHDVideoPreset("TS  ", "HMP2", "1920*1080")->DefaultBitrate, std::string("30000"));
    EXPECT_EQ(FindHDVideoPreset("MMP4", "H264", "1280*720"), nullptr);
    const THDAudioPreset* a = FindHDAudioPreset("AC-3 Audio", 48000, 6);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->Bitrates, "256;320;512;640");
    EXPECT_EQ(FindHDAudioPreset("AC-3 Audio", 22050, 2), nullptr);
    struct {
        const char* FourCC;
        std::string Text;
        int Largest;
    } limits[] = {{"ZAVI", "1GB", 1024}, {"avi ", "2GB", 2048}, {"PSP ", "4GB", 4096}, {"MMP4", "", 999999}};
    for (const auto& l : limits) {
        EXPECT_EQ(SplitLimitOf(l.FourCC).Text, l.Text) << l.FourCC;
        EXPECT_EQ(SplitLimitOf(l.FourCC).LargestMB, l.Largest) << l.FourCC;
    }
    int w = 0, h = 0;
    ParseResolution("1000x700", w, h);
    EXPECT_EQ(w * 10000 + h, 1000 * 10000 + 700);
    ParseResolution("Keep original", w, h);
    EXPECT_EQ(w + h, 0);
    EXPECT_EQ(ChannelsOfText("5.1 Channels"), 6);
    EXPECT_EQ(ChannelsOfText("2 (Stereo)"), 2);
}

TEST(FormatRules, WhatACodecTakes) {
    const uint32_t mp3 = engine::StrToFourCC("MP3 "), ac3 = engine::StrToFourCC("AC3 ");
    EXPECT_TRUE(CodecTakesAudioBitrate(mp3, 320));
    EXPECT_FALSE(CodecTakesAudioBitrate(mp3, 384));
    EXPECT_FALSE(CodecTakesSampleRate(ac3, 22050));
    EXPECT_TRUE(CodecTakesChannels(ac3, 6));
    EXPECT_FALSE(CodecTakesChannels(mp3, 6));
    EXPECT_FALSE(CodecTakesFrameRate(engine::StrToFourCC("MP2V"), 15));
    EXPECT_TRUE(CodecTakesFrameRate(engine::StrToFourCC("MP2V"), 29.97));
    EXPECT_FALSE(CodecTakesPictureSize(engine::StrToFourCC("H263"), 320, 240));
    EXPECT_TRUE(CodecTakesPictureSize(engine::StrToFourCC("H263"), 176, 144));
}

TEST_F(FormatWindowsTest, AnHDFormatOffersItsPresetRatesAndLocksTheBoxes) {
    TSettingsForm* f = Open(20); // HD MP4 720p, H.264 HD
    EXPECT_EQ(Items(f->cboVFRate),
              (std::vector<std::string>{"23.97 fps", "24 fps", "25 fps", "29.97 fps", "30 fps"}));
    EXPECT_EQ(Selected(f->cboVFRate), "24 fps");
    const std::vector<std::string> rates = Items(f->cboVBRate);
    ASSERT_FALSE(rates.empty()) << "the format's bit rates";
    EXPECT_EQ(rates.front(), "8000 kbps");
    EXPECT_EQ(rates.back(), "20000 kbps");
    EXPECT_EQ(Selected(f->cboVBRate), "10000 kbps");
    EXPECT_TRUE(f->cboReso->ReadOnly());
    EXPECT_TRUE(f->cboVFRate->ReadOnly());
    EXPECT_FALSE(f->cbProfile->Enabled()) << "the format is the task's";
}

// Default puts back the format's own values over what was changed.
TEST_F(FormatWindowsTest, DefaultPutsBackTheFormatsValues) {
    TSettingsForm* f = Open(1); // MP4, H.264
    const std::string reso = f->cboReso->GetText(), rate = Selected(f->cboVBRate);
    f->cboReso->SetText("1000*700");
    f->cboVBRate->SetItemIndex(0);
    ASSERT_NE(Selected(f->cboVBRate), rate);
    f->btnDefaultClick(f->btnDefault);
    EXPECT_EQ(f->cboReso->GetText(), reso);
    EXPECT_EQ(Selected(f->cboVBRate), rate);
}

TEST_F(FormatWindowsTest, TypedSizesAreRoundedAndKeepOriginalStoresZero) {
    struct Case {
        std::string Reso, Rate;
        int W, H;
        double Fps;
    } cases[] = {{"1000*700", "25", 992, 688, 25},
                 {"Keep original", "Keep original frame rate", 0, 0, 0},
                 {"640*480", "29.97", 640, 480, 29.97}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Reso);
        TSettingsForm* f = Open(1); // MP4, H.264
        f->cboReso->SetText(c.Reso);
        f->cboVFRate->SetText(c.Rate);
        ASSERT_TRUE(f->SaveCustomSettings());
        const engine::TCustomProfileSettings* s = f->GetCustomSettings();
        EXPECT_EQ(s->VideoWidth, c.W);
        EXPECT_EQ(s->VideoHeight, c.H);
        EXPECT_NEAR(s->VideoFrameRate, c.Fps, 0.001);
    }
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(FormatWindowsTest, ValuesTheCodecCannotTakeAreRefused) {
    struct Case {
        int32_t Format;
        std::string Reso, Rate, Box;
    } cases[] = {{1, "640*480", "10", "bad rate"},
                 {1, "40*480", "25", "bad size"},
                 {6, "720*576", "15", "bad rate"},   // MPEG-2 knows only its standard rates
                 {32, "320*240", "15", "bad size"}}; // H.263 has five sizes
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Format);
        Boxes.clear();
        TSettingsForm* f = Open(c.Format);
        f->cboReso->SetText(c.Reso);
        f->cboVFRate->SetText(c.Rate);
        EXPECT_FALSE(f->SaveCustomSettings());
        EXPECT_EQ(Boxes, std::vector<std::string>{c.Box});
    }
    // The lists offer only what the codec takes: MPEG-2 video has no 15 fps, H.263 no 320*240.
    TSettingsForm* mpeg = Open(6);
    EXPECT_EQ(mpeg->cboVFRate->Items()->IndexOf("15"), -1);
    EXPECT_NE(mpeg->cboVFRate->Items()->IndexOf("25"), -1);
    TSettingsForm* phone = Open(32);
    EXPECT_EQ(phone->cboReso->Items()->IndexOf("320*240"), -1);
    // MP3 has no 384 kbps.
    TSettingsForm* avi = Open(3);
    EXPECT_EQ(avi->cboABRate->Items()->IndexOf("384"), -1);
    EXPECT_NE(avi->cboABRate->Items()->IndexOf("320"), -1);
    EXPECT_NE(avi->cboSRate->Items()->IndexOf("22050"), -1);
    // Another codec chosen: its own range, AC-3 up to 640 kbps and no 22050 Hz.
    const int ac3 = avi->cboAEnc->Items()->IndexOf("AC-3 Audio");
    ASSERT_GE(ac3, 0) << "the catalogue names the codec";
    avi->cboAEnc->SetItemIndex(ac3);
    avi->cboAEncChange(avi->cboAEnc);
    EXPECT_NE(avi->cboABRate->Items()->IndexOf("384"), -1);
    EXPECT_EQ(avi->cboSRate->Items()->IndexOf("22050"), -1);
    EXPECT_NE(avi->cboSRate->ItemIndex(), -1);
}

TEST_F(FormatWindowsTest, TypingFiltersAndTheThirtyFrameCap) {
    TSettingsForm* f = Open(1);
    f->cboVFRate->SetText("35");
    f->cboVFRateChange(f->cboVFRate);
    EXPECT_EQ(f->cboVFRate->GetText(), "30 fps");
    char key = 'a';
    f->cboResoKeyPress(nullptr, key);
    EXPECT_EQ(key, 0);
    key = 'x';
    f->cboResoKeyPress(nullptr, key);
    EXPECT_EQ(key, 'x');
    key = 'G';
    f->cbSplitMbKeyPress(nullptr, key);
    EXPECT_EQ(key, 0);
}

TEST_F(FormatWindowsTest, SplitRangeAndUnits) {
    struct Case {
        int32_t Format;
        bool BySize;
        std::string Text;
        bool Ok;
        int32_t Mode, Value;
        std::string Box, After;
    } cases[] = {
        {3, true, "3000", false, 0, 0, "between 1 and 2048 MB", "2048"},
        {1, true, "1.5GB", true, 2, 1572864, "", ""},
        {1, true, "700MB", true, 2, 700 * 1024, "", ""},
        {1, true, "1.5", false, 0, 0, "bad split", ""},
        {1, true, "0", false, 0, 0, "between 1 and 999999 MB", "1"},
        {1, false, "90", true, 1, 5400000, "", ""},
        {1, false, "", false, 0, 0, "between 1 and 999 MIN", "60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        Boxes.clear();
        TSettingsForm* f = Open(c.Format);
        ASSERT_TRUE(f->cbSplitEnable->Enabled());
        f->cbSplitEnable->SetChecked(true);
        f->rbSplitMb->SetChecked(c.BySize);
        f->rbSplitSec->SetChecked(!c.BySize);
        (c.BySize ? f->cbSplitMb : f->cbSplitSec)->SetText(c.Text);
        EXPECT_EQ(f->ApplySplitSettings(), c.Ok);
        EXPECT_EQ(Task->GetEditParams()->SplitMode, c.Mode);
        if (c.Ok) EXPECT_EQ(Task->GetEditParams()->SplitValue, c.Value);
        EXPECT_EQ(Boxes, c.Box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Box});
        if (!c.After.empty()) EXPECT_EQ((c.BySize ? f->cbSplitMb : f->cbSplitSec)->GetText(), c.After);
    }
    // An AVI tells its limit; merging disables the split.
    EXPECT_TRUE(Open(3)->lblSplitInfo->Visible());
    EXPECT_EQ(Open(3)->lblSplitInfo->Caption(), "split at 2GB");
    TSettingsForm* merged = Open(1, TMergeAll::Yes);
    EXPECT_FALSE(merged->cbSplitEnable->Enabled());
    EXPECT_TRUE(merged->ApplySplitSettings());
    EXPECT_EQ(Task->GetEditParams()->SplitMode, 0);
}

// ---- the custom formats window ----

bool Skipped(const std::string& File, const std::string& Element, const std::string& Id) {
    std::ifstream in(File);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const size_t at = text.find("<" + Element + " id=\"" + Id + "\"");
    if (at == std::string::npos) return false;
    const size_t end = text.find('>', at);
    return text.substr(at, end - at).find("skip=\"True\"") != std::string::npos;
}

TFSTreeListItem* Node(TCustomProfileForm* F, const std::string& Caption) {
    auto* rows = static_cast<TFSTreeListItems*>(F->lvProfileList->Items());
    for (int i = 0; i < rows->GetTotalCount(); ++i)
        if (rows->GetTotalItem(i)->Caption() == Caption) return rows->GetTotalItem(i);
    return nullptr;
}

TEST_F(FormatWindowsTest, SkipFlagsRoundTripAndAUsedFormatStaysOn) {
    TIdentList inUse;
    inUse.Add(40, 0); // FLV Video is used by a task
    {
        auto f = Custom(&inUse);
        TFSTreeListItem* web = Node(f.get(), "Web Video");
        ASSERT_NE(web, nullptr);
        EXPECT_TRUE(web->Checked());
        // Every format of "Web Video" off, and "DVD and VCD" whole.
        web->SetChecked(false);
        f->lvProfileListCheckItem(f->lvProfileList, web, false);
        TFSTreeListItem* dvd = Node(f.get(), "DVD and VCD");
        dvd->SetChecked(false);
        f->lvProfileListCheckItem(f->lvProfileList, dvd, false);
        EXPECT_FALSE(Node(f.get(), "DVD Video PAL")->Checked());
        ASSERT_TRUE(f->SaveCustomProfiles());
        EXPECT_TRUE(f->InUseUnchecked());
    }
    EXPECT_TRUE(Skipped(Env.Program("profile.dat"), "category", "6"));
    EXPECT_FALSE(Skipped(Env.Program("profile.dat"), "category", "5")) << "the used format keeps it";
    EXPECT_FALSE(Skipped(Env.Program("format.dat"), "FormatInfo", "40"));
    EXPECT_TRUE(Skipped(Env.Program("format.dat"), "FormatInfo", "41"));
    EXPECT_TRUE(Skipped(Env.Program("format.dat"), "FormatInfo", "50"));
    // Read back: the boxes show what was saved, and the picker no longer offers the category.
    auto again = Custom(&inUse);
    EXPECT_FALSE(Node(again.get(), "DVD and VCD")->Checked());
    EXPECT_TRUE(Node(again.get(), "MP4 Video (H.264)")->Checked());
    EXPECT_EQ(Picker->Categories()->IndexOfID(6), -1);
    EXPECT_EQ(Picker->Formats()->FindByID(50), nullptr);
    EXPECT_NE(Picker->Formats()->FindByID(40), nullptr);
}

TEST_F(FormatWindowsTest, CategoryIconsArePositionsInTheIconFile) {
    TIdentList inUse;
    auto f = Custom(&inUse);
    ASSERT_GE(f->IconIds().size(), 9u);
    EXPECT_EQ(f->IconIds()[0], "Recent");
    EXPECT_EQ(Node(f.get(), "HD Video")->ImageIndex(), 2);
    EXPECT_EQ(Node(f.get(), "Audio")->ImageIndex(), 6);
}

TEST_F(FormatWindowsTest, NothingCheckedKeepsTheFirstFormatOn) {
    TIdentList inUse;
    inUse.Add(1, 0);
    auto f = Custom(&inUse);
    f->btnDisableAllClick(nullptr);
    EXPECT_TRUE(f->Modified());
    f->btnOkClick(nullptr);
    f->SetModalResult(mrOk);
    bool close = true;
    f->SkinFormCloseQuery(f.get(), close);
    EXPECT_TRUE(close);
    EXPECT_EQ(Boxes, std::vector<std::string>{"one stays"});
    EXPECT_FALSE(Skipped(Env.Program("format.dat"), "FormatInfo", "1"));
    EXPECT_TRUE(Skipped(Env.Program("format.dat"), "FormatInfo", "2"));
    EXPECT_FALSE(Skipped(Env.Program("profile.dat"), "category", "2"));
    EXPECT_TRUE(Skipped(Env.Program("profile.dat"), "category", "3"));
}

// Without a format in use nothing is kept on over the user's choice: no tip, every format off.
TEST_F(FormatWindowsTest, NothingCheckedAndNothingInUseSavesEveryFormatOff) {
    TIdentList inUse;
    auto f = Custom(&inUse);
    f->btnDisableAllClick(nullptr);
    f->btnOkClick(nullptr);
    f->SetModalResult(mrOk);
    bool close = true;
    f->SkinFormCloseQuery(f.get(), close);
    EXPECT_TRUE(close);
    EXPECT_EQ(Boxes, std::vector<std::string>{});
    for (const char* id : {"1", "2", "40"})
        EXPECT_TRUE(Skipped(Env.Program("format.dat"), "FormatInfo", id)) << id;
    EXPECT_TRUE(Skipped(Env.Program("profile.dat"), "category", "2"));
}

TEST_F(FormatWindowsTest, TheCloseBoxAsksAndAReadOnlyFolderKeepsTheFilesWhole) {
    TIdentList inUse;
    inUse.Add(1, 0);
    const std::string before = ReadWholeFile(Env.Program("format.dat"));
    for (int answer : {mrCancel, mrNo}) {
        auto f = Custom(&inUse);
        f->btnDisableAllClick(nullptr);
        BoxAnswer = answer;
        Boxes.clear();
        f->SetModalResult(mrCancel);
        bool close = true;
        f->SkinFormCloseQuery(f.get(), close);
        EXPECT_EQ(Boxes, std::vector<std::string>{"save?"});
        EXPECT_EQ(close, answer == mrNo);
    }
    EXPECT_EQ(ReadWholeFile(Env.Program("format.dat")), before);
    // Yes: saved, and the window closes with OK.
    {
        auto f = Custom(&inUse);
        f->btnDisableAllClick(nullptr);
        BoxAnswer = mrYes;
        Boxes.clear();
        f->SetModalResult(mrCancel);
        bool close = false;
        f->SkinFormCloseQuery(f.get(), close);
        ASSERT_FALSE(Boxes.empty());
        EXPECT_EQ(Boxes[0], "save?");
        EXPECT_TRUE(close);
        EXPECT_EQ(f->ModalResult(), mrOk);
    }
    EXPECT_NE(ReadWholeFile(Env.Program("format.dat")), before) << "the choice is saved";
    EXPECT_TRUE(Skipped(Env.Program("format.dat"), "FormatInfo", "41"));
    EXPECT_FALSE(Skipped(Env.Program("format.dat"), "FormatInfo", "1")) << "the used format stays on";
    const std::string saved = ReadWholeFile(Env.Program("format.dat"));
    // A folder that cannot be written and a full disk: said, and both files stay whole.
    const std::vector<std::string> names = Names(Env.Program());
    for (const char* where : {"read-only folder", "full disk"}) {
        SCOPED_TRACE(where);
        auto f = Custom(&inUse);
        f->btnDisableAllClick(nullptr);
        BoxAnswer = mrOk;
        Boxes.clear();
        {
            std::optional<TReadOnlyFolder> readOnly;
            std::optional<TFullDisk> full;
            if (where[0] == 'r')
                readOnly.emplace(Env.Program(), Env.Home());
            else
                full.emplace();
            EXPECT_FALSE(f->SaveCustomProfiles());
        }
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].rfind("cannot save: ", 0), 0u) << Boxes[0];
        EXPECT_EQ(ReadWholeFile(Env.Program("format.dat")), saved) << "the old file is whole";
        EXPECT_EQ(Names(Env.Program()), names) << "nothing half-written is left";
    }
}

// The built-in form's own texts, which the language file replaces.
TEST_F(FormatWindowsTest, TheCustomFormatsFormsBuiltInTexts) {
    const TBuiltInForm* form = FindBuiltInForm("TCustomProfileForm");
    ASSERT_NE(form, nullptr);
    TCustomProfileForm f(nullptr, nullptr, nullptr);
    TMemoryStream s;
    s.WriteBuffer(form->Data, static_cast<int32_t>(form->Size));
    s.SetPosition(0);
    ReadFormStream(s, &f);
    EXPECT_EQ(f.Caption(), "CustomProfile");
    EXPECT_EQ(f.btnEnableAll->Caption(), "EnableAll");
    EXPECT_EQ(f.btnDisableAll->Caption(), "DisableAll");
    EXPECT_EQ(f.btnOk->Caption(), "Ok");
    EXPECT_EQ(f.btnCancel->Caption(), "Cancel");
}

TEST_F(FormatWindowsTest, UserFormatsLiveWhereTheSettingsAre) {
    // Writable program folder: beside the program, as before.
    TProfilePane writable(nullptr);
    writable.LoadDefaultProfiles();
    EXPECT_EQ(writable.Catalogue()->UserFormatFile(), Env.Program("UserFormats.dat"));
    // Installed: the program folder cannot be written, and the user's formats go to the
    // settings folder and are read from there.
    std::string file;
    {
        TReadOnlyFolder installedFolder(Env.Program(), Env.Home());
        TProfilePane installed(nullptr);
        installed.LoadDefaultProfiles();
        file = installed.Catalogue()->UserFormatFile();
        EXPECT_EQ(file, GetAppDataFolder(TAppDataKind::Config) + "UserFormats.dat");
        installed.AddUserFormat(*installed.Formats()->FindByID(1), "Mine");
        EXPECT_NO_THROW(installed.SaveUserFormats());
        TProfilePane reread(nullptr);
        reread.LoadDefaultProfiles();
        ASSERT_EQ(reread.UserFormats()->GetCount(), 1);
        EXPECT_EQ(reread.UserFormats()->GetItem(0)->Name, "Mine");
    }
    EXPECT_EQ(file.rfind(Env.Home(), 0), 0u) << file;
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(Env.Program("UserFormats.dat")));
}

} // namespace
