// The task list's commands in the running program, driven by synthetic input on the real display
// (skipped without DISPLAY): three clips of solid colours merged and reordered by a mouse drag,
// one clip given a second format, and one chapter of a DVD converted alone. This window hides
// the merge, multi-profile and chapter commands; a form file beside the program binds the one
// under test to the Add Video button, as a customised form would.
#include "tests/workspace/common/ProgramEndToEnd.h"

#include <cmath>

namespace fs = std::filesystem;
using namespace e2e;

namespace {

// A clip of one colour and a tone.
std::string ColourClip(const std::string& Colour, int Seconds) {
    const std::string d = std::to_string(Seconds);
    return media::test::GeneratedFile(
        "e2e-" + Colour + "-" + d + "s.mp4",
        {"-f", "lavfi", "-i", "color=c=" + Colour + ":size=320x240:rate=25:duration=" + d, "-f", "lavfi",
         "-i", "sine=frequency=440:sample_rate=44100:duration=" + d, "-c:v", "libx264", "-preset",
         "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

// The mean colour of the frame at Seconds.
TRgb ColourAt(const std::string& File, double Seconds) {
    std::string out =
        ToolOutput({"ffmpeg", "-nostdin", "-loglevel", "error", "-ss", std::to_string(Seconds), "-i", File,
                    "-frames:v", "1", "-vf", "scale=1:1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    if (out.size() < 3) return {};
    return {static_cast<unsigned char>(out[0]), static_cast<unsigned char>(out[1]),
            static_cast<unsigned char>(out[2])};
}
// Which of red, green and blue the colour is.
std::string ColourName(const TRgb& C) {
    if (C.R > 180 && C.G < 80 && C.B < 80) return "red";
    if (C.G > 180 && C.R < 80 && C.B < 80) return "lime";
    if (C.B > 180 && C.R < 80 && C.G < 80) return "blue";
    if (C.R > 180 && C.G > 180 && C.B > 180) return "white";
    if (C.R < 30 && C.G < 30 && C.B < 30) return "black";
    return "?";
}

bool Press(int X, int Y, const char* Action) {
    return RunTool({"xdotool", "mousemove", std::to_string(X), std::to_string(Y), Action, "1"});
}
// A selected row's fill.
constexpr TRgb SelectedRow{179, 215, 255};
// A ticked box's fill, deep blue (deeper under the pointer).
bool TickBlue(const TRgb& C) {
    return C.B - C.R > 140;
}

class TaskCommands : public ProgramEndToEnd {
protected:
    static constexpr int RowHeight = 19;
    // The middle of visible row Index of the task list, on the screen.
    int RowX() const { return Left + 100; }
    int RowY(int Index) const { return Top + 115 + Index * RowHeight; }
    // A row drawn selected: its fill beside the estimated size, where no row has text.
    bool Selected(int Index) const { return NearColour(ScreenColour(Left + 370, RowY(Index)), SelectedRow); }
    bool Listed(int Index) const { return !ScreenBlank(Left + 40, RowY(Index) - 5, 320, 11); }
    // The check box of a row (at its depth in the tree) or of a box in the window is ticked.
    bool RowTicked(int Index) const { return ScreenCount(Left + 40, RowY(Index) - 7, 60, 15, TickBlue) > 20; }
    bool Ticked(int X, int Y) const { return ScreenCount(X - 9, Y - 9, 18, 18, TickBlue) > 20; }
    // A click on a row, drawn selected. A next press more than the double-click distance away
    // is a press of its own.
    void ClickRow(int Index) {
        ASSERT_TRUE(Click(RowX(), RowY(Index)));
        ASSERT_TRUE(WaitFor([&] { return Selected(Index); })) << "row " << Index << " is selected";
    }
    // A box of the window clicked, and drawn as ticked or not.
    void SetBox(int X, int Y, bool Tick) {
        ASSERT_TRUE(Click(X, Y));
        ASSERT_TRUE(WaitFor([&] { return Ticked(X, Y) == Tick; }))
            << "the box at " << X - Left << "," << Y - Top;
    }
    // "Apply to all" and "Merge into one", as the window lays them out.
    void ApplyToAll(bool Tick) { SetBox(Left + 607, Top + 533, Tick); }
    void MergeIntoOne(bool Tick) { SetBox(Left + 724, Top + 533, Tick); }
    void ClickAddVideo() { ASSERT_TRUE(Click(Left + 12 + 60, Top + 36 + 16)); }
    // The main window's form as a file beside the program, with Add Video bound to Handler.
    void BindAddVideoTo(const std::string& Handler) {
        const std::string forms = Home / "forms.xml";
        std::thread answer([] {
            if (WaitFor([] { return FindWindow("Information") != 0; }, 60))
                RunTool({"xdotool", "key", "Return"});
        });
        RunTool({"env", "HOME=" + Home.Path(), "XDG_CONFIG_HOME=" + Home / ".config",
                 Program / "videoconverter", "-MakeFormRes:" + forms});
        answer.join();
        std::string text = ReadAll(forms);
        const size_t a = text.find("<TMainForm "), b = text.find("</TMainForm>");
        ASSERT_TRUE(a != std::string::npos && b != std::string::npos) << "the forms were written";
        std::string form = text.substr(a, b + 12 - a);
        const std::string from = "OnClick=\"btnAddVideoClick\"";
        const size_t at = form.find(from);
        ASSERT_NE(at, std::string::npos);
        form.replace(at, from.size(), "OnClick=\"" + Handler + "\"");
        std::ofstream(Program / "TMainForm.xfm") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xform>\n"
                                                 << form << "\n</xform>\n";
    }
    // Chooses format Row of "General Video" in the open picker; the task list then shows row
    // Shown, which it did not before.
    void PickGeneralVideo(int Row, int Shown) {
        using namespace pickerclicks;
        TPickerWindow picker;
        ASSERT_TRUE(FindPicker(picker));
        const int formatX = picker.X + Border + FormatColumnX,
                  formatY = picker.Y + Border + Margin + 20 + Row * FormatPitch;
        // The categories drawn, then the category's formats.
        ASSERT_TRUE(WaitFor([&] {
            return !ScreenBlank(picker.X + Border + 30, picker.Y + Border + Margin + CategoryPitch + 6, 120,
                                14);
        }));
        ASSERT_TRUE(ClickCategory(picker, 1));
        ASSERT_TRUE(WaitFor([&] { return !ScreenBlank(formatX - 200, formatY - 8, 300, 16); }));
        ASSERT_TRUE(ClickScreen(formatX, formatY));
        ASSERT_TRUE(WaitFor([] { return FindWindow("ProfilePane") == 0; }));
        ASSERT_TRUE(WaitFor([&] { return Listed(Shown); })) << "row " << Shown << " is listed";
    }
    static constexpr int FormatPitch = 48;
    // One clip of each colour, Seconds long, copied into the sources folder; their paths.
    std::vector<std::string> ColourSources(std::initializer_list<const char*> Colours, int Seconds) {
        std::vector<std::string> clips;
        for (const char* c : Colours) {
            clips.push_back(Sources / (std::string(c) + ".mp4"));
            fs::copy_file(ColourClip(c, Seconds), clips.back());
        }
        return clips;
    }
};

TEST_F(TaskCommands, ThreeClipsMergedInTheOrderOfTheirRows) {
    const std::vector<std::string> clips = ColourSources({"red", "lime", "blue"}, 2);
    ASSERT_NO_FATAL_FAILURE(BindAddVideoTo("btnMergeTaskClick"));
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles(clips));
    // Every row selected: a click into the list below the rows, then Ctrl+A.
    ASSERT_TRUE(Click(RowX(), RowY(8)));
    ASSERT_TRUE(RunTool({"xdotool", "key", "--delay", "30", "ctrl+a"}));
    ASSERT_TRUE(WaitFor([&] { return Selected(0) && Selected(1) && Selected(2); })) << "every row";
    ASSERT_NO_FATAL_FAILURE(ClickAddVideo());
    // The merge's format is chosen in the picker that opens.
    ASSERT_NO_FATAL_FAILURE(PickGeneralVideo(0, 6));
    // Rows: the three clips, the merge, its members red, lime, blue. Lime goes to the end,
    // dragged from beside where it was clicked.
    ASSERT_NO_FATAL_FAILURE(ClickRow(5));
    const int x = RowX() + 12;
    ASSERT_TRUE(Press(x, RowY(5), "mousedown"));
    for (int y = RowY(5) + 4; y <= RowY(6); y += 4)
        ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(Press(x, RowY(6), "mouseup"));
    ASSERT_TRUE(WaitFor([&] { return Selected(6) && !Selected(5); })) << "the row dropped at the end";
    Shot("TaskList_merge_group.png");
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());

    const std::string out = Home / "Video Converter/Output";
    ASSERT_EQ(OutputFiles(), std::vector<std::string>({"Merged 1.mp4"})) << "one output, nothing else";
    const std::string merged = out + "/Merged 1.mp4";
    EXPECT_NEAR(Duration(merged), 6.0, 2.0 / 25 + 0.03);
    EXPECT_EQ(ColourName(ColourAt(merged, 1.0)), "red");
    EXPECT_EQ(ColourName(ColourAt(merged, 3.0)), "blue");
    EXPECT_EQ(ColourName(ColourAt(merged, 5.0)), "lime");
}

// A click on one row and a shift-click two rows further select the three rows between: the
// merge made of the selection joins those three and leaves the fourth clip out.
TEST_F(TaskCommands, AShiftClickAfterAClickSelectsTheRowsBetween) {
    const std::vector<std::string> clips = ColourSources({"red", "lime", "blue", "white"}, 1);
    ASSERT_NO_FATAL_FAILURE(BindAddVideoTo("btnMergeTaskClick"));
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles(clips));
    ASSERT_NO_FATAL_FAILURE(ClickRow(0));
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(RowX()), std::to_string(RowY(2)), "keydown",
                         "shift", "click", "1", "keyup", "shift"}));
    ASSERT_TRUE(WaitFor([&] { return Selected(0) && Selected(1) && Selected(2) && !Selected(3); }))
        << "the rows between selected";
    ASSERT_NO_FATAL_FAILURE(ClickAddVideo());
    ASSERT_NO_FATAL_FAILURE(PickGeneralVideo(0, 7));
    Shot("TaskList_shift_click_merge.png");
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());

    const std::string merged = Home / "Video Converter/Output/Merged 1.mp4";
    ASSERT_TRUE(fs::exists(merged)) << "a merge of the selected rows";
    EXPECT_NEAR(Duration(merged), 3.0, 2.0 / 25 + 0.03) << "three clips of a second each";
    EXPECT_EQ(ColourName(ColourAt(merged, 0.5)), "red");
    EXPECT_EQ(ColourName(ColourAt(merged, 2.5)), "blue");
}

TEST_F(TaskCommands, AClipGivenASecondFormatGivesTwoOutputs) {
    const std::string clip = Sources / "clip.mp4";
    fs::copy_file(ColourClip("blue", 2), clip);
    ASSERT_NO_FATAL_FAILURE(BindAddVideoTo("btnMultiProfileTaskClick"));
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles({clip}));
    // The chosen format goes to the selected row alone.
    ASSERT_NO_FATAL_FAILURE(ApplyToAll(false));
    ASSERT_NO_FATAL_FAILURE(ClickRow(0));
    ASSERT_NO_FATAL_FAILURE(ClickAddVideo());
    // The second format row is the selected one: AVI, the third format of "General Video".
    ASSERT_NO_FATAL_FAILURE(PickGeneralVideo(2, 2));
    Shot("TaskList_multi_profile.png");
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());

    const std::string out = Home / "Video Converter/Output";
    ASSERT_EQ(OutputFiles(), std::vector<std::string>({"clip(1).mp4", "clip(2).avi"}));
    for (const std::string& f : OutputFiles()) {
        EXPECT_NEAR(Duration(out + "/" + f), 2.0, 0.15) << f;
        EXPECT_EQ(ColourName(ColourAt(out + "/" + f, 1.0)), "blue") << f;
    }
}

// "Merge into one" joins every ticked row, the format rows below a clip as well as the clips: a
// red clip in two formats and a blue clip give one output, red, red and blue, and nothing else.
TEST_F(TaskCommands, MergeIntoOneJoinsTheFormatRowsBelowAClipToo) {
    const std::vector<std::string> clips = ColourSources({"red", "blue"}, 2);
    ASSERT_NO_FATAL_FAILURE(BindAddVideoTo("btnMultiProfileTaskClick"));
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles(clips));
    ASSERT_NO_FATAL_FAILURE(ApplyToAll(false));
    ASSERT_NO_FATAL_FAILURE(ClickRow(0));
    ASSERT_NO_FATAL_FAILURE(ClickAddVideo());
    // Rows: red, its two formats, blue.
    ASSERT_NO_FATAL_FAILURE(PickGeneralVideo(0, 3));
    ASSERT_NO_FATAL_FAILURE(MergeIntoOne(true));
    Shot("TaskList_merge_format_rows.png");
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());

    const std::vector<std::string> files = OutputFiles();
    ASSERT_EQ(files.size(), 1u) << "one output, nothing converted on its own";
    const std::string merged = Home / ("Video Converter/Output/" + files[0]);
    EXPECT_NEAR(Duration(merged), 6.0, 2.0 / 25 + 0.03);
    EXPECT_EQ(ColourName(ColourAt(merged, 1.0)), "red");
    EXPECT_EQ(ColourName(ColourAt(merged, 3.0)), "red");
    EXPECT_EQ(ColourName(ColourAt(merged, 5.0)), "blue");
}

// A DVD folder made here: one title set with two titles of two chapters of two seconds each.
std::string AuthorDvd(const std::string& Folder) {
    std::vector<std::string> vobs;
    for (const char* c : {"red", "blue"}) {
        vobs.push_back(media::test::GeneratedFile(
            std::string("e2e-dvd-") + c + ".mpg",
            {"-f", "lavfi", "-i", std::string("color=c=") + c + ":size=720x576:rate=25:duration=4", "-f",
             "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=4", "-target", "pal-dvd", "-g",
             "25", "-shortest"}));
        if (vobs.back().empty()) return {};
    }
    const std::string xml = Folder + "/dvd.xml";
    std::ofstream(xml) << "<dvdauthor dest=\"" << Folder << "/disc\">\n <vmgm/>\n <titleset><titles>"
                       << "<video format=\"pal\" aspect=\"4:3\"/>\n"
                       << "  <pgc><vob file=\"" << vobs[0] << "\" chapters=\"0,0:02\"/></pgc>\n"
                       << "  <pgc><vob file=\"" << vobs[1] << "\" chapters=\"0,0:02\"/></pgc>\n"
                       << " </titles></titleset>\n</dvdauthor>\n";
    if (!RunTool({"env", "VIDEO_FORMAT=PAL", "dvdauthor", "-x", xml})) return {};
    return Folder + "/disc/VIDEO_TS";
}

TEST_F(TaskCommands, OneChapterOfADvdConvertedAlone) {
    const std::string videoTs = AuthorDvd(Sources.Path());
    ASSERT_FALSE(videoTs.empty()) << "dvdauthor made no DVD";
    ASSERT_NO_FATAL_FAILURE(BindAddVideoTo("mniShowChaptersClick"));
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles({videoTs + "/VTS_01_0.IFO"}));
    // Rows: the folder, each title followed by its two chapters.
    ASSERT_NO_FATAL_FAILURE(ClickAddVideo());
    ASSERT_TRUE(WaitFor([&] { return Listed(6); })) << "the chapters are listed";
    // Only the second chapter of the first title converts.
    ASSERT_TRUE(Click(Left + 25, Top + 90)); // the check-all box: every row unchecked
    ASSERT_TRUE(WaitFor([&] {
        for (int r = 1; r <= 6; ++r)
            if (RowTicked(r)) return false;
        return true;
    }));
    ASSERT_TRUE(Click(Left + 80, RowY(3))); // the check box of Chapter_010102, two levels in
    ASSERT_TRUE(WaitFor([&] { return RowTicked(3); }));
    Shot("TaskList_dvd_chapters.png");
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());

    const std::vector<std::string> files = OutputFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].find("_Chapter_010102.mp4"), std::string::npos) << files[0];
    const std::string out = Home / ("Video Converter/Output/" + files[0]);
    EXPECT_NEAR(Duration(out), 2.0, 2.0 / 25 + 0.03);
    EXPECT_EQ(ColourName(ColourAt(out, 1.0)), "red");
}

// The streams of a file, as ffprobe names them, with their lengths: "video 10.000".
std::vector<std::pair<std::string, double>> Streams(const std::string& File) {
    std::istringstream out(ToolOutput(
        {"ffprobe", "-v", "error", "-show_entries", "stream=codec_type,duration", "-of", "csv=p=0", File}));
    std::vector<std::pair<std::string, double>> streams;
    std::string line;
    while (std::getline(out, line))
        if (const size_t comma = line.find(','); comma != std::string::npos)
            streams.emplace_back(line.substr(0, comma), std::atof(line.c_str() + comma + 1));
    return streams;
}

// "Merge into one" over five files, one of them sound only and one without sound: the merged
// file has pictures for its whole length (black for the sound-only member, in the merge's
// size) and sound for its whole length (silence for the member without), each member's sound
// with its pictures.
TEST_F(TaskCommands, MergeIntoOneWithASoundOnlyMemberKeepsThePicturesForTheWholeLength) {
    auto make = [&](const std::string& Name, std::vector<std::string> Args) {
        const std::string path = Sources / Name;
        const std::string made = media::test::GeneratedFile("e2e-merge-" + Name, std::move(Args));
        if (!made.empty()) fs::copy_file(made, path);
        return path;
    };
    auto picture = [](const std::string& Colour, const std::string& Size) {
        return "color=c=" + Colour + ":size=" + Size + ":rate=25:duration=2";
    };
    const std::string tone = "sine=frequency=440:sample_rate=44100:duration=2";
    const std::vector<std::string> files = {
        make("a_sound.mp4",
             {"-f", "lavfi", "-i", picture("red", "320x240"), "-f", "lavfi", "-i", tone, "-c:v", "libx264",
              "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"}),
        make("b_nosound.avi", {"-f", "lavfi", "-i", picture("lime", "320x240"), "-c:v", "mpeg4"}),
        make("c_clip.mkv",
             {"-f", "lavfi", "-i", picture("blue", "320x240"), "-f", "lavfi", "-i", tone, "-c:v", "libx264",
              "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "libvorbis", "-shortest"}),
        make("d_odd.mkv",
             {"-f", "lavfi", "-i", picture("white", "333x241"), "-f", "lavfi", "-i", tone, "-c:v", "libx264",
              "-preset", "ultrafast", "-pix_fmt", "yuv444p", "-c:a", "libvorbis", "-shortest"}),
        make("e_audio.mp3", {"-f", "lavfi", "-i", tone, "-c:a", "libmp3lame"}),
    };
    for (const std::string& f : files)
        ASSERT_TRUE(fs::exists(f)) << f;
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles(files));
    ASSERT_NO_FATAL_FAILURE(MergeIntoOne(true));
    ASSERT_NO_FATAL_FAILURE(PickMp4());
    Shot("TaskList_merge_into_one.png");
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());

    ASSERT_EQ(OutputFiles(), std::vector<std::string>({"Merged.mp4"}));
    const std::string merged = Home / "Video Converter/Output/Merged.mp4";
    const double length = Duration(merged), frame = 1.0 / 25;
    RecordProperty("merged_seconds", std::to_string(length));
    // Five members of two seconds (the MP3's a few milliseconds longer).
    EXPECT_NEAR(length, 10.0, 0.1);
    const auto streams = Streams(merged);
    ASSERT_EQ(streams.size(), 2u) << "a picture and a sound";
    for (const auto& [kind, seconds] : streams) {
        SCOPED_TRACE(kind);
        RecordProperty(kind + "_seconds", std::to_string(seconds));
        EXPECT_TRUE(kind == "video" || kind == "audio");
        EXPECT_NEAR(seconds, length, 2 * frame) << "the whole length";
    }
    const struct {
        const char* Colour;
        bool Sound;
    } parts[] = {{"red", true}, {"lime", false}, {"blue", true}, {"white", true}, {"black", true}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ColourName(ColourAt(merged, 2.0 * i + 1.0)), parts[i].Colour);
        // Each member's sound with its own pictures: within a frame of the joins.
        const double level = MaxVolume(merged, 2.0 * i + 2 * frame, 2.0 - 4 * frame);
        if (parts[i].Sound)
            EXPECT_GT(level, -30) << "the member's tone";
        else
            EXPECT_LT(level, -80) << "silence for the member without sound";
    }
}

} // namespace
