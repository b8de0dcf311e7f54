// The two editors in the real program on the display (skipped without DISPLAY), by synthetic
// clicks, drags and keys: a generated clip is cropped, turned, brightened, marked with a text
// dragged to the lower right and given a subtitle in the video editor, cut to 2 s - 5 s in the
// clip editor, then converted. The converted frame at 1.5 s is held against the editor's own
// output preview of it, read from the screen. Every page of both editors is shot on the way.
#include "tests/workspace/common/ProgramEndToEnd.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>

namespace fs = std::filesystem;
using namespace e2e;

namespace {

class EditorsEndToEnd : public ProgramEndToEnd {
protected:
    // The client origin of a window whose built-in form is that wide: below the skin's 32-pixel
    // caption, inside a border as wide on each side.
    static std::pair<int, int> ClientOrigin(unsigned long Window, int ClientWidth) {
        TGeometry g = Geometry(Window);
        const int border = (g.Width - ClientWidth) / 2;
        return {g.X + border, g.Y + border + 32};
    }
    static bool Keys(const std::vector<std::string>& Keys) {
        std::vector<std::string> args{"xdotool", "key"};
        args.insert(args.end(), Keys.begin(), Keys.end());
        return RunTool(args);
    }
    static bool Type(const std::string& Text) { return RunTool({"xdotool", "type", Text}); }
    // A press at one point, a move in steps and the release at another.
    static bool Drag(int X0, int Y0, int X1, int Y1) {
        if (!RunTool({"xdotool", "mousemove", std::to_string(X0), std::to_string(Y0), "mousedown", "1"}))
            return false;
        for (int i = 1; i <= 8; ++i)
            if (!RunTool({"xdotool", "mousemove", std::to_string(X0 + (X1 - X0) * i / 8),
                          std::to_string(Y0 + (Y1 - Y0) * i / 8)}))
                return false;
        return RunTool({"xdotool", "mouseup", "1"});
    }
    // The frame at a time (after the filter) as 8-bit grey of its RGB picture, width by height.
    // Grey is taken from RGB as the screen shows it: a chain that draws a watermark works in
    // RGB, where a brightened colour is clipped, so its luma differs from one made in YUV alone.
    static std::string GreyFrame(const std::string& File, double At, const std::string& Filter = "") {
        return Grey(ToolOutput({"ffmpeg", "-v", "error", "-ss", std::to_string(At), "-i", File, "-frames:v",
                                "1", "-vf", (Filter.empty() ? "" : Filter + ",") + "format=rgb24", "-f",
                                "rawvideo", "-"}));
    }
    static std::string Grey(const std::string& Rgb) {
        std::string g(Rgb.size() / 3, '\0');
        for (size_t i = 0; i < g.size(); ++i) {
            auto c = [&](size_t k) { return static_cast<unsigned char>(Rgb[3 * i + k]); };
            g[i] = static_cast<char>((77 * c(0) + 150 * c(1) + 29 * c(2)) >> 8);
        }
        return g;
    }
    // The PSNR of two grey pictures Width wide over a rectangle.
    static double Psnr(const std::string& A, const std::string& B, int Width, int X0, int Y0, int X1,
                       int Y1) {
        double se = 0;
        for (int y = Y0; y < Y1; ++y)
            for (int x = X0; x < X1; ++x) {
                const double d = static_cast<unsigned char>(A[y * Width + x]) -
                                 static_cast<unsigned char>(B[y * Width + x]);
                se += d * d;
            }
        const double mse = se / ((X1 - X0) * (Y1 - Y0));
        return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
    }
    static double Mean(const std::string& A, int Width, int X0, int Y0, int X1, int Y1) {
        double sum = 0;
        for (int y = Y0; y < Y1; ++y)
            for (int x = X0; x < X1; ++x)
                sum += static_cast<unsigned char>(A[y * Width + x]);
        return sum / ((X1 - X0) * (Y1 - Y0));
    }
    // How many pixels of a rectangle differ by more than a quarter of the scale.
    static int Differing(const std::string& A, const std::string& B, int Width, int X0, int Y0, int X1,
                         int Y1) {
        int n = 0;
        for (int y = Y0; y < Y1; ++y)
            for (int x = X0; x < X1; ++x)
                n += std::abs(static_cast<unsigned char>(A[y * Width + x]) -
                              static_cast<unsigned char>(B[y * Width + x])) > 64;
        return n;
    }
    // The screen's pixels of a rectangle, 8-bit RGB whatever the screen's depth.
    static std::string ScreenRgb(int X, int Y, int Width, int Height) {
        return ScreenPixels(X, Y, Width, Height, TSampleDepth::Eight);
    }
    // The part of a view captured with a margin around a picture Width by Height that agrees
    // best (PSNR over the rows above Rows) with the reference: where the preview drew it.
    static std::string AlignedPart(const std::string& View, int Margin, const std::string& Reference,
                                   int Width, int Height, int Rows, double* Best = nullptr) {
        const int vw = Width + 2 * Margin;
        std::string shown;
        double psnr = 0;
        for (int dy = 0; dy <= 2 * Margin; ++dy)
            for (int dx = 0; dx <= 2 * Margin; ++dx) {
                std::string part;
                for (int y = 0; y < Height; ++y)
                    part += View.substr(static_cast<size_t>((y + dy) * vw + dx), static_cast<size_t>(Width));
                if (const double p = Psnr(Reference, part, Width, 0, 0, Width, Rows); p > psnr) {
                    psnr = p;
                    shown = part;
                }
            }
        if (Best) *Best = psnr;
        return shown;
    }
    // Opens the editor of the selected row (the Effect button). It is used once it has loaded the
    // task: its output preview shows a picture, then plays the next.
    void OpenEditor() {
        ASSERT_TRUE(Click(Left + 140 + 48, Top + 36 + 16));
        unsigned long editor = 0;
        ASSERT_TRUE(WaitFor([&] { return (editor = FindWindow("Edit Video")) != 0; })) << "the editor opens";
        std::tie(Ex, Ey) = ClientOrigin(editor, 876);
        const TGeometry o = Output();
        for (int change = 0; change < 2; ++change) {
            const std::string before = ScreenRgb(o.X, o.Y, o.Width, o.Height);
            ASSERT_TRUE(WaitFor([&] { return ScreenRgb(o.X, o.Y, o.Width, o.Height) != before; }))
                << "the preview plays";
        }
    }
    // A copy of a generated clip of that many seconds named Name among the sources, a subtitle
    // beside it when one is given, dropped on the main window; its row chosen and the editor
    // opened on it.
    void OpenEditorOn(int Seconds, const std::string& Name, const std::string& Subtitle = {}) {
        ASSERT_NO_FATAL_FAILURE(OpenEditorOnClip(
            PatternClip("e2e-editors-320x240-" + std::to_string(Seconds) + "s.mp4", Seconds, "320x240"), Name,
            Subtitle));
    }
    // The same over a clip of the test's own.
    void OpenEditorOnClip(const std::string& Clip, const std::string& Name, const std::string& Subtitle) {
        ASSERT_FALSE(Clip.empty());
        Source = Sources / Name;
        fs::copy_file(Clip, Source);
        // A subtitle beside the clip is found by its name.
        if (!Subtitle.empty()) std::ofstream(fs::path(Source).replace_extension(".srt")) << Subtitle;
        ASSERT_NO_FATAL_FAILURE(StartMain());
        ASSERT_NO_FATAL_FAILURE(DropFiles({Source}));
        ASSERT_TRUE(Click(Left + 300, Top + 109)); // the row
        ASSERT_NO_FATAL_FAILURE(OpenEditor());
    }
    // The output (640x480) as the output preview shows it: the middle 333 x 250 of the view.
    TGeometry Output() const { return {Ex + 444 + 43, Ey + 12, 333, 250}; }
    // A click, then its visible effect: the watched rectangle looks other than before and
    // holds still (a page shown, a box ticked, the controls it enables drawn). Clicks at points
    // apart never make a double click, so none waits for time.
    static void ClickAndWait(int X, int Y, const TGeometry& Watch, const std::string& What) {
        ActAndWait([&] { return Click(X, Y); }, Watch, What);
    }
    // The same for any other input (keys typed, a drag).
    static void ActAndWait(const std::function<bool()>& Act, const TGeometry& Watch,
                           const std::string& What) {
        const std::string before = ScreenRgb(Watch.X, Watch.Y, Watch.Width, Watch.Height);
        ASSERT_TRUE(Act());
        ASSERT_TRUE(WaitFor([&] { return ScreenRgb(Watch.X, Watch.Y, Watch.Width, Watch.Height) != before; }))
            << What;
        SteadyPixels(Watch.X, Watch.Y, Watch.Width, Watch.Height);
    }
    // A page of the editor shown by its tab: the pages' area changes and settles.
    void Page(int Index) {
        const int tabs[] = {32, 77, 138, 208}; // the centres of the page tabs
        ClickAndWait(Ex + tabs[Index], Ey + 350 + 12, {Sx(), Sy(), 840, 160},
                     "page " + std::to_string(Index));
    }
    // The preview stopped (its picture holds still), then put where the position slider is
    // clicked at X: the picture there is shown once the stopped one gives way to it.
    void StopAndSeek(int X) {
        const TGeometry o = Output();
        ASSERT_TRUE(Click(Ex + 44 + 14, Ey + 314 + 14)); // stop
        const std::string stopped = SteadyPixels(o.X, o.Y, o.Width, o.Height);
        ASSERT_TRUE(Click(X, Ey + 286 + 12));
        ASSERT_TRUE(WaitFor([&] { return ScreenRgb(o.X, o.Y, o.Width, o.Height) != stopped; }))
            << "the picture at the slider's place shows";
    }
    // The pages' client origin.
    int Sx() const { return Ex + 17; }
    int Sy() const { return Ey + 376; }
    // The frame at a time as 8-bit RGB, width by height.
    static std::string RgbFrame(const std::string& File, double At, const std::string& Filter = "") {
        return ToolOutput({"ffmpeg", "-v", "error", "-ss", std::to_string(At), "-i", File, "-frames:v", "1",
                           "-vf", (Filter.empty() ? "" : Filter + ",") + "format=rgb24", "-f", "rawvideo",
                           "-"});
    }
    // The pixels of a text in an RGB picture (where it differs from the same picture without the
    // text by more than a quarter of the scale), counted by their colour.
    struct TInk {
        int Red = 0, White = 0;
    };
    static TInk Ink(const std::string& Text, const std::string& Without) {
        TInk ink;
        for (size_t i = 0; i + 2 < std::min(Text.size(), Without.size()); i += 3) {
            auto c = [&](const std::string& P, size_t k) {
                return static_cast<int>(static_cast<unsigned char>(P[i + k]));
            };
            const int d = std::abs(c(Text, 0) - c(Without, 0)) + std::abs(c(Text, 1) - c(Without, 1)) +
                          std::abs(c(Text, 2) - c(Without, 2));
            if (d < 192) continue;
            ink.Red += c(Text, 0) > 160 && c(Text, 1) < 100 && c(Text, 2) < 100;
            ink.White += c(Text, 0) > 180 && c(Text, 1) > 180 && c(Text, 2) > 180;
        }
        return ink;
    }
    static std::pair<int, int> FrameSize(const std::string& File) {
        std::string out = ToolOutput({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                      "stream=width,height", "-of", "csv=p=0", File});
        int w = 0, h = 0;
        std::sscanf(out.c_str(), "%d,%d", &w, &h);
        return {w, h};
    }
    // A 30 s clip of one colour but for a small moving pattern in its top left corner; Extra
    // adds inputs and output options. Preset is the encoder's ("medium", its default, has
    // B-frames as cameras' streams have).
    static std::string PlainClip(const std::string& Name, const std::string& Size,
                                 const std::vector<std::string>& Extra,
                                 const std::string& Preset = "ultrafast") {
        std::vector<std::string> args{
            "-f", "lavfi", "-i", "color=c=0x304878:size=" + Size + ":rate=25:duration=30",
            "-f", "lavfi", "-i", "testsrc=size=80x60:rate=25:duration=30"};
        args.insert(args.end(), Extra.begin(), Extra.end());
        for (const std::string& a : {std::string("-filter_complex"), std::string("[0:v][1:v]overlay=0:0"),
                                     std::string("-c:v"), std::string("libx264"), std::string("-preset"),
                                     Preset, std::string("-pix_fmt"), std::string("yuv420p")})
            args.push_back(a);
        return media::test::GeneratedFile(Name, args);
    }
    // The subtitle beside a 30 s clip, on; paused past its line and put back at 2 s by a click
    // on the position slider, the output preview draws the line.
    void PausedSeekShowsTheLine(const std::string& Clip, const std::string& Name);
    int Ex = 0, Ey = 0; // the video editor's client origin
    std::string Source; // the clip the editor was opened on
};

TEST_F(EditorsEndToEnd, EditedAndCutClipConvertsAsTheEditorShowedIt) {
    ASSERT_NO_FATAL_FAILURE(
        OpenEditorOn(30, "moving.mp4", "1\n00:00:01,000 --> 00:00:04,000\nSUBTITLE LINE\n"));
    const std::string source = Source;
    const int ex = Ex, ey = Ey, sx = Sx(), sy = Sy();
    ASSERT_TRUE(Click(ex + 444 + 14, ey + 314 + 14)); // rotate a quarter turn
    // Brightness +20: the slider's thumb from the middle to a tenth of the track to the right.
    ASSERT_NO_FATAL_FAILURE(Page(1));
    ASSERT_NO_FATAL_FAILURE(
        ActAndWait([&] { return Drag(sx + 112 + 150, sy + 12 + 12, sx + 112 + 179, sy + 12 + 12); },
                   {sx + 112, sy + 12, 300, 34}, "the brightness slider moves"));
    Shot("VideoEditForm_effect.png");
    // The subtitle beside the clip, on: its own style can be chosen now.
    ASSERT_NO_FATAL_FAILURE(Page(3));
    ASSERT_NO_FATAL_FAILURE(ClickAndWait(sx + 12 + 8, sy + 10 + 10, {sx + 12, sy + 74, 200, 20},
                                         "Add Subtitle enables own style"));
    Shot("VideoEditForm_subtitle.png");
    // Crop: the width typed (320 -> 240 picture pixels); the source preview shows the 4:3
    // source 4:3, the frame narrowed with it.
    ASSERT_NO_FATAL_FAILURE(Page(0));
    ASSERT_TRUE(Click(sx + 104 + 30, sy + 84 + 13));
    ASSERT_NO_FATAL_FAILURE(ActAndWait(
        [] {
            return Keys({"End", "BackSpace", "BackSpace", "BackSpace"}) && Type("240");
        },
        {sx + 104, sy + 84, 90, 26}, "the width edit shows the typed width"));
    Shot("VideoEditForm_crop.png");
    // A text watermark, dragged on the output preview to its lower right corner.
    ASSERT_NO_FATAL_FAILURE(Page(2));
    ASSERT_NO_FATAL_FAILURE(
        ClickAndWait(sx + 12 + 8, sy + 10 + 10, {sx + 12, sy + 74, 110, 20}, "the mark's kinds enable"));
    ASSERT_NO_FATAL_FAILURE(
        ClickAndWait(sx + 12 + 8, sy + 74 + 10, {sx + 124, sy + 71, 300, 26}, "text enables its edit"));
    ASSERT_TRUE(Click(sx + 124 + 100, sy + 71 + 13));
    ASSERT_NO_FATAL_FAILURE(
        ActAndWait([] { return Type("MARK"); }, {sx + 124, sy + 71, 300, 26}, "the edit shows the text"));
    // The mark stands at the top left of the output; its place sliders follow the drag.
    const TGeometry o = Output();
    ASSERT_NO_FATAL_FAILURE(ActAndWait([&] { return Drag(o.X + 12, o.Y + 8, o.X + 12 + 400, o.Y + 8 + 300); },
                                       {sx + 560, sy + 12, 200, 60}, "the mark's place follows the drag"));
    Shot("VideoEditForm_watermark.png");
    ASSERT_TRUE(Click(ex + 684 + 43, ey + 552 + 14)); // Ok
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Edit Video") == 0; })) << "the editor closes";

    // The clip editor: 00:00:02 to 00:00:05 typed, Ok.
    ASSERT_TRUE(Click(Left + 244 + 48, Top + 36 + 16)); // Trim
    unsigned long clipper = 0;
    ASSERT_TRUE(WaitFor([&] { return (clipper = FindWindow("Video Clip")) != 0; }))
        << "the clip editor opens";
    auto [cx, cy] = ClientOrigin(clipper, 600);
    // It has loaded the task once its preview plays: the time caption moves on.
    auto caption = [&, cx = cx, cy = cy] { return ScreenRgb(cx + 448, cy + 372, 140, 28); };
    const std::string opened = caption();
    ASSERT_TRUE(WaitFor([&] { return caption() != opened; })) << "the clip editor's preview plays";
    // The window opens on the start of the task's range: keys typed at once set it, and the
    // visible start shows it.
    const std::string start = ScreenRgb(cx + 96, cy + 412, 90, 26);
    ASSERT_TRUE(Keys({"Home"}));
    ASSERT_TRUE(Type("000002"));
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(WaitFor([&] { return ScreenRgb(cx + 96, cy + 412, 90, 26) != start; }))
        << "the start shows the typed time";
    ASSERT_TRUE(Click(cx + 336 + 4, cy + 412 + 13));
    ASSERT_TRUE(Keys({"Home"}));
    ASSERT_TRUE(Type("000005"));
    ASSERT_TRUE(Click(cx + 432 + 24, cy + 411 + 14));
    // The preview plays the range.
    const std::string set = caption();
    ASSERT_TRUE(WaitFor([&] { return caption() != set; })) << "the clip editor's preview plays";
    Shot("VideoClipForm.png");
    ASSERT_TRUE(Click(cx + 408 + 43, cy + 448 + 14)); // Ok
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Video Clip") == 0; })) << "the clip editor closes";

    // The video editor again, now over the cut range: stopped, then the position slider clicked
    // at its middle, 1.5 s of the three, so the output preview shows the picture the conversion
    // is to write at 1.5 s. It is read from the screen where the preview draws the 640x480 output:
    // the middle 333 x 250 of the view. Cancel leaves the task as it was.
    // Stopped once it plays, or the stop could come before the play.
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    const int vx = Ex, vy = Ey;
    const int pw = 333, ph = 250, px = Output().X, py = Output().Y;
    // The slider (852 wide, as many steps, a 14-pixel button) at step 426 of 852.
    ASSERT_NO_FATAL_FAILURE(StopAndSeek(vx + 12 + 426));
    // A margin around it: the place is found by the picture itself, not by the frame's widths.
    const int margin = 6, vw = pw + 2 * margin, vh = ph + 2 * margin;
    const std::string view = Grey(SteadyPixels(px - margin, py - margin, vw, vh));
    ASSERT_EQ(view.size(), static_cast<size_t>(vw * vh));
    Shot("VideoEditForm_output_at_1_5s.png");
    ASSERT_TRUE(Click(vx + 778 + 43, vy + 552 + 14)); // Cancel
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Edit Video") == 0; })) << "the editor closes";

    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());
    const std::vector<std::string> files = OutputFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string out = Home / ("Video Converter/Output/" + files[0]);
    EXPECT_NEAR(Duration(out), 3.0, 0.05) << "three seconds, within a frame or so";
    // The format keeps its 640x480 frame; the 240x240 crop turned on its side fills its height
    // as a square in the middle, black beside (an uncut picture would stand 360 wide).
    auto [w, h] = FrameSize(out);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    const std::string got = GreyFrame(out, 1.5);
    ASSERT_EQ(got.size(), 640u * 480u);
    EXPECT_LT(Mean(got, 640, 0, 0, 70, 400), 20) << "left of the picture";
    EXPECT_LT(Mean(got, 640, 570, 0, 640, 400), 20) << "right of the picture";
    EXPECT_GT(Mean(got, 640, 150, 0, 190, 400), 40) << "the cut picture is wider than an uncut one would be";

    // The output frame at 1.5 s as the preview draws it (scaled as the view scales, bilinear)
    // matches what the preview showed, outside the two texts in the bottom rows; the preview's
    // place within the captured margin is where the two agree best.
    const std::string gotSmall =
        GreyFrame(out, 1.5, "scale=" + std::to_string(pw) + ":" + std::to_string(ph) + ":flags=bilinear");
    ASSERT_EQ(gotSmall.size(), static_cast<size_t>(pw * ph));
    double psnr = 0;
    const std::string shown = AlignedPart(view, margin, gotSmall, pw, ph, 210, &psnr);
    RecordProperty("psnr_against_preview", std::to_string(psnr));
    EXPECT_GT(psnr, 35.0) << "the converted frame matches the editor's output preview outside the text";

    // Against the source's frame at 2 s + 1.5 s with the same edits but no text (the ffmpeg
    // program's): alike outside the text, unlike where the subtitle (its line runs 1-4 s of the
    // source) and the mark stand.
    const std::string plain = GreyFrame(
        source, 3.5, "crop=240:240:0:0,transpose=1,eq=brightness=0.2,scale=480:480,pad=640:480:80:0");
    ASSERT_EQ(plain.size(), got.size());
    EXPECT_GT(Psnr(got, plain, 640, 0, 0, 640, 400), 35.0) << "the turned crop stands as the edits say";
    // The subtitle's line in the middle above the bottom, the mark in the lower right corner.
    EXPECT_GT(Differing(got, plain, 640, 200, 420, 440, 475), 500) << "the subtitle's pixels";
    EXPECT_GT(Differing(got, plain, 640, 500, 420, 640, 480), 500) << "the watermark's pixels";
    EXPECT_LT(Differing(got, plain, 640, 0, 0, 640, 400), 640 * 4) << "nothing else is drawn over";
    // The preview showed both texts too.
    const std::string plainSmall =
        GreyFrame(source, 3.5,
                  "crop=240:240:0:0,transpose=1,eq=brightness=0.2,scale=480:480,pad=640:480:80:0,scale=" +
                      std::to_string(pw) + ":" + std::to_string(ph) + ":flags=bilinear");
    EXPECT_GT(Differing(shown, plainSmall, pw, 104, 218, 229, 248), 100) << "the subtitle in the preview";
    EXPECT_GT(Differing(shown, plainSmall, pw, 260, 218, 333, 250), 100) << "the mark in the preview";
    // The stopped preview keeps the mark's frame drawn around the mark: the subtitle's place is
    // held against the file, left of the frame.
    EXPECT_GT(Psnr(gotSmall, shown, pw, 0, 210, 250, ph), 30.0)
        << "the subtitle stands where the preview drew it";
}

// The subtitle in the user's own style at a typed place: typing Left and Top moves their
// sliders, the output preview draws the line there, and every output frame has it there, not
// at the bottom.
TEST_F(EditorsEndToEnd, TheSubtitlesOwnPlaceReachesTheOutput) {
    ASSERT_NO_FATAL_FAILURE(OpenEditorOn(6, "placed.mp4", "1\n00:00:00,000 --> 00:00:06,000\nPLACED LINE\n"));
    const std::string source = Source;
    const int ex = Ex, ey = Ey, sx = Sx(), sy = Sy();
    const int pw = 333, ph = 250, px = Output().X, py = Output().Y;
    // Each click once the one before has shown: the page, the box, the controls it enables.
    ASSERT_NO_FATAL_FAILURE(Page(3));
    ASSERT_NO_FATAL_FAILURE(ClickAndWait(sx + 12 + 8, sy + 10 + 10, {sx + 12, sy + 74, 200, 20},
                                         "Add Subtitle enables own style"));
    ASSERT_NO_FATAL_FAILURE(
        ClickAndWait(sx + 12 + 8, sy + 74 + 10, {sx + 770, sy + 12, 70, 26}, "own style enables the place"));
    // 100 typed into Left, then Top: each slider moves with its edit.
    const int place = 100;
    for (int top : {12, 48}) {
        const std::string bar = ScreenRgb(sx + 560, sy + top, 200, 24);
        ASSERT_TRUE(Click(sx + 770 + 30, sy + top + 13));
        ASSERT_TRUE(Keys({"End", "BackSpace", "BackSpace", "BackSpace"}));
        ASSERT_TRUE(Type(std::to_string(place)));
        EXPECT_TRUE(WaitFor([&] { return ScreenRgb(sx + 560, sy + top, 200, 24) != bar; }))
            << "the slider beside the edit at " << top << " follows the typed value";
    }
    Shot("VideoEditForm_subtitle_placed.png");
    // The output preview, stopped and put at 3 s: the middle 333 x 250 of the view shows the
    // 640x480 output.
    ASSERT_NO_FATAL_FAILURE(StopAndSeek(ex + 12 + 426));
    const int margin = 6;
    const std::string view = Grey(SteadyPixels(px - margin, py - margin, pw + 2 * margin, ph + 2 * margin));
    ASSERT_EQ(view.size(), static_cast<size_t>((pw + 2 * margin) * (ph + 2 * margin)));
    ASSERT_TRUE(Click(ex + 684 + 43, ey + 552 + 14)); // Ok
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Edit Video") == 0; })) << "the editor closes";

    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());
    const std::vector<std::string> files = OutputFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string out = Home / ("Video Converter/Output/" + files[0]);
    ASSERT_EQ(FrameSize(out), std::make_pair(640, 480));
    // The line's box at the typed place (36-point letters) and the bottom middle, where a
    // subtitle stands by default.
    const int bx0 = place - 4, by0 = place - 4, bx1 = place + 330, by1 = place + 64;
    for (double at : {0.5, 3.0, 5.5}) {
        SCOPED_TRACE(at);
        const std::string got = GreyFrame(out, at), plain = GreyFrame(source, at, "scale=640:480");
        ASSERT_EQ(got.size(), 640u * 480u);
        ASSERT_EQ(plain.size(), got.size());
        const int placed = Differing(got, plain, 640, bx0, by0, bx1, by1);
        RecordProperty("placed_pixels_" + std::to_string(static_cast<int>(at * 10)), placed);
        EXPECT_GT(placed, 500) << "the line at the typed place";
        EXPECT_LT(Differing(got, plain, 640, 160, 400, 480, 480), 200) << "nothing at the bottom";
        EXPECT_LT(Differing(got, plain, 640, 0, 0, 640, 480) - placed, 640 * 4) << "nothing else drawn";
    }
    // The preview drew it in the same place: the output frame at 3 s as the view scales it
    // matches the preview everywhere, the line included.
    const std::string gotSmall =
        GreyFrame(out, 3.0, "scale=" + std::to_string(pw) + ":" + std::to_string(ph) + ":flags=bilinear");
    const std::string plainSmall =
        GreyFrame(source, 3.0,
                  "scale=640:480,scale=" + std::to_string(pw) + ":" + std::to_string(ph) + ":flags=bilinear");
    double psnr = 0;
    const std::string shown = AlignedPart(view, margin, gotSmall, pw, ph, ph, &psnr);
    RecordProperty("psnr_against_preview", std::to_string(psnr));
    EXPECT_GT(psnr, 30.0) << "the output frame matches the preview, the line included";
    const int k0 = bx0 * pw / 640, k1 = bx1 * pw / 640, l0 = by0 * ph / 480, l1 = by1 * ph / 480;
    EXPECT_GT(Differing(shown, plainSmall, pw, k0, l0, k1, l1), 100) << "the line in the preview's place";
}

// The subtitle's colour chosen in the font window: Red there turns the line red in the stopped
// output preview (it was white) and in every output frame.
TEST_F(EditorsEndToEnd, TheSubtitleColourChosenInTheFontWindowReachesPreviewAndOutput) {
    ASSERT_NO_FATAL_FAILURE(
        OpenEditorOn(6, "coloured.mp4", "1\n00:00:00,000 --> 00:00:06,000\nCOLOURED LINE\n"));
    const std::string source = Source;
    const int ex = Ex, ey = Ey, sx = Sx(), sy = Sy();
    const TGeometry o = Output();
    ASSERT_NO_FATAL_FAILURE(Page(3));
    ASSERT_NO_FATAL_FAILURE(ClickAndWait(sx + 12 + 8, sy + 10 + 10, {sx + 12, sy + 74, 200, 20},
                                         "Add Subtitle enables own style"));
    ASSERT_NO_FATAL_FAILURE(
        ClickAndWait(sx + 12 + 8, sy + 74 + 10, {sx + 224, sy + 70, 90, 28}, "own style enables Font"));
    ASSERT_NO_FATAL_FAILURE(StopAndSeek(ex + 12 + 426));
    const std::string white = SteadyPixels(o.X, o.Y, o.Width, o.Height);

    // Font: the colour list dropped by a click, "r" picks Red, Return takes it there and then
    // takes the font.
    ASSERT_TRUE(Click(sx + 224 + 45, sy + 70 + 14));
    const unsigned long fontWindow = KeyboardWindow("Font", 30);
    ASSERT_NE(fontWindow, 0u) << "the font window opens";
    const auto [fx, fy] = ClientOrigin(fontWindow, 520);
    const TGeometry list{fx + 290, fy + 316, 220, 100}, sample{fx + 10, fy + 350, 500, 64};
    const std::string closed = ScreenRgb(list.X, list.Y, list.Width, list.Height);
    ASSERT_TRUE(Click(fx + 290 + 110, fy + 290 + 12));
    const bool dropped =
        WaitFor([&] { return ScreenRgb(list.X, list.Y, list.Width, list.Height) != closed; });
    EXPECT_TRUE(dropped) << "the colour list drops";
    if (dropped) {
        const std::string before = SteadyPixels(sample.X, sample.Y, sample.Width, sample.Height);
        ASSERT_TRUE(Type("r"));
        ASSERT_TRUE(Keys({"Return"}));
        EXPECT_TRUE(WaitFor([&] {
            return ScreenRgb(sample.X, sample.Y, sample.Width, sample.Height) != before;
        })) << "the sample shows the colour";
        SteadyPixels(sample.X, sample.Y, sample.Width, sample.Height);
        Shot("FontChooserForm_red.png");
    }
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Font") == 0; })) << "the font window closes";

    // The stopped preview draws the same picture again, the line in the chosen colour (the
    // font window stood over it: the view is read once it is drawn again).
    WaitFor([&] { return Ink(ScreenRgb(o.X, o.Y, o.Width, o.Height), white).Red > 100; });
    const std::string red = SteadyPixels(o.X, o.Y, o.Width, o.Height);
    Shot("VideoEditForm_subtitle_red.png");
    const TInk shownBefore = Ink(white, red), shownAfter = Ink(red, white);
    RecordProperty("preview_white_before", shownBefore.White);
    RecordProperty("preview_red_after", shownAfter.Red);
    EXPECT_GT(shownBefore.White, 100) << "the line was white in the preview";
    EXPECT_GT(shownAfter.Red, 100) << "the line is red in the preview";
    ASSERT_TRUE(Click(ex + 684 + 43, ey + 552 + 14)); // Ok
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Edit Video") == 0; })) << "the editor closes";

    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());
    const std::vector<std::string> files = OutputFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string out = Home / ("Video Converter/Output/" + files[0]);
    ASSERT_EQ(FrameSize(out), std::make_pair(640, 480));
    for (double at : {0.5, 3.0, 5.5}) {
        SCOPED_TRACE(at);
        const std::string got = RgbFrame(out, at), plain = RgbFrame(source, at, "scale=640:480");
        ASSERT_EQ(got.size(), 640u * 480u * 3);
        ASSERT_EQ(plain.size(), got.size());
        const TInk ink = Ink(got, plain);
        RecordProperty("output_red_" + std::to_string(static_cast<int>(at * 10)), ink.Red);
        RecordProperty("output_white_" + std::to_string(static_cast<int>(at * 10)), ink.White);
        EXPECT_GT(ink.Red, 300) << "the line's letters are red";
        EXPECT_LT(ink.White, ink.Red / 10 + 20) << "and not white";
    }
}

// Paused, the output preview draws the subtitle of the picture a seek shows: the line (1 s to
// 4 s) played and gone, the editor paused with its play button and then put back at 2 s by a
// click on the position slider shows the line again. The clip is one colour but for a small
// moving pattern in its top left corner, so the line's white letters are the only white in the
// lower half of the output.
void EditorsEndToEnd::PausedSeekShowsTheLine(const std::string& Clip, const std::string& Name) {
    ASSERT_NO_FATAL_FAILURE(OpenEditorOnClip(Clip, Name, "1\n00:00:01,000 --> 00:00:04,000\nPAUSED LINE\n"));
    const int ex = Ex, ey = Ey, sx = Sx(), sy = Sy();
    const TGeometry o = Output();
    const TGeometry lower{o.X, o.Y + o.Height / 2, o.Width, o.Height / 2};
    auto white = [&] {
        return ScreenCount(lower.X, lower.Y, lower.Width, lower.Height,
                           [](const TRgb& c) { return c.R > 180 && c.G > 180 && c.B > 180; });
    };
    ASSERT_NO_FATAL_FAILURE(Page(3));
    ASSERT_NO_FATAL_FAILURE(ClickAndWait(sx + 12 + 8, sy + 10 + 10, {sx + 12, sy + 74, 200, 20},
                                         "Add Subtitle enables own style"));
    ASSERT_TRUE(WaitFor([&] { return white() > 40; })) << "playing, the line shows";
    ASSERT_TRUE(WaitFor([&] { return white() == 0; })) << "played past 4 s, the line is gone";
    // Pause: the button shows play again and the picture holds still.
    const TGeometry button{ex + 12, ey + 314, 28, 28};
    ASSERT_NO_FATAL_FAILURE(ClickAndWait(button.X + 14, button.Y + 14, button, "the preview pauses"));
    SteadyPixels(o.X, o.Y, o.Width, o.Height);
    // The slider (852 wide, as many steps) clicked at 2 s of the 30: the time beside the buttons
    // shows it once the picture there is drawn.
    const TGeometry time{ex + 80, ey + 314, 140, 28};
    ASSERT_NO_FATAL_FAILURE(ClickAndWait(ex + 12 + 852 * 2 / 30, ey + 286 + 12, time, "the time shows 2 s"));
    SteadyPixels(o.X, o.Y, o.Width, o.Height);
    Shot("VideoEditForm_paused_subtitle_" + fs::path(Name).extension().string().substr(1) + ".png");
    const int letters = white();
    RecordProperty("paused_white_pixels", letters);
    EXPECT_GT(letters, 40) << "paused at 2 s, the output preview draws the line";
    ASSERT_TRUE(Click(ex + 778 + 43, ey + 552 + 14)); // Cancel
    EXPECT_TRUE(WaitFor([&] { return FindWindow("Edit Video") == 0; })) << "the editor closes";
}

TEST_F(EditorsEndToEnd, ThePausedPreviewShowsTheSubtitleAfterASeek) {
    const std::string clip = PlainClip("e2e-editors-plain-320x240-30s.mp4", "320x240", {});
    ASSERT_NO_FATAL_FAILURE(PausedSeekShowsTheLine(clip, "paused.mp4"));
}

// The same over a transport stream as cameras write it: no index, times from 1.4 s, key frames
// 10 s apart and B-frames, so the first key frame is decoded before the file's start time. A
// seek lands where the file's times say, and the first picture decoded there is the next key
// frame's, 10 s in, with no line. The picture at 2 s is the one shown.
TEST_F(EditorsEndToEnd, ThePausedPreviewShowsTheSubtitleAfterASeekInAStream) {
    const std::string clip =
        PlainClip("e2e-editors-plain-640x360-30s-gop10s-bframes.ts", "640x360",
                  {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=30", "-g", "250",
                   "-c:a", "aac", "-f", "mpegts"},
                  "medium");
    ASSERT_NO_FATAL_FAILURE(PausedSeekShowsTheLine(clip, "paused.ts"));
}

// The same seek made with the keys: the paused editor's position slider reached by Tab, Home puts
// it at the start and four steps right at 2.4 s of the 30. Both previews follow each step, the
// output one with the line (1 s to 4 s) drawn.
TEST_F(EditorsEndToEnd, ThePausedPreviewShowsTheSubtitleAfterAKeyboardSeek) {
    const std::string clip = PlainClip("e2e-editors-plain-320x240-30s.mp4", "320x240", {});
    ASSERT_NO_FATAL_FAILURE(
        OpenEditorOnClip(clip, "keyed.mp4", "1\n00:00:01,000 --> 00:00:04,000\nKEYED LINE\n"));
    const int ex = Ex, ey = Ey, sx = Sx(), sy = Sy();
    const TGeometry o = Output(), source{ex + 12, ey + 12, 420, 250};
    const TGeometry lower{o.X, o.Y + o.Height / 2, o.Width, o.Height / 2};
    auto white = [&] {
        return ScreenCount(lower.X, lower.Y, lower.Width, lower.Height,
                           [](const TRgb& c) { return c.R > 180 && c.G > 180 && c.B > 180; });
    };
    ASSERT_NO_FATAL_FAILURE(Page(3));
    ASSERT_NO_FATAL_FAILURE(ClickAndWait(sx + 12 + 8, sy + 10 + 10, {sx + 12, sy + 74, 200, 20},
                                         "Add Subtitle enables own style"));
    ASSERT_TRUE(WaitFor([&] { return white() > 40; })) << "playing, the line shows";
    ASSERT_TRUE(WaitFor([&] { return white() == 0; })) << "played past 4 s, the line is gone";
    const TGeometry button{ex + 12, ey + 314, 28, 28};
    ASSERT_NO_FATAL_FAILURE(ClickAndWait(button.X + 14, button.Y + 14, button, "the preview pauses"));
    const std::string pausedOutput = SteadyPixels(o.X, o.Y, o.Width, o.Height);
    const std::string pausedSource = SteadyPixels(source.X, source.Y, source.Width, source.Height);

    // Tab until the slider shows the keyboard's frame.
    const TGeometry slider{ex + 12, ey + 286, 852, 24};
    auto sliderNow = [&] { return ScreenRgb(slider.X, slider.Y, slider.Width, slider.Height); };
    const std::string idle = sliderNow();
    for (int i = 0; i < 60 && sliderNow() == idle; ++i) {
        ASSERT_TRUE(Keys({"Tab"}));
        WaitFor([&] { return sliderNow() != idle; }, 1);
    }
    ASSERT_NE(sliderNow(), idle) << "Tab reaches the position slider";
    const TGeometry time{ex + 80, ey + 314, 140, 28};
    ASSERT_NO_FATAL_FAILURE(ActAndWait([] { return Keys({"Home"}); }, time, "Home: the time shows 0 s"));
    // Each step moves the thumb (the time in whole seconds may stay).
    for (int i = 0; i < 4; ++i)
        ASSERT_NO_FATAL_FAILURE(ActAndWait([] { return Keys({"Right"}); }, slider, "a step right"));
    EXPECT_TRUE(WaitFor([&] {
        return ScreenRgb(source.X, source.Y, source.Width, source.Height) != pausedSource;
    })) << "the source preview shows the picture at 2.4 s";
    WaitFor([&] { return ScreenRgb(o.X, o.Y, o.Width, o.Height) != pausedOutput && white() > 40; });
    SteadyPixels(o.X, o.Y, o.Width, o.Height);
    Shot("VideoEditForm_paused_keyboard_subtitle.png");
    const int letters = white();
    RecordProperty("paused_keyboard_white_pixels", letters);
    EXPECT_GT(letters, 40) << "paused at 2.4 s by the keys, the output preview draws the line";
    // Off and on again there, paused: the line goes and comes back.
    const TGeometry own{sx + 12, sy + 74, 200, 20};
    ASSERT_NO_FATAL_FAILURE(ClickAndWait(sx + 12 + 8, sy + 10 + 10, own, "Add Subtitle off"));
    EXPECT_TRUE(WaitFor([&] { return white() == 0; })) << "unticked, the line goes";
    ASSERT_NO_FATAL_FAILURE(ClickAndWait(sx + 12 + 8, sy + 10 + 10, own, "Add Subtitle on"));
    EXPECT_TRUE(WaitFor([&] { return white() > 40; })) << "ticked again, the line is back";
    ASSERT_TRUE(Click(ex + 778 + 43, ey + 552 + 14)); // Cancel
    EXPECT_TRUE(WaitFor([&] { return FindWindow("Edit Video") == 0; })) << "the editor closes";
}

} // namespace

namespace {

// The clip plays to its end in the video editor and stays there; only then is a text mark made
// and dragged on the output preview to its lower right corner. The converted picture has the mark
// there and not at the top left where it began.
TEST_F(EditorsEndToEnd, TheMarkIsDraggedOnThePictureLeftAtTheEndOfTheClip) {
    ASSERT_NO_FATAL_FAILURE(OpenEditorOn(5, "short.mp4"));
    const std::string source = Source;
    const int ex = Ex, ey = Ey, sx = Sx(), sy = Sy();
    const int px = Output().X, py = Output().Y, pw = Output().Width, ph = Output().Height;
    // Playing, the play button shows pause; at the end it shows play again.
    const std::string pauseFace = ScreenRgb(ex + 12, ey + 314, 28, 28);
    ASSERT_TRUE(WaitFor([&] { return ScreenRgb(ex + 12, ey + 314, 28, 28) != pauseFace; }))
        << "the clip plays to its end";
    // Standing at the end, the picture no longer changes, the watermark page shown beside it.
    const std::string atEnd = SteadyPixels(px, py, pw, ph);
    ASSERT_NO_FATAL_FAILURE(Page(2));
    ASSERT_EQ(ScreenRgb(px, py, pw, ph), atEnd) << "the clip stands at its end";
    ASSERT_NO_FATAL_FAILURE(
        ClickAndWait(sx + 12 + 8, sy + 10 + 10, {sx + 12, sy + 74, 110, 20}, "the mark's kinds enable"));
    ASSERT_NO_FATAL_FAILURE(
        ClickAndWait(sx + 12 + 8, sy + 74 + 10, {sx + 124, sy + 71, 300, 26}, "text enables its edit"));
    ASSERT_TRUE(Click(sx + 124 + 100, sy + 71 + 13));
    const std::string unmarked = ScreenRgb(px, py, pw, ph);
    ASSERT_TRUE(Type("MARK"));
    ASSERT_TRUE(WaitFor([&] { return ScreenRgb(px, py, pw, ph) != unmarked; }))
        << "the mark shows on the picture left at the end";
    const std::string atCorner = SteadyPixels(px, py, pw, ph);
    Shot("VideoEditForm_mark_at_end.png");
    ASSERT_TRUE(Drag(px + 12, py + 8, px + 12 + 400, py + 8 + 300));
    const bool moved = WaitFor([&] { return ScreenRgb(px, py, pw, ph) != atCorner; });
    if (!moved) Shot("VideoEditForm_mark_not_moved.png");
    ASSERT_TRUE(moved) << "the mark moves";
    SteadyPixels(px, py, pw, ph);
    Shot("VideoEditForm_watermark_at_end.png");
    ASSERT_TRUE(Click(ex + 684 + 43, ey + 552 + 14)); // Ok
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Edit Video") == 0; })) << "the editor closes";

    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());
    const std::vector<std::string> files = OutputFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string out = Home / ("Video Converter/Output/" + files[0]);
    ASSERT_EQ(FrameSize(out), std::make_pair(640, 480));
    const std::string got = GreyFrame(out, 1.0);
    const std::string plain = GreyFrame(source, 1.0, "scale=640:480");
    ASSERT_EQ(got.size(), 640u * 480u);
    ASSERT_EQ(plain.size(), got.size());
    EXPECT_GT(Differing(got, plain, 640, 500, 420, 640, 480), 300) << "the mark at the lower right";
    EXPECT_LT(Differing(got, plain, 640, 0, 0, 140, 60), 100) << "no mark left at the top left";
}

} // namespace

namespace {

// The editor opened on a task without a watermark: the mark's place, its Left and Top sliders and
// edits, is greyed with the rest of the page. It looks as the greyed Transparency beside it does,
// and as it does once "Add Watermark" is ticked and unticked again.
TEST_F(EditorsEndToEnd, WithoutAWatermarkItsPlaceIsGreyed) {
    ASSERT_NO_FATAL_FAILURE(OpenEditorOn(5, "plain.mp4"));
    const int sx = Sx(), sy = Sy();
    ASSERT_NO_FATAL_FAILURE(Page(2));
    // A row of the page: its slider and its edit, 200 and 70 wide, 12 and 36 pixels down a row.
    auto slider = [&](int Top) { return ScreenRgb(sx + 560, sy + Top, 200, 24); };
    auto edit = [&](int Top) { return ScreenRgb(sx + 770, sy + Top, 70, 26); };
    const int left = 12, top = 48, transparency = 84;
    const std::string opened = SteadyPixels(sx + 480, sy + 10, 362, 100);
    Shot("VideoEditForm_watermark_off.png");
    EXPECT_TRUE(slider(left) == slider(transparency)) << "Left's slider is greyed as Transparency's";
    EXPECT_TRUE(slider(top) == slider(transparency)) << "Top's slider is greyed as Transparency's";
    EXPECT_TRUE(edit(left) == edit(transparency)) << "Left's edit is greyed as Transparency's";
    EXPECT_TRUE(edit(top) == edit(transparency)) << "Top's edit is greyed as Transparency's";
    // The darkest channel of an edit's text, left of its arrows: its digits' ink.
    auto ink = [&](int X, int Y) {
        int dark = 255;
        for (char c : ScreenRgb(X + 3, Y + 3, 40, 20))
            dark = std::min(dark, static_cast<int>(static_cast<unsigned char>(c)));
        return dark;
    };
    const int size = 106;
    for (int x : {124, 224})
        EXPECT_GT(ink(sx + x, sy + size), 96) << "a Size edit at " << x << " writes its digits as if enabled";
    EXPECT_GT(ink(sx + 770, sy + transparency), 96) << "Transparency writes its digits as if enabled";

    ASSERT_NO_FATAL_FAILURE(ClickAndWait(sx + 12 + 8, sy + 10 + 10, {sx + 12, sy + 74, 110, 20},
                                         "ticked, the mark's kinds enable"));
    EXPECT_LT(ink(sx + 124, sy + size), 96) << "the enabled Size edit's digits are dark";
    ASSERT_NO_FATAL_FAILURE(
        ClickAndWait(sx + 12 + 8, sy + 10 + 10, {sx + 12, sy + 74, 110, 20}, "unticked, they grey again"));
    EXPECT_TRUE(SteadyPixels(sx + 480, sy + 10, 362, 100) == opened)
        << "the place looks as it did when the editor opened";
}

} // namespace

namespace {

// A picture's path typed into the watermark's Picture box and Return pressed there: the output
// preview shows the picture, and the editor stays open (Return is not the Ok button's there): a
// click on the subtitle page's tab shows that page, and Cancel closes the editor after it.
TEST_F(EditorsEndToEnd, ReturnInThePictureBoxShowsThePictureAndTheEditorStaysOpen) {
    const std::string mark = media::test::GeneratedFile(
        "e2e-mark-red-160x120.png", {"-f", "lavfi", "-i", "color=c=red:size=160x120", "-frames:v", "1"});
    ASSERT_FALSE(mark.empty());
    // A blue picture but for a small pattern: only the mark is red in it.
    const std::string clip = PlainClip("e2e-editors-plain-320x240-30s.mp4", "320x240", {});
    ASSERT_NO_FATAL_FAILURE(OpenEditorOnClip(clip, "marked.mp4", {}));
    const int ex = Ex, ey = Ey, sx = Sx(), sy = Sy();
    const TGeometry o = Output();
    auto red = [&] {
        return ScreenCount(o.X, o.Y, o.Width, o.Height,
                           [](const TRgb& c) { return c.R > c.G + 80 && c.R > c.B + 60; });
    };
    ASSERT_NO_FATAL_FAILURE(Page(2));
    ASSERT_NO_FATAL_FAILURE(ClickAndWait(sx + 12 + 8, sy + 10 + 10, {sx + 12, sy + 37, 420, 30},
                                         "Add Watermark enables Picture"));
    ASSERT_TRUE(Click(sx + 124 + 100, sy + 37 + 13)); // Picture
    ASSERT_TRUE(Type(mark));
    ASSERT_TRUE(Keys({"Return"}));
    EXPECT_TRUE(WaitFor([&] { return red() > 3000; })) << "the output preview shows the picture";
    // Taken after Return: the page shows only while the editor is open.
    ASSERT_NO_FATAL_FAILURE(Page(3));
    Shot("VideoEditForm_watermark_return.png");
    ASSERT_NE(FindWindow("Edit Video"), 0u) << "Return in the picture's box closed the editor";
    ASSERT_TRUE(Click(ex + 778 + 43, ey + 552 + 14)); // Cancel
    EXPECT_TRUE(WaitFor([&] { return FindWindow("Edit Video") == 0; })) << "the editor closes";
}

} // namespace
