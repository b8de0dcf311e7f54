// The program as a user runs it, on the real display (skipped without DISPLAY): two generated 20 s
// clips dropped on the main window, the burn button pressed, the tool window's Next, and in the DVD
// window a shipped template, the label "Holiday", PAL 16:9, the DVD folder, Start, all by
// synthetic input. The folder made is read back with libdvdread.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <unistd.h>

#include "tests/workspace/common/ProgramEndToEnd.h"
#include "tests/workspace/dvdcreate/DVDDiscFacts.h"
#include "tests/workspace/dvdcreate/DVDScenario.h"
#include "tests/workspace/dvdcreate/ProgramDVDDriver.h"

namespace fs = std::filesystem;
using namespace e2e;
using namespace dvdroad;

namespace {

// A folder of the user's own, chosen as the temporary folder: every file and folder in it with
// what it holds, to be found byte for byte the same whatever the DVD window did.
class BurnRoad : public DVDWindowRoad {
protected:
    using TSnapshot = std::map<std::string, std::string>;
    TSnapshot Snapshot() const {
        TSnapshot files;
        for (const auto& e : fs::recursive_directory_iterator(Chosen)) {
            const std::string rel = fs::relative(e.path(), Chosen).string();
            files[rel] = e.is_directory() ? std::string("<folder>") : ReadAll(e.path().string());
        }
        return files;
    }
    // The chosen folder holds a film and a folder of notes, and becomes the temporary folder.
    void ChooseUserFolderAsTemporary() {
        fs::create_directories(Chosen + "/2025");
        std::ofstream(Chosen + "/holiday.mp4", std::ios::binary) << std::string(100000, 'h');
        std::ofstream(Chosen + "/2025/notes.txt") << "the user's notes\n";
        const std::string ini = Program / "videoconverter.ini";
        std::string text = ReadAll(ini);
        const size_t at = text.find("[System]");
        ASSERT_NE(at, std::string::npos);
        const size_t eol = text.find('\n', at);
        text.insert(eol + 1, "TempFolder=" + Chosen + (text[eol - 1] == '\r' ? "\r\n" : "\n"));
        std::ofstream(ini, std::ios::binary) << text;
        Before = Snapshot();
    }
    // A clip added, the user's folder chosen: the DVD window opened on it shows its menu step.
    void OpenTheDVDWindowOnAClip(TProgramDriver& Driver, std::string Clip = {},
                                 const std::vector<std::string>& Env = {}) {
        if (Clip.empty()) Clip = PatternClip("e2e-dvd-320x240-20s.mp4", 20, "320x240");
        ASSERT_FALSE(Clip.empty());
        ASSERT_NO_FATAL_FAILURE(ChooseUserFolderAsTemporary());
        Start(Env);
        ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
        ASSERT_NO_FATAL_FAILURE(DropFiles({Clip}));
        ASSERT_NO_FATAL_FAILURE(OpenTheDVDWindow());
        ASSERT_TRUE(Driver.WaitFor("tstMenuEdit", 60)) << "the menu step is not shown";
    }
    // The run's own folder inside the chosen one, once it holds a title's bytes (in the file of
    // the title being converted, or the title converted).
    std::string RunFolderWithATitle() const {
        for (const auto& e : fs::directory_iterator(Chosen))
            if (e.path().filename().string().rfind("vc-work-", 0) == 0)
                for (const auto& f : fs::recursive_directory_iterator(e.path()))
                    if (f.path().filename().string().find(".mpg") != std::string::npos && f.file_size() > 0)
                        return e.path().string();
        return {};
    }
    // The menu pictures of every DVD window, wherever in the temporary folder each keeps them:
    // each file with its checksum.
    TSnapshot MenuPictures() const {
        TSnapshot pictures;
        std::error_code ec;
        for (auto e = fs::recursive_directory_iterator(Home / "tmp", ec); !ec && e != fs::end(e);
             e.increment(ec))
            if (e->is_regular_file() && e->path().parent_path().filename() == "DVDMenuThumbImage") {
                const std::string sum = ToolOutput({"sha256sum", e->path().string()});
                pictures[e->path().string()] = sum.substr(0, sum.find(' '));
            }
        return pictures;
    }
    const std::string Chosen = Home / "Videos";
    TSnapshot Before;
};

} // namespace

// With 4:3 chosen (as the window starts), the menu preview is the page's shape and the template
// fills it: no strip of the preview's dark ground is left beside the page.
TEST_F(BurnRoad, TheFourByThreeMenuPreviewIsFilledByTheTemplate) {
    const std::string clip = PatternClip("e2e-dvd-320x240-20s.mp4", 20, "320x240");
    ASSERT_FALSE(clip.empty());
    StartMain();
    ASSERT_NO_FATAL_FAILURE(DropFiles({clip}));
    ASSERT_NO_FATAL_FAILURE(OpenTheDVDWindow());
    TProgramDriver driver;
    ASSERT_TRUE(driver.WaitFor("tstMenuEdit", 60)) << "the menu step is not shown";
    // The template's page is drawn once its pictures are read: the preview settles.
    const TRect area = driver.Locate("PlayPanel");
    ASSERT_GT(area.Right, area.Left);
    const int w = area.Right - area.Left, h = area.Bottom - area.Top;
    const std::string now = SteadyPixels(area.Left, area.Top, w, h);
    EXPECT_TRUE(Shot("DVDCreate_menu_preview_4x3.png"));
    ASSERT_EQ(now.size(), static_cast<size_t>(w) * h * 3);
    // The preview's ground ($00302820: red 0x20, green 0x28, blue 0x30) in whole columns.
    int groundColumns = 0;
    for (int x = 0; x < w; ++x) {
        int ground = 0;
        for (int y = 0; y < h; ++y) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(now.data()) + (y * w + x) * 3;
            ground += std::abs(p[0] - 0x20) + std::abs(p[1] - 0x28) + std::abs(p[2] - 0x30) < 24;
        }
        groundColumns += ground > h * 9 / 10;
    }
    EXPECT_LT(groundColumns, w / 50) << "columns of the preview left to its dark ground";
    EXPECT_TRUE(Running());
}

TEST_F(BurnRoad, TwoClipsFromTheMainWindowToAHolidayDVDFolder) {
    std::vector<std::string> clips;
    for (const char* name : {"first.mp4", "second.mp4"}) {
        const std::string clip = PatternClip("e2e-dvd-320x240-20s.mp4", 20, "320x240");
        ASSERT_FALSE(clip.empty());
        clips.push_back(Sources / name);
        fs::copy_file(clip, clips.back());
    }
    ASSERT_NO_FATAL_FAILURE(ChooseUserFolderAsTemporary());
    StartMain();
    ASSERT_NO_FATAL_FAILURE(DropFiles(clips));

    TGeometry t;
    ASSERT_NO_FATAL_FAILURE(OpenTheToolWindow(t));
    EXPECT_TRUE(Shot("BurnRoad_tools.png"));
    ASSERT_TRUE(Click(t.X + 380 + 44, t.Y + 408 + 15)); // Next

    TProgramDriver driver;
    dvdscenario::TScenario scenario;
    scenario.TargetIndex = 0; // no burner here: the DVD folder heads the list
    scenario.OnStep = [](const std::string& Step) { Shot("BurnRoad_" + Step + ".png"); };
    std::string failure;
    ASSERT_TRUE(dvdscenario::RunHolidayScenario(driver, scenario, failure)) << failure;

    std::string made;
    for (const auto& e : fs::directory_iterator(Home / "Video Converter/Output"))
        if (e.is_directory()) made = e.path().string();
    ASSERT_FALSE(made.empty()) << "a DVD folder is made in the output folder";
    const dvddisc::TDiscFacts facts = dvddisc::ReadDisc(made);
    ASSERT_TRUE(facts.Opened) << made;
    EXPECT_TRUE(facts.FirstPlayGoesOn);
    EXPECT_EQ(facts.FirstMenuButtons, 2);
    EXPECT_EQ(facts.Titles, 2);
    ASSERT_EQ(facts.TitleSeconds.size(), 2u);
    for (double s : facts.TitleSeconds)
        EXPECT_NEAR(s, 20.0, 0.5);
    EXPECT_EQ(facts.Mpeg, 1) << "MPEG-2";
    EXPECT_EQ(facts.VideoFormat, 1) << "PAL";
    EXPECT_EQ(facts.PictureSize, 0) << "720 x 576";
    EXPECT_EQ(facts.Aspect, 3) << "16:9";
    EXPECT_EQ(facts.AudioFormat, 0) << "AC-3";
    EXPECT_TRUE(Running());
    // The titles were converted in a folder of the run's own inside the chosen temporary folder,
    // which is as the user left it.
    EXPECT_TRUE(WaitFor([&] { return Snapshot() == Before; }, kEventWaitSeconds))
        << "the chosen folder changed";
}

// The chosen temporary folder is a folder of the user's: Cancel on the DVD window's first step
// leaves every file in it as it was.
TEST_F(BurnRoad, CancelLeavesTheChosenTemporaryFolderAsItWas) {
    TProgramDriver driver;
    ASSERT_NO_FATAL_FAILURE(OpenTheDVDWindowOnAClip(driver));
    ASSERT_TRUE(dvdscenario::ClickCentre(driver, "btnCancel"));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Burn to DVD") == 0; }, kEventWaitSeconds))
        << "Cancel closes the window";
    EXPECT_EQ(Snapshot(), Before);
    EXPECT_TRUE(Running());
}

// The program killed while it converts the titles (held there by VC_TEST_PAUSE once the title's
// first bytes are in its file): the next start removes the run's own folder and the menu
// thumbnails, and nothing else of the chosen folder.
TEST_F(BurnRoad, AKilledRunLeavesTheChosenFolderAsItWasAfterTheNextStart) {
    const std::string held = Home / "held-in-title";
    TProgramDriver driver;
    ASSERT_NO_FATAL_FAILURE(OpenTheDVDWindowOnAClip(driver, {}, {"VC_TEST_PAUSE=encode-written:" + held}));
    ASSERT_TRUE(dvdscenario::ClickCentre(driver, "btnStart"));
    ASSERT_TRUE(driver.WaitFor("tstDVDBurn", kEventWaitSeconds)) << "Next did not show the output step";
    ASSERT_TRUE(dvdscenario::ClickCentre(driver, "cmbDVDBurnType") &&
                driver.WaitFor("cmbDVDBurnType#0", kEventWaitSeconds));
    ASSERT_TRUE(dvdscenario::ClickCentre(driver, "cmbDVDBurnType#0")); // the DVD folder
    ASSERT_TRUE(dvdscenario::ClickCentre(driver, "btnStart"));
    ASSERT_TRUE(WaitFor([&] { return fs::exists(held); }, 240)) << "no title is converted";
    const std::string run = RunFolderWithATitle();
    ASSERT_FALSE(run.empty()) << "no title is converted in a folder of the run's own";
    EXPECT_FALSE(MenuPictures().empty()) << "the menu's thumbnails are made";
    kill(Pid, SIGKILL);
    waitpid(Pid, nullptr, 0);
    Pid = -1;
    ASSERT_TRUE(fs::exists(run));
    StartMain();
    EXPECT_FALSE(fs::exists(run));
    EXPECT_EQ(Snapshot(), Before);
    EXPECT_TRUE(MenuPictures().empty()) << "the thumbnails of the killed run are left";
}

// The program killed while it authors the DVD into the DVD folder it made in the output folder
// (held there by VC_TEST_PAUSE at the build's first progress): the next start removes that folder,
// still empty, and the build's own, and leaves the output and the chosen folders as they were.
TEST_F(BurnRoad, AKilledBuildLeavesNoDVDFolderAfterTheNextStart) {
    const fs::path output = Home / "Video Converter/Output";
    fs::create_directories(output);
    std::ofstream(output / "mine.txt") << "the user's own file\n";
    fs::create_directory(output / "20200101000000"); // the user's, though of the program's shape
    auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(output))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = listing();
    const std::string held = Home / "held-in-build";
    TProgramDriver driver;
    ASSERT_NO_FATAL_FAILURE(OpenTheDVDWindowOnAClip(
        driver, PatternClip("e2e-dvd-320x240-4s.mp4", 4, "320x240"), {"VC_TEST_PAUSE=dvd-build:" + held}));
    ASSERT_TRUE(dvdscenario::ClickCentre(driver, "btnStart"));
    ASSERT_TRUE(driver.WaitFor("tstDVDBurn", kEventWaitSeconds)) << "Next did not show the output step";
    ASSERT_TRUE(dvdscenario::ClickCentre(driver, "cmbDVDBurnType") &&
                driver.WaitFor("cmbDVDBurnType#0", kEventWaitSeconds));
    ASSERT_TRUE(dvdscenario::ClickCentre(driver, "cmbDVDBurnType#0")); // the DVD folder
    ASSERT_TRUE(dvdscenario::ClickCentre(driver, "btnStart"));
    ASSERT_TRUE(WaitFor([&] { return fs::exists(held); }, 240)) << "the build does not start";
    kill(Pid, SIGKILL);
    waitpid(Pid, nullptr, 0);
    Pid = -1;
    std::string made;
    for (const std::string& name : listing())
        if (name.size() == 14 && name != "20200101000000") made = name;
    ASSERT_FALSE(made.empty()) << "the kill left the DVD folder of the build";
    EXPECT_TRUE(fs::is_empty(output / made));

    StartMain();
    EXPECT_EQ(listing(), before) << "the output folder is as it was";
    EXPECT_EQ(Snapshot(), Before) << "the chosen temporary folder is as it was";
    const std::string log = ReadAll(Program / "Log/Log.txt");
    EXPECT_NE(log.find("the empty DVD folder \"" + (output / made).string() + "\""), std::string::npos)
        << log;
}

// The menu label's Font button opens the program's own skinned font window; the keys find a
// family, a style and a size, Enter takes them and the menu's label is drawn anew in that font.
TEST_F(BurnRoad, TheMenuLabelsFontIsChosenByKeysInTheSkinnedFontWindow) {
    const std::string clip = PatternClip("e2e-dvd-320x240-20s.mp4", 20, "320x240");
    ASSERT_FALSE(clip.empty());
    StartMain();
    ASSERT_NO_FATAL_FAILURE(DropFiles({clip}));
    ASSERT_NO_FATAL_FAILURE(OpenTheDVDWindow());
    TProgramDriver driver;
    ASSERT_TRUE(driver.WaitFor("tstMenuEdit", 60)) << "the menu step is not shown";
    const TRect page = driver.Locate("tstMenuEdit");
    auto pagePixels = [&] {
        return ScreenPixels(page.Left, page.Top, page.Right - page.Left, page.Bottom - page.Top);
    };
    const std::string before = pagePixels();
    ASSERT_TRUE(dvdscenario::ClickCentre(driver, "btnMenuLabelFont"));
    unsigned long font = 0;
    ASSERT_TRUE(WaitFor([&] { return (font = FindWindow("Font")) != 0; }, kEventWaitSeconds))
        << "the font window opens";
    const TGeometry f = Geometry(font);
    const std::string opened = SteadyPixels(f.X, f.Y, f.Width, f.Height);
    // The family box names the family the list shows chosen, and the label's size (the
    // template's 30, between the usual sizes) is chosen in the size list: one row of it stands
    // out from the list's ground, read down a column right of the numbers.
    const TGeometry fc = Client(font, 520, 464);
    // Right of where the caret of an empty box stands, over the name's letters.
    EXPECT_FALSE(ScreenBlank(fc.X + 30, fc.Y + 34, 60, 16)) << "the family box is empty";
    const std::vector<TRgb> column = ScreenColours(fc.X + 420 + 50, fc.Y + 62, 1, 196);
    ASSERT_EQ(column.size(), 196u);
    const TRgb ground = *std::max_element(column.begin(), column.end(), [&](const TRgb& a, const TRgb& b) {
        auto many = [&](const TRgb& c) {
            return std::count_if(column.begin(), column.end(),
                                 [&](const TRgb& d) { return NearColour(c, d, 30); });
        };
        return many(a) < many(b);
    });
    const int marked = static_cast<int>(std::count_if(
        column.begin(), column.end(), [&](const TRgb& c) { return !NearColour(c, ground, 30); }));
    EXPECT_GE(marked, 10) << "no size is chosen in the list";
    ASSERT_TRUE(RunTool({"xdotool", "type", "--delay", "40", "dejavu ser"}));
    ASSERT_TRUE(
        RunTool({"xdotool", "key", "--delay", "60", "Tab", "Tab", "Down", "Tab", "Down", "Down", "Down"}));
    // The keys' choices shown in the window.
    EXPECT_TRUE(
        WaitFor([&] { return ScreenPixels(f.X, f.Y, f.Width, f.Height, TSampleDepth::Eight) != opened; },
                kEventWaitSeconds));
    SteadyPixels(f.X, f.Y, f.Width, f.Height);
    EXPECT_TRUE(Shot("BurnRoad_font_window.png"));
    ASSERT_TRUE(RunTool({"xdotool", "key", "Return"}));
    EXPECT_TRUE(WaitFor([&] { return FindWindow("Font") == 0; }, kEventWaitSeconds))
        << "Enter takes the font";
    EXPECT_TRUE(WaitFor([&] { return pagePixels() != before; }, kEventWaitSeconds))
        << "the menu's label is drawn anew";
    Shot("BurnRoad_font_applied.png");
    EXPECT_TRUE(Running());
}

namespace {

struct TRateCase {
    const char* Name;
    const char* Noise; // the noise filter over the test pattern
    bool Fits;         // the encoder can hold a DVD's rate on it (random pixels it cannot)
};

class DVDTitleRate : public BurnRoad, public ::testing::WithParamInterface<TRateCase> {};

// The reason the program gives, as the English language file words it, up to the rate.
std::string OverRateWords() {
    const std::string lang = ReadAll(std::string(VC_SOURCE_DIR) + "/data/Languages/ENU.dat");
    const std::string open = "<INF_DVDTitleOverRate>";
    const size_t from = lang.find(open);
    if (from == std::string::npos) return {};
    const std::string text = lang.substr(from + open.size(), lang.find("</", from) - from - open.size());
    const size_t s = text.find("%s"), f = text.find("%.2f");
    return s == std::string::npos || f == std::string::npos ? std::string() : text.substr(s + 2, f - s - 2);
}

// The pixels of a screen area, as RGB triples.
struct TArea {
    int X, Y, W, H;
    std::string Pixels;
    const unsigned char* At(int Dx, int Dy) const {
        return reinterpret_cast<const unsigned char*>(Pixels.data()) + (static_cast<size_t>(Dy) * W + Dx) * 3;
    }
};
TArea Grab(int X, int Y, int W, int H) {
    return {X, Y, W, H, ScreenPixels(X, Y, W, H, TSampleDepth::Eight)};
}
int Distance(const unsigned char* A, const unsigned char* B) {
    return std::abs(A[0] - B[0]) + std::abs(A[1] - B[1]) + std::abs(A[2] - B[2]);
}

} // namespace

// A PAL 4:3 DVD at High quality from a few seconds of lossless noise, by the user's road: a title
// a player could not read in time (more than the disc's 10.08 Mbit/s in some second, packs and
// sound included) never becomes a DVD. Either every title fits, read back sector by sector with
// libdvdread, or the build fails with the reason from the language file and leaves no folder.
TEST_P(DVDTitleRate, EveryTitleFitsTheDiscRateOrNoDVDIsMade) {
    const TRateCase& c = GetParam();
    const std::string source = Sources / (std::string(c.Name) + ".mkv");
    const std::string made = media::test::GeneratedFile(
        std::string("e2e-dvd-noise-") + c.Name + "-3s.mkv",
        {"-f", "lavfi", "-i", std::string("testsrc2=size=720x576:rate=25:duration=3,") + c.Noise, "-f",
         "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=3", "-c:v", "ffv1", "-c:a", "flac",
         "-shortest"});
    ASSERT_FALSE(made.empty());
    fs::copy_file(made, source);
    StartMain();
    ASSERT_NO_FATAL_FAILURE(DropFiles({source}));
    ASSERT_NO_FATAL_FAILURE(OpenTheDVDWindow());
    TProgramDriver driver;
    dvdscenario::TScenario scenario;
    scenario.Wide = false;
    scenario.TargetIndex = 0; // the DVD folder
    scenario.OnStep = [&](const std::string& Step) {
        if (Step == "report") Shot(std::string("DVDTitleRate_") + c.Name + "_report.png");
    };
    std::string failure;
    ASSERT_TRUE(dvdscenario::RunHolidayScenario(driver, scenario, failure)) << failure;

    const fs::path output = Home / "Video Converter/Output";
    std::vector<std::string> folders;
    for (const auto& e : fs::directory_iterator(output))
        if (e.is_directory()) folders.push_back(e.path().string());
    const std::string log = ReadAll(Program / "Log/Log.txt");
    const std::string words = OverRateWords();
    ASSERT_FALSE(words.empty());
    const size_t said = log.find(words);
    for (const auto& folder : folders) {
        const std::vector<int64_t> busiest = dvddisc::TitleBusiestSeconds(folder);
        ASSERT_EQ(busiest.size(), 1u) << folder;
        RecordProperty("busiest_second_kbit", std::to_string(busiest[0] / 1000));
        std::printf("%s: the title's busiest second %.2f Mbit/s\n", c.Name, busiest[0] / 1e6);
        EXPECT_LE(busiest[0], 10080000) << "a DVD was made whose title a player cannot read in time";
    }
    if (c.Fits) {
        EXPECT_EQ(folders.size(), 1u) << "the DVD folder is made";
        EXPECT_EQ(said, std::string::npos) << log;
    } else {
        EXPECT_TRUE(folders.empty()) << "no DVD folder is left of a failed build";
        ASSERT_NE(said, std::string::npos) << "the reason is given: " << log;
        const double mbit = std::atof(log.c_str() + said + words.size());
        RecordProperty("busiest_second_kbit", std::to_string(static_cast<int>(mbit * 1000)));
        std::printf("%s: no DVD, the title's busiest second %.2f Mbit/s\n", c.Name, mbit);
        EXPECT_GT(mbit, 10.08);
    }
    EXPECT_TRUE(Running());
}

INSTANTIATE_TEST_SUITE_P(
    Noise, DVDTitleRate,
    ::testing::Values(
        TRateCase{"Grain", "noise=alls=100:allf=t", true},
        TRateCase{"Random", "format=yuv420p,geq=lum='random(1)*255':cb='random(2)*255':cr='random(3)*255'",
                  false}),
    [](const ::testing::TestParamInfo<TRateCase>& i) { return std::string(i.param.Name); });

// The tool window lists the tasks right under its "Burn to DVD:" header, with no empty band where
// the device row of the copy window stands and no sideways scroll bar for a few pixels; in the DVD
// window the chosen template is framed round its picture, its caption left unmarked.
TEST_F(BurnRoad, TheToolListFillsItsWindowAndTheChosenTemplateIsFramed) {
    const std::string clip = PatternClip("e2e-dvd-320x240-20s.mp4", 20, "320x240");
    ASSERT_FALSE(clip.empty());
    // More rows than the list shows: its vertical scroll bar takes room from the columns.
    std::vector<std::string> clips;
    for (int i = 0; i < 16; ++i) {
        clips.push_back(Sources / ("clip " + std::to_string(i) + ".mp4"));
        fs::copy_file(clip, clips.back());
    }
    StartMain();
    ASSERT_NO_FATAL_FAILURE(DropFiles(clips));
    TGeometry t;
    ASSERT_NO_FATAL_FAILURE(OpenTheToolWindow(t));
    EXPECT_TRUE(Shot("BurnRoad_tools_list.png"));
    // Between the header (18 high, 24 from the top) and the list's old top at 74: the list, not
    // the window's ground.
    const TArea band = Grab(t.X + 40, t.Y + 56, 480, 12);
    ASSERT_EQ(band.Pixels.size(), 480u * 12 * 3);
    const TArea groundPixel = Grab(t.X + 8, t.Y + 60, 1, 1);
    int groundLike = 0;
    for (int y = 0; y < band.H; ++y)
        for (int x = 0; x < band.W; ++x)
            groundLike += Distance(band.At(x, y), groundPixel.At(0, 0)) < 12;
    EXPECT_LT(groundLike, band.W * band.H / 2) << "an empty band of the window's ground under the header";
    // The list's bottom strip, where a horizontal scroll bar would stand, shows rows: inside the
    // Source column, past its names, only the rows' own grounds.
    const TArea rows = Grab(t.X + 16 + 250, t.Y + 100, 1, 200),
                strip = Grab(t.X + 150, t.Y + 356 - 9, 190, 1);
    ASSERT_EQ(strip.Pixels.size(), 190u * 3);
    int unlike = 0;
    for (int x = 0; x < strip.W; ++x) {
        int nearest = 1000;
        for (int y = 0; y < rows.H; ++y)
            nearest = std::min(nearest, Distance(strip.At(x, 0), rows.At(0, y)));
        unlike += nearest > 24;
    }
    EXPECT_LT(unlike, 10) << "a horizontal scroll bar at the list's bottom";

    ASSERT_TRUE(Click(t.X + 380 + 44, t.Y + 408 + 15)); // Next
    TProgramDriver driver;
    ASSERT_TRUE(driver.WaitFor("tstMenuEdit", 60)) << "the menu step is not shown";
    // The second template ("Slate") is the chosen one as the window opens: a frame of one grey
    // (the list does not have the keyboard) runs down beside its picture, and no light fill of
    // a selection lies under its caption.
    const TRect cell = driver.Locate("lvMenuTemplates#1");
    ASSERT_GT(cell.Right, cell.Left);
    const int ax = cell.Left - 10, ay = cell.Top - 10, aw = cell.Right - cell.Left + 20,
              ah = cell.Bottom - cell.Top + 30;
    const unsigned char frame[3] = {0x80, 0x80, 0x80}, face[3] = {0xD4, 0xD0, 0xC8},
                        light[3] = {0xDC, 0xE8, 0xFD};
    int longestRun = 0, filled = 0;
    auto measure = [&](const TArea& Around) {
        longestRun = 0, filled = 0;
        for (int x = 0; x < Around.W; ++x)
            for (int y = 0, run = 0; y < Around.H; ++y) {
                run = Distance(Around.At(x, y), frame) < 8 ? run + 1 : 0;
                longestRun = std::max(longestRun, run);
                // Below the list's top edge, which is drawn in the same grey as a selection's fill.
                filled +=
                    y >= 14 && (Distance(Around.At(x, y), face) < 8 || Distance(Around.At(x, y), light) < 8);
            }
    };
    // The list is drawn with its templates' pictures, read after the window shows: once the frame
    // stands, what is around it is measured when it holds still.
    WaitFor(
        [&] {
            measure(Grab(ax, ay, aw, ah));
            return longestRun >= 28;
        },
        kEventWaitSeconds);
    measure({ax, ay, aw, ah, SteadyPixels(ax, ay, aw, ah)});
    EXPECT_TRUE(Shot("DVDCreate_templates.png"));
    EXPECT_GE(longestRun, 28) << "a frame beside the chosen template's picture";
    EXPECT_LT(filled, 40) << "pixels of a selection's fill (under the caption)";
}

// The program run twice by one user, each with its DVD window open on a clip of the same name
// but other pictures: the second window neither empties nor replaces the first one's menu
// pictures, nor does its Cancel (nor its start-up clean-up) remove them; each window's Cancel
// takes away only its own.
TEST_F(BurnRoad, TwoProgramsKeepTheirOwnMenuPictures) {
    const std::string pattern = PatternClip("e2e-dvd-320x240-20s.mp4", 20, "320x240");
    const std::string bars = media::test::GeneratedFile(
        "e2e-dvd-bars-320x240-8s.mp4", {"-f", "lavfi", "-i", "smptebars=size=320x240:rate=25:duration=8",
                                        "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
    ASSERT_FALSE(pattern.empty());
    ASSERT_FALSE(bars.empty());
    for (const char* folder : {"a", "b"})
        fs::create_directories(Sources / folder);
    fs::copy_file(pattern, Sources / "a/holiday.mp4");
    fs::copy_file(bars, Sources / "b/holiday.mp4");

    StartMain();
    const pid_t first = Pid;
    ASSERT_NO_FATAL_FAILURE(DropFiles({Sources / "a/holiday.mp4"}));
    ASSERT_NO_FATAL_FAILURE(OpenTheDVDWindow());
    TProgramDriver firstWindow(first);
    ASSERT_TRUE(firstWindow.WaitFor("tstMenuEdit", 60)) << "the first menu step is not shown";
    const TSnapshot before = MenuPictures();
    ASSERT_FALSE(before.empty()) << "the first window made no menu picture";

    // The second program; the first is killed when the test ends, whatever happens.
    struct TKill {
        pid_t Pid;
        ~TKill() {
            if (Pid > 0) kill(Pid, SIGKILL), waitpid(Pid, nullptr, 0);
        }
    } firstProgram{first};
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NE(Pid, first);
    ASSERT_NO_FATAL_FAILURE(DropFiles({Sources / "b/holiday.mp4"}));
    ASSERT_NO_FATAL_FAILURE(OpenTheDVDWindow());
    TProgramDriver secondWindow(Pid);
    ASSERT_TRUE(secondWindow.WaitFor("tstMenuEdit", 60)) << "the second menu step is not shown";
    Shot("BurnRoad_two_programs.png");
    const TSnapshot both = MenuPictures();
    for (const auto& [file, sum] : before) {
        ASSERT_TRUE(both.count(file)) << file << " of the first window is gone";
        EXPECT_EQ(both.at(file), sum) << file << " of the first window was replaced";
    }
    EXPECT_GT(both.size(), before.size()) << "the second window keeps pictures of its own";

    ASSERT_TRUE(dvdscenario::ClickCentre(secondWindow, "btnCancel"));
    ASSERT_TRUE(WaitFor([&] { return FindWindowOf(Pid, "Burn to DVD") == 0; }, kEventWaitSeconds))
        << "Cancel closes the window";
    // The window goes before the form whose pictures they are does.
    WaitFor([&] { return MenuPictures() == before; }, kEventWaitSeconds);
    EXPECT_EQ(MenuPictures(), before)
        << "the second window's Cancel took the first one's pictures or left its own";
    EXPECT_NE(FindWindowOf(first, "Burn to DVD"), 0u) << "the first window is still open";

    // The second program's main window came up over the first one's DVD window.
    ASSERT_TRUE(RunTool({"xdotool", "windowraise", std::to_string(FindWindowOf(first, "Burn to DVD"))}));
    firstWindow.Settle(); // drawn on top
    ASSERT_TRUE(dvdscenario::ClickCentre(firstWindow, "btnCancel"));
    ASSERT_TRUE(WaitFor([&] { return FindWindowOf(first, "Burn to DVD") == 0; }, kEventWaitSeconds));
    EXPECT_TRUE(WaitFor([&] { return MenuPictures().empty(); }, kEventWaitSeconds))
        << "the first window's Cancel leaves its pictures";
    EXPECT_TRUE(Running());
}
