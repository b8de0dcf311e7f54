// The format windows as a user reaches them in the running program, on the real display (skipped
// without DISPLAY): a generated 1080p clip dropped, the settings window opened by a click on the
// main window's settings button, 1280*720 typed and 1500 kbps chosen by keys, OK and Start: the
// output has that size and about that video bit rate. A category switched off in the custom
// formats window (opened by the picker's custom-format button) is gone from the picker at once
// and after the program starts again.
#include "tests/workspace/common/ProgramEndToEnd.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

// The settings and custom formats windows' client sizes (their built-in forms).
constexpr int SettingsWidth = 528, SettingsHeight = 404;
constexpr int CustomWidth = 384, CustomHeight = 440;

class FormatsEndToEnd : public ProgramEndToEnd {
protected:
    // The client origin of a window with that name and client size, once it shows.
    bool ClientOrigin(const std::string& Name, int Width, int Height, int& X, int& Y) {
        unsigned long id = 0;
        TGeometry g;
        if (!WaitFor([&] { return (id = FindWindow(Name)) != 0; }) || !SteadyGeometry(id, g)) return false;
        const int border = (g.Width - Width) / 2;
        X = g.X + border;
        Y = g.Y + g.Height - border - Height;
        return true;
    }
    bool Keys(const std::vector<std::string>& Names) {
        std::vector<std::string> args = {"xdotool", "key", "--delay", "60"};
        args.insert(args.end(), Names.begin(), Names.end());
        return RunTool(args);
    }
    bool Type(const std::string& Text) { return RunTool({"xdotool", "type", "--delay", "80", Text}); }
    // Opens the picker, shows the category of that row and chooses its first format; the id
    // the window then keeps as its recent format.
    int ChooseFirstFormatOfRow(int Row) {
        EXPECT_TRUE(Click(Left + 76 + 100, Top + 520 + 13));
        pickerclicks::TPickerWindow picker;
        EXPECT_TRUE(pickerclicks::FindPicker(picker));
        SteadyPixels(picker.X, picker.Y, picker.Width, picker.Height);
        // The program takes the two clicks in turn: the second meets the category's formats.
        EXPECT_TRUE(pickerclicks::ClickCategory(picker, Row));
        EXPECT_TRUE(pickerclicks::ClickFirstFormat(picker));
        EXPECT_TRUE(WaitFor([&] { return FindWindow("ProfilePane") == 0; }));
        int id = 0;
        WaitFor([&] {
            const std::string ini = ReadAll(Program / "videoconverter.ini");
            const size_t at = ini.find("RecentFormatId=");
            id = at == std::string::npos ? 0 : std::atoi(ini.c_str() + at + 15);
            return id != 0 && id != FLastChosen;
        });
        FLastChosen = id;
        return id;
    }
    int FLastChosen = 0;
};

std::string Probe(const std::string& File, const std::string& Entry) {
    return ToolOutput({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=" + Entry,
                       "-of", "csv=p=0", File});
}

TEST_F(FormatsEndToEnd, SizeAndBitRateChosenInTheSettingsWindowReachTheOutput) {
    // Noise keeps the encoder spending the whole budget, so the rate it reaches is the one asked.
    const std::string clip = media::test::GeneratedFile(
        "e2e-1920x1080-noise-10s.mp4",
        {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=10,noise=alls=8:allf=t", "-f",
         "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=10", "-c:v", "libx264", "-preset",
         "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    ASSERT_FALSE(clip.empty());
    const std::string source = Sources / "holiday.mp4";
    fs::copy_file(clip, source);
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles({source}));
    ASSERT_TRUE(Click(Left + 120, Top + 76 + 34)); // the row
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    ASSERT_TRUE(Click(Left + 504 + 42, Top + 519 + 14)); // Settings
    int x = 0, y = 0;
    ASSERT_TRUE(ClientOrigin("Settings", SettingsWidth, SettingsHeight, x, y)) << "the settings window opens";
    Shot("EndToEnd_settings_opened.png");
    // The resolution box (the video group at 12,48, the box at 104,62 in it): its text replaced.
    ASSERT_TRUE(Click(x + 12 + 104 + 60, y + 48 + 62 + 13));
    ASSERT_TRUE(Keys({"End", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace",
                      "BackSpace", "BackSpace", "BackSpace", "BackSpace"}));
    ASSERT_TRUE(Type("1280*720"));
    // Tab over the frame rate to the bit-rate list, where typing chooses the entry it begins.
    ASSERT_TRUE(Keys({"Tab", "Tab"}));
    ASSERT_TRUE(Type("1500"));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    Shot("EndToEnd_settings_chosen.png");
    ASSERT_TRUE(Click(x + 340 + 42, y + 360 + 14)); // OK
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Settings") == 0; })) << "OK closes the window";
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());

    const std::string out = Home / "Video Converter/Output/holiday.mp4";
    ASSERT_TRUE(fs::exists(out)) << "the output is made";
    EXPECT_EQ(Probe(out, "width,height"), "1280,720\n");
    const double kbps = std::atof(Probe(out, "bit_rate").c_str()) / 1000;
    EXPECT_NEAR(kbps, 1500, 1500 * 0.15);
}

TEST_F(FormatsEndToEnd, ACategorySwitchedOffIsGoneFromThePickerAndStaysGone) {
    ASSERT_NO_FATAL_FAILURE(StartMain());
    // Row 2 of the picker is "HD Video" as shipped: its first format is "HD MP4 Video 720p".
    EXPECT_EQ(ChooseFirstFormatOfRow(2), 20);
    // The current format counts as in use (the list is empty) and would keep its category on.
    EXPECT_EQ(ChooseFirstFormatOfRow(1), 1);
    // The custom-format button sits at the foot of the category column; its place follows the
    // measured column, so the foot is tried from the left until the window opens.
    ASSERT_TRUE(Click(Left + 76 + 100, Top + 520 + 13));
    pickerclicks::TPickerWindow picker;
    ASSERT_TRUE(pickerclicks::FindPicker(picker));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Shot("EndToEnd_picker_custom_button.png");
    bool opened = false;
    for (int dx = 20; dx < 200 && !opened; dx += 16) {
        if (FindWindow("ProfilePane") == 0) {
            ASSERT_TRUE(Click(Left + 76 + 100, Top + 520 + 13));
            ASSERT_TRUE(pickerclicks::FindPicker(picker));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        ASSERT_TRUE(pickerclicks::ClickScreen(picker.X + 1 + dx, picker.Y + picker.Height - 1 - 4 - 10));
        opened = WaitFor([&] { return FindWindow("Output Formats") != 0; }, 2);
    }
    ASSERT_TRUE(opened) << "the custom-format button opens the custom formats window";
    int x = 0, y = 0;
    ASSERT_TRUE(ClientOrigin("Output Formats", CustomWidth, CustomHeight, x, y));
    // Keys in the tree: the first category folded away, the next one ("HD Video") switched off.
    ASSERT_TRUE(Keys({"Down", "Left", "Down", "space"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    Shot("EndToEnd_custom_formats.png");
    ASSERT_TRUE(Click(x + 204 + 40, y + 400 + 14)); // OK
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Output Formats") == 0; })) << "OK closes the window";
    const std::string profiles = ReadAll(Program / "profile.dat");
    EXPECT_NE(profiles.find("id=\"3\" title=\"HD Video\" type=\"\" icon=\"HDVideo\" skip=\"True\""),
              std::string::npos)
        << profiles;
    // Now row 2 is "Phones and Tablets": its first format is "Smartphone Video".
    EXPECT_EQ(ChooseFirstFormatOfRow(2), 30);

    kill(Pid, SIGTERM);
    waitpid(Pid, nullptr, 0);
    Pid = -1;
    ASSERT_NO_FATAL_FAILURE(StartMain());
    EXPECT_EQ(ChooseFirstFormatOfRow(2), 30) << "still gone after a restart";
}

} // namespace
