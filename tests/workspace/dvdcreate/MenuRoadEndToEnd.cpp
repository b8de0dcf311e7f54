// The DVD window's menu step in the running program, on the real display (skipped without
// DISPLAY), driven by X input only: the menu music and the titles played in the preview are
// heard (the sound captured by SDL's disk driver), a long menu label is drawn whole in the
// preview and on the disc (the first picture of the menu's VOB), and "No Menu" makes a DVD whose
// first play starts its titles (read back with libdvdread).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

#include "tests/workspace/dvdcreate/DVDDiscFacts.h"
#include "tests/workspace/dvdcreate/ProgramDVDDriver.h"

namespace fs = std::filesystem;
using namespace e2e;
using namespace dvdroad;

namespace {

// A clip of the test pattern and a tone of its own, mono at 44.1 kHz.
std::string ToneClip(int Seconds, int Hertz) {
    const std::string d = std::to_string(Seconds), f = std::to_string(Hertz);
    return media::test::GeneratedFile(
        "e2e-dvd-tone" + f + "-" + d + "s.mp4",
        {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=" + d, "-f", "lavfi", "-i",
         "sine=frequency=" + f + ":sample_rate=44100:duration=" + d, "-c:v", "libx264", "-preset",
         "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "1", "-shortest"});
}

// Whether a tone was heard: some quarter second of the captured sound (16-bit, one channel,
// 44.1 kHz; SDL's disk driver writes the file from the start at each opening of the device) is
// loud and has the tone's pitch. The pitch is taken from the spacing of rising zero crossings
// (their median), so a silent gap a starved player leaves in the quarter second does not lower
// it; and every quarter second of the file counts, not only the last one at the time of the
// look. Heard holds the loudest quarter second looked at when none has the pitch.
struct THeard {
    int Peak = 0;
    double Hertz = 0;
};
bool HeardTone(const std::string& Capture, double Hertz, double Tolerance, THeard& Heard) {
    const std::string raw = ReadAll(Capture);
    std::vector<int16_t> all(raw.size() / 2);
    std::memcpy(all.data(), raw.data(), all.size() * 2);
    constexpr size_t Samples = 44100 / 4;
    Heard = {};
    for (size_t from = 0; from + Samples <= all.size(); from += Samples / 2) {
        THeard h;
        std::vector<size_t> rises;
        for (size_t i = from; i < from + Samples; ++i) {
            h.Peak = std::max(h.Peak, std::abs(static_cast<int>(all[i])));
            if (i > from && all[i - 1] < 0 && all[i] >= 0) rises.push_back(i);
        }
        std::vector<size_t> spacing;
        for (size_t k = 1; k < rises.size(); ++k)
            spacing.push_back(rises[k] - rises[k - 1]);
        if (spacing.size() >= 8) {
            std::nth_element(spacing.begin(), spacing.begin() + spacing.size() / 2, spacing.end());
            h.Hertz = 44100.0 / static_cast<double>(spacing[spacing.size() / 2]);
        }
        const bool tone = h.Peak > 3000 && std::abs(h.Hertz - Hertz) < Tolerance;
        if (tone || h.Peak > Heard.Peak) Heard = h;
        if (tone) return true;
    }
    return false;
}

// The menu page in the preview: a 4:3 page fitted to the preview's height, centred in it.
struct TPagePlace {
    double X = 0, Y = 0, Scale = 0;
    int ScreenX(double U) const { return static_cast<int>(std::lround(X + U * Scale)); }
    int ScreenY(double V) const { return static_cast<int>(std::lround(Y + V * Scale)); }
};
TPagePlace PageInPreview(TProgramDriver& Driver) {
    const TRect r = Driver.Locate("PlayPanel");
    const double h = r.Bottom - r.Top, w = std::min<double>(r.Right - r.Left, std::lround(h * 757 / 568));
    return {r.Left + ((r.Right - r.Left) - w) / 2, static_cast<double>(r.Top), w / 757};
}

// The bright ink of a label (light text on the template's dark ground) in an RGB picture: the
// box round its pixels, within the rows and columns given.
struct TInk {
    int Left = -1, Top = -1, Right = -1, Bottom = -1;
    int Width() const { return Right < 0 ? 0 : Right - Left + 1; }
    int Height() const { return Bottom < 0 ? 0 : Bottom - Top + 1; }
};
TInk BrightInk(const std::string& Rgb, int Width, int X0, int Y0, int X1, int Y1) {
    TInk ink;
    for (int y = Y0; y < Y1; ++y)
        for (int x = X0; x < X1; ++x) {
            const size_t at = (static_cast<size_t>(y) * Width + x) * 3;
            if (at + 2 >= Rgb.size()) continue;
            const auto* p = reinterpret_cast<const unsigned char*>(Rgb.data()) + at;
            if (p[0] < 170 || p[1] < 170 || p[2] < 170) continue;
            ink.Left = ink.Left < 0 ? x : std::min(ink.Left, x);
            ink.Right = std::max(ink.Right, x);
            ink.Top = ink.Top < 0 ? y : std::min(ink.Top, y);
            ink.Bottom = std::max(ink.Bottom, y);
        }
    return ink;
}

class MenuRoad : public DVDWindowRoad {
protected:
    // The program started with its sound captured, a clip dropped, the DVD window on its menu
    // step.
    void OpenOn(const std::vector<std::string>& Clips, const std::vector<std::string>& Env = {}) {
        ASSERT_NO_FATAL_FAILURE(Start(Env));
        ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
        ASSERT_NO_FATAL_FAILURE(DropFiles(Clips));
        ASSERT_NO_FATAL_FAILURE(OpenTheDVDWindow());
        ASSERT_TRUE(Driver.WaitFor("tstMenuEdit", 60)) << "the menu step is not shown";
    }
    // Next, PAL 4:3, the DVD folder, Start and the report confirmed; the folder made.
    std::string BuildToADVDFolder() {
        auto fail = [](const std::string& Why) {
            ADD_FAILURE() << Why;
            return std::string();
        };
        if (!dvdscenario::ClickCentre(Driver, "btnStart") || !Driver.WaitFor("tstDVDBurn", kEventWaitSeconds))
            return fail("Next did not show the output step");
        if (!dvdscenario::ClickMark(Driver, "rdbTVPAL") || !dvdscenario::ClickMark(Driver, "rdbratio43"))
            return fail("PAL and 4:3");
        if (!dvdscenario::ClickCentre(Driver, "cmbDVDBurnType") ||
            !Driver.WaitFor("cmbDVDBurnType#0", kEventWaitSeconds) ||
            !dvdscenario::ClickCentre(Driver, "cmbDVDBurnType#0"))
            return fail("the DVD folder as the target");
        if (!dvdscenario::ClickCentre(Driver, "btnStart") || !Driver.WaitFor("report.OK", 300))
            return fail("no report after Start");
        dvdscenario::ClickCentre(Driver, "report.OK");
        for (const auto& e : fs::directory_iterator(Home / "Video Converter/Output"))
            if (e.is_directory()) return e.path().string();
        return fail("no DVD folder in the output folder");
    }
    TProgramDriver Driver;
};

} // namespace

// "Set Background Music" with an MP3 plays it in the preview, and the main page's Play All plays
// the title: each is heard at its own pitch, although the titles' thumbnails were taken muted
// as the window opened.
TEST_F(MenuRoad, TheMenuMusicAndThePlayedTitlesAreHeard) {
    const std::string clip = ToneClip(2, 1000);
    const std::string music = media::test::GeneratedFile(
        "e2e-dvd-music-300hz-3s.mp3", {"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=44100:duration=3",
                                       "-ac", "1", "-c:a", "libmp3lame"});
    ASSERT_FALSE(clip.empty());
    ASSERT_FALSE(music.empty());
    fs::create_directories(Sources / "music");
    fs::copy_file(music, Sources / "music/tune.mp3");
    const std::string capture = Home / "sound.raw";
    ASSERT_NO_FATAL_FAILURE(OpenOn({clip}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + capture}));

    // The box ticked, the edit's browse button, the music's folder typed into the dialog's path
    // box: the folder is listed with its one file selected, and Return opens it.
    ASSERT_TRUE(dvdscenario::ClickMark(Driver, "cbxBackMusic"));
    const TRect edit = Driver.Locate("edtBackMusic");
    ASSERT_TRUE(Click(edit.Right - 10, (edit.Top + edit.Bottom) / 2));
    unsigned long dialog = 0;
    ASSERT_TRUE(WaitFor([&] { return (dialog = FindWindow("Open")) != 0 && FocusWindow() == dialog; }))
        << "the open dialog has the keyboard";
    const TGeometry g = Geometry(dialog);
    const int border = (g.Width - 660) / 2, dx = g.X + border, dy = g.Y + g.Height - border - 430;
    ASSERT_TRUE(RunTool({"xdotool", "key", "ctrl+l"}));
    ASSERT_TRUE(RunTool({"xdotool", "type", "--delay", "10", Sources / "music"}));
    ASSERT_TRUE(RunTool({"xdotool", "key", "Return"}));
    // The list's first row marked as the keyboard's (the system's highlight).
    ASSERT_TRUE(WaitFor([&] {
        return NearColour(ScreenColour(dx + 160 + 470, dy + 74 + 9), {47, 111, 235});
    })) << "the music's folder is listed";
    ASSERT_TRUE(RunTool({"xdotool", "key", "Return"}));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Open") == 0; }));

    THeard musicHeard;
    EXPECT_TRUE(WaitFor([&] { return HeardTone(capture, 300, 60, musicHeard); }))
        << "the menu music is heard: peak " << musicHeard.Peak << ", " << musicHeard.Hertz << " Hz";

    // The main page's Play All (the template's button at 268, 300, 220 x 52) plays the title.
    const TPagePlace page = PageInPreview(Driver);
    ASSERT_TRUE(Click(page.ScreenX(268 + 110), page.ScreenY(300 + 26)));
    THeard titleHeard;
    EXPECT_TRUE(WaitFor([&] { return HeardTone(capture, 1000, 100, titleHeard); }))
        << "the title is heard: peak " << titleHeard.Peak << ", " << titleHeard.Hertz << " Hz";
    EXPECT_TRUE(Running());
}

// A label longer than the template's is drawn whole: in the preview and in the first picture of
// the menu made for the disc, its ink is as wide for its height as the whole text's (the text
// cut after "Sommer 2026 'Fer" is not much more than half as wide).
TEST_F(MenuRoad, ALongMenuLabelIsDrawnWholeInThePreviewAndOnTheDisc) {
    const std::string clip = ToneClip(1, 440);
    ASSERT_FALSE(clip.empty());
    ASSERT_NO_FATAL_FAILURE(OpenOn({clip}));
    const std::string label = "Sommer 2026 'Ferien' & more";
    ASSERT_TRUE(dvdscenario::ClickCentre(Driver, "lvMenuTemplates#1")); // Slate: light text on dark
    ASSERT_TRUE(dvdscenario::ClickCentre(Driver, "edtMenuLabel"));
    ASSERT_TRUE(dvdscenario::Keys(Driver, {"ctrl+a", "BackSpace"}));
    ASSERT_TRUE(dvdscenario::Type(Driver, label));

    // The label's band of the page (the template places it at 80, 58): its ink in page units.
    const TPagePlace page = PageInPreview(Driver);
    const int x0 = page.ScreenX(40), y0 = page.ScreenY(40), w = page.ScreenX(740) - x0,
              h = page.ScreenY(140) - y0;
    // The whole text in the template's bold face is about 21 times as wide as its capitals are
    // high; cut after "Fer" it is about 12 times.
    TInk preview;
    double previewRatio = 0;
    EXPECT_TRUE(WaitFor([&] {
        preview = BrightInk(SteadyPixels(x0, y0, w, h), w, 0, 0, w, h);
        previewRatio = preview.Height() > 0 ? double(preview.Width()) / preview.Height() : 0;
        return previewRatio > 17;
    })) << "the preview's label is cut: "
        << preview.Width() << " x " << preview.Height();
    EXPECT_TRUE(Shot("MenuRoad_long_label.png"));

    const std::string made = BuildToADVDFolder();
    ASSERT_FALSE(made.empty());
    // The menu's first picture (720 x 576, the page stretched over it).
    const std::string frame = ToolOutput({"ffmpeg", "-v", "error", "-i", made + "/VIDEO_TS/VIDEO_TS.VOB",
                                          "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(frame.size(), 720u * 576 * 3) << "the menu's first picture";
    const TInk disc = BrightInk(frame, 720, 40 * 720 / 757, 40 * 576 / 568, 740 * 720 / 757, 140 * 576 / 568);
    ASSERT_GT(disc.Height(), 0) << "no label on the disc's menu";
    const double discRatio = (disc.Width() * 757.0 / 720) / (disc.Height() * 568.0 / 576);
    EXPECT_GT(discRatio, 17.0) << "the disc's label is cut: " << disc.Width() << " x " << disc.Height();
    std::printf("label ink, width for height: preview %.1f, disc %.1f\n", previewRatio, discRatio);
    EXPECT_NEAR(discRatio, previewRatio, previewRatio * 0.15) << "the disc shows the label as the preview";
    EXPECT_TRUE(Running());
}

namespace {

// A clip of one colour and a tone, as cameras make them (libx264's default preset, B-frames).
std::string ColourClip(int Seconds, const std::string& Colour) {
    const std::string d = std::to_string(Seconds);
    return media::test::GeneratedFile(
        "e2e-dvd-" + Colour + "-" + d + "s.mp4",
        {"-f", "lavfi", "-i", "color=c=" + Colour + ":size=320x240:rate=25:duration=" + d, "-f", "lavfi",
         "-i", "sine=frequency=440:sample_rate=44100:duration=" + d, "-c:v", "libx264", "-pix_fmt", "yuv420p",
         "-c:a", "aac", "-ac", "1", "-shortest"});
}

// The mean colour of an RGB picture's middle quarter.
TRgb MiddleColour(const std::string& Rgb, int Width, int Height) {
    long sum[3] = {0, 0, 0}, n = 0;
    for (int y = Height * 3 / 8; y < Height * 5 / 8; ++y)
        for (int x = Width * 3 / 8; x < Width * 5 / 8; ++x, ++n)
            for (int c = 0; c < 3; ++c)
                sum[c] += static_cast<unsigned char>(Rgb[(static_cast<size_t>(y) * Width + x) * 3 + c]);
    if (n == 0) return {};
    return {static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[2] / n)};
}

} // namespace

// "No Menu" is in the template list: chosen, the page tabs go and the preview shows the first
// title; the DVD made with it has no menu, its first play starts the first title, and its titles
// stand in the list's order although their conversions end in another (the longest, first in
// the list, ends last).
TEST_F(MenuRoad, NoMenuMakesADVDThatPlaysItsTitlesInTheListsOrder) {
    const std::vector<std::pair<int, std::string>> titles = {
        {6, "red"}, {2, "lime"}, {1, "blue"}, {4, "yellow"}};
    const std::vector<TRgb> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    std::vector<std::string> clips;
    for (const auto& [seconds, colour] : titles) {
        const std::string clip = ColourClip(seconds, colour);
        ASSERT_FALSE(clip.empty());
        clips.push_back(Sources / (colour + ".mp4"));
        fs::copy_file(clip, clips.back());
    }
    ASSERT_NO_FATAL_FAILURE(OpenOn(clips));
    // The page tabs' captions: dark text on the light strip under the preview.
    const TRect tabs = Driver.Locate("tclDVDMenuControl");
    ASSERT_GT(tabs.Right, tabs.Left);
    auto tabText = [&] {
        return ScreenCount(tabs.Left, tabs.Top, tabs.Right - tabs.Left, tabs.Bottom - tabs.Top,
                           [](const TRgb& C) { return C.R + C.G + C.B < 240; });
    };
    EXPECT_GT(tabText(), 40) << "the page tabs show with a menu";
    // The fourth picture of the list, after the two classic ones and the holiday one.
    ASSERT_TRUE(dvdscenario::ClickCentre(Driver, "lvMenuTemplates#3"));
    EXPECT_TRUE(WaitFor([&] { return tabText() == 0; })) << "the page tabs are gone";
    Driver.Settle();
    const TRect preview = Driver.Locate("PlayPanel");
    const int pw = preview.Right - preview.Left, ph = preview.Bottom - preview.Top;
    const std::string pixels = SteadyPixels(preview.Left, preview.Top, pw, ph);
    const TRgb shown = MiddleColour(pixels, pw, ph);
    EXPECT_TRUE(NearColour(shown, colours[0], 40))
        << "the preview shows " << shown.R << "," << shown.G << "," << shown.B << ", not the first title";
    // The picture stands in the middle of the preview: as much ground left of it as right.
    int left = -1, right = -1;
    for (int x = 0; x < pw && pixels.size() == static_cast<size_t>(pw) * ph * 3; ++x) {
        const auto* p = reinterpret_cast<const unsigned char*>(pixels.data()) +
                        (static_cast<size_t>(ph / 2) * pw + x) * 3;
        if (NearColour({p[0], p[1], p[2]}, colours[0], 40)) {
            if (left < 0) left = x;
            right = x;
        }
    }
    EXPECT_NEAR(left + right, pw - 1, 6) << "the picture spans " << left << " to " << right << " of " << pw;
    EXPECT_TRUE(Shot("MenuRoad_no_menu.png"));

    const std::string made = BuildToADVDFolder();
    ASSERT_FALSE(made.empty());
    const dvddisc::TDiscFacts facts = dvddisc::ReadDisc(made);
    ASSERT_TRUE(facts.Opened) << made;
    EXPECT_EQ(facts.FirstPlayTitle, 1) << "the first play starts the first title";
    EXPECT_EQ(facts.FirstMenuButtons, -1) << "a menu was made";
    EXPECT_EQ(facts.Titles, 4);
    std::string lengths;
    for (double s : facts.TitleSeconds)
        lengths += std::to_string(static_cast<int>(std::lround(s))) + " ";
    EXPECT_EQ(lengths, "6 2 1 4 ") << "the titles' lengths, in the disc's order";
    // The first title's pictures: the first clip's colour.
    const std::string frame =
        ToolOutput({"ffmpeg", "-v", "error", "-i", made + "/VIDEO_TS/VTS_01_1.VOB", "-frames:v", "1", "-vf",
                    "scale=64:48", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(frame.size(), 64u * 48 * 3);
    const TRgb first = MiddleColour(frame, 64, 48);
    EXPECT_TRUE(NearColour(first, colours[0], 40))
        << "the disc starts with " << first.R << "," << first.G << "," << first.B;
    EXPECT_TRUE(Running());
}
