#pragma once
// A small catalogue written by the test, and a form on the headless window layer holding the
// profile edit with its picker; input is injected at screen points.
#include "skin/SkinEngine.h"
#include "vcl/Forms.h"
#include "win/WinSystem.h"
#include "workspace/picker/ProfileEdit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace pickertest {

class TTestClock : public IWinClock {
public:
    uint64_t NowMs() override { return Now; }
    uint64_t Now = 100000;
};

inline std::string MakeTempFolder() {
    std::string t = (std::filesystem::temp_directory_path() / "picker-XXXXXX").string();
    return mkdtemp(t.data()) ? t : std::string();
}

inline void WriteFile(const std::string& file, const std::string& text) {
    std::ofstream(file) << text;
}

// A format element: with a size and a bit rate it is a video format, else an audio one.
inline std::string Format(int id, int category, const std::string& name, const std::string& description,
                          bool video = true, const std::string& icon = "MP4") {
    std::string enc = video ? "<Width>640</Width><Height>480</Height><VideoBitrate>1000000</VideoBitrate>"
                            : "<SampleRate>44100</SampleRate><AudioBitrate>128000</AudioBitrate>";
    return "<FormatInfo id=\"" + std::to_string(id) + "\" icon=\"" + icon + "\" categoryid=\"" +
           std::to_string(category) + "\" FourCC=\"MMP4\" Format=\".mp4\"><name>" + name +
           "</name><description>" + description + "</description><EncParam>" + enc +
           "</EncParam></FormatInfo>\n";
}

// Categories: recent, video (ids 1-8), audio (ids 20, 21), long (id 40: a very long name),
// custom, all; the format 30 belongs to no category.
inline void WriteCatalogue(const std::string& dir) {
    WriteFile(dir + "/profile.dat", R"(<?xml version="1.0" encoding="UTF-8"?>
<profile>
  <category id="1" title="Recent" type="recent" icon="Recent"/>
  <category id="2" title="Video" icon="GeneralVideo"/>
  <category id="3" title="Audio" icon="Audio"/>
  <category id="4" title="Long" icon="All"/>
  <category id="98" title="Custom" type="custom" icon="Custom"/>
  <category id="99" title="All Formats" type="all" icon="All"/>
</profile>
)");
    std::string formats = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Product>\n";
    formats += Format(1, 2, "MP4", ""); // one line: the row is as high as the icon box
    for (int id = 2; id <= 8; ++id)
        formats += Format(id, 2, "Video " + std::to_string(id),
                          "A description long enough to wrap onto a second line in a narrow pane of formats");
    formats += Format(20, 3, "MP3", "Audio only", false, "MP3");
    formats += Format(21, 3, "AAC", "Audio only", false, "AAC");
    formats += Format(30, 0, "Loose", "In no category");
    formats += Format(
        40, 4, "A format whose name is far too long for the width the picker opens with at first", "Short");
    formats += "</Product>\n";
    WriteFile(dir + "/format.dat", formats);
}

class PickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetWinClock(&Clock);
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        HeadlessSetScreen({0, 0, 1024, 768}, {0, 0, 1024, 740});
        WinSetAnimations(false);
        InitSkinEngine();
        SkinEngine->SetSkinFolder(std::string(VC_PROGRAM_DIR) + "/Skin/Default");
        for (const char* f : {"Controls", "Pictures", "SkinForm"})
            SkinEngine->LoadSkinFile(f);
        Dir = MakeTempFolder();
        ASSERT_FALSE(Dir.empty());
        WriteCatalogue(Dir);
        Form = new TForm(nullptr);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(100, 400, 600, 200);
        Edit = new workspace::TQZProfileEdit(Form);
        Edit->SetParent(Form);
        Edit->SetSkinName("ComboBox");
        Edit->SetBounds(10, 10, 300, 26);
        Pane = Edit->Pane();
        workspace::ConfigureMainWindowPane(Pane);
        Pane->LoadProfiles(Dir + "/profile.dat", Dir + "/format.dat", Dir + "/UserFormats.dat");
        Edit->OnSelectItem = MakeEvent<&PickerTest::Selected>(this);
        Edit->OnProfileChange = MakeEvent<&PickerTest::Changed>(this);
        Edit->OnDeleteItem = MakeEvent<&PickerTest::Deleted>(this);
        Form->Show();
        Pump();
    }
    void TearDown() override {
        delete Form;
        FinalizeSkinEngine();
        AppShutdown();
        SetWinClock(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(Dir, ec);
    }
    void Selected(TObject*) { ++Selects; }
    void Changed(TObject*) { ++Changes; }
    void Deleted(TObject*, workspace::TProfileCategory* c, workspace::TProfileItem* f) {
        ++Deletes;
        DeletedCategory = c;
        DeletedId = f->GetEffectiveID();
    }
    static void Pump() { Application->ProcessMessages(); }

    void Open() {
        Edit->DropDown();
        Pump();
    }
    TPoint OnPane(int x, int y) { return Pane->ClientToScreen(TPoint{x, y}); }
    TPoint RowCentre(int row) {
        TRect r = Pane->ItemRect(row);
        return OnPane(r.Left + 60, (r.Top + r.Bottom) / 2);
    }
    void Move(const TPoint& p) {
        WinInjectMouseMove(p.X, p.Y);
        Pump();
    }
    void Press(const TPoint& p) {
        WinInjectMouseMove(p.X, p.Y);
        WinInjectMouseButton(TWinMouseButton::Left, true, p.X, p.Y);
        Pump();
    }
    void Release(const TPoint& p) {
        WinInjectMouseMove(p.X, p.Y);
        WinInjectMouseButton(TWinMouseButton::Left, false, p.X, p.Y);
        Pump();
        Clock.Now += 1000; // the next press is no double click
    }
    void Click(const TPoint& p) {
        Press(p);
        Release(p);
    }
    // A key pressed and released on the focused edit.
    void Key(UINT vk, UINT modifier = 0) {
        if (modifier) WinInjectKey(modifier, true);
        WinInjectKey(vk, true);
        Pump();
        WinInjectKey(vk, false);
        if (modifier) WinInjectKey(modifier, false);
        Pump();
    }
    int CategoryIndex(int id) { return Pane->Categories()->IndexOfID(id); }

    TTestClock Clock;
    std::string Dir;
    TForm* Form = nullptr;
    workspace::TQZProfileEdit* Edit = nullptr;
    workspace::TProfilePane* Pane = nullptr;
    int Selects = 0, Changes = 0, Deletes = 0;
    workspace::TProfileCategory* DeletedCategory = nullptr;
    int DeletedId = 0;
};

} // namespace pickertest
