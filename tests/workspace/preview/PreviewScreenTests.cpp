// On a real display (Xvfb in CI): a generated clip plays for two seconds in the preview view; the
// snapshot taken then holds the clip's frame of that time; the crop frame drawn over the picture
// is checked on the screen and saved as screens/preview_crop.png. Skipped without DISPLAY.
#include "PreviewTestUtil.h"

#include "engine/MediaTaskSource.h"
#include "foundation/IniConfig.h"
#include "workspace/preview/PreviewPlayback.h"

#include "ControlsScreenFixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace workspace;
using namespace previewtest;

namespace {

bool PumpFor(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Application->ProcessMessages();
    }
    return true;
}

// The display without a skin: the view's own drawing is what the pixels are checked against.
class PreviewScreenTest : public DisplayScreenTest {
protected:
    void SetUp() override {
        DisplayScreenTest::SetUp();
        if (!Started) return;
        engine::SetMediaLibraryFolder(VC_PROGRAM_DIR);
        Dir = media::test::MakeTempFolder("previewscreen");
        ASSERT_FALSE(Dir.empty());
        MainConfig.Init(Dir + "/preview.ini", "");
        MainConfig.WriteString("System", "SnapshotPath", Dir + "/shots");
        MainConfig.WriteString("System", "SnapshotFormat", "bmp");
        ClipFile = Clip(8); // long enough that a stalled test thread still pauses it before its end
        ASSERT_FALSE(ClipFile.empty());
        Form = new TForm(nullptr);
        Form->SetBorderStyle(bsNone);
        Form->SetColor(0x808080);
        Form->SetBounds(80, 80, 480, 360);
        View = new TMediaPlayerView(Form);
        View->SetParent(Form);
        View->SetBounds(0, 0, 480, 360); // the 320x240 clip at one and a half times its size
        Form->Show();
        Task = new engine::TMediaBaseTask(Mgr.Tasks(), new engine::TMediaTaskVideoSource(ClipFile, 0),
                                          "clip.mp4");
        Preview = std::make_unique<TPreviewPlayback>(View);
    }
    void TearDown() override {
        Preview.reset();
        delete Form;
        DisplayScreenTest::TearDown();
        MainConfig.Init("", "");
        media::test::RemoveFolder(Dir);
        engine::SetMediaLibraryFolder("");
    }
    // Frames first..last of the clip as RGB, one after the other.
    std::vector<uint8_t> ClipFrames(int first, int last) {
        std::string out = Dir + "/frames.rgb";
        std::string sel = "select=between(n\\," + std::to_string(first) + "\\," + std::to_string(last) + ")";
        EXPECT_TRUE(
            media::test::RunProgram({"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-i", ClipFile, "-vf",
                                     sel, "-vsync", "0", "-f", "rawvideo", "-pix_fmt", "rgb24", out}));
        return ReadAll(out);
    }
    std::vector<uint8_t> PictureAsRgb(const std::string& file) {
        std::string out = Dir + "/picture.rgb";
        EXPECT_TRUE(media::test::RunProgram({"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-i", file,
                                             "-f", "rawvideo", "-pix_fmt", "rgb24", out}));
        return ReadAll(out);
    }

    std::string Dir, ClipFile;
    TForm* Form = nullptr;
    TMediaPlayerView* View = nullptr;
    engine::TMediaTaskMgr Mgr;
    engine::TMediaBaseTask* Task = nullptr;
    std::unique_ptr<TPreviewPlayback> Preview;
};

TEST_F(PreviewScreenTest, ASnapshotAfterTwoSecondsHoldsTheFrameOfThatTime) {
    ASSERT_TRUE(Preview->PlaySelected(Task));
    TPoint o = View->ClientToScreen(TPoint{0, 0});
    ASSERT_TRUE(PumpUntil([&] { return Probe.Pixel(o.X + 240, o.Y + 180) != 0x808080; }));
    // Two seconds of the clip, by the player's own clock: a loaded machine may stall playback.
    ASSERT_TRUE(PumpUntil([&] { return Preview->Player()->GetPlayedTime() >= 2.0; })) << "the clip plays on";
    Preview->PausePreview();
    ASSERT_TRUE(Preview->Paused());
    PumpFor(0.2);
    const double t = Preview->Player()->GetPlayedTime();
    EXPECT_GE(t, 2.0);
    EXPECT_LT(t, 6.5);
    std::string file;
    ASSERT_EQ(Preview->TakeSnapshot(&file), TSnapshotResult::Saved);
    EXPECT_EQ(file, Dir + "/shots/clip.bmp");
    std::filesystem::create_directories(VC_SCREENS_DIR);
    Probe.SavePng(o.X, o.Y, 480, 360, std::string(VC_SCREENS_DIR) + "/preview_snapshot_screen.png");

    const size_t size = 320 * 240 * 3;
    std::vector<uint8_t> shot = PictureAsRgb(file);
    ASSERT_EQ(shot.size(), size) << "the snapshot has the picture's own size";
    const int n = static_cast<int>(std::lround(t * 25));
    const int first = std::max(0, n - 4), last = n + 4;
    std::vector<uint8_t> frames = ClipFrames(first, last);
    ASSERT_GE(frames.size(), size * 4);
    double best = 1e9;
    int bestIndex = -1;
    for (size_t i = 0; (i + 1) * size <= frames.size(); ++i) {
        double d = MeanDiff(shot.data(), frames.data() + i * size, size);
        if (d < best) {
            best = d;
            bestIndex = first + static_cast<int>(i);
        }
    }
    EXPECT_LT(best, 4.0) << "the snapshot is a frame of the clip";
    RecordProperty("FrameOffset", bestIndex - n);
    EXPECT_LE(std::abs(bestIndex - n), 3) << "frame " << bestIndex << " at " << t << " s";
    std::vector<uint8_t> far = ClipFrames(n + 25, n + 25);
    ASSERT_EQ(far.size(), size);
    EXPECT_GT(MeanDiff(shot.data(), far.data(), size), best + 2) << "a second later looks otherwise";
}

TEST_F(PreviewScreenTest, TheCropFrameShowsOverThePicture) {
    ASSERT_TRUE(Preview->PlaySelected(Task));
    TPoint o = View->ClientToScreen(TPoint{0, 0});
    ASSERT_TRUE(PumpUntil([&] {
        uint32_t p = Probe.Pixel(o.X + 240, o.Y + 180);
        return p != 0x808080 && p != 0x000000; // a picture, not the black before it
    }));
    Preview->PausePreview();
    View->SetCropVisible(true);
    View->SetCropRect({40, 30, 280, 210});
    TMPVCropControl* crop = View->GetCropControl();
    ASSERT_EQ(crop->ViewRect(), (TRect{60, 45, 419, 314}));
    // The top-left handle: black inside a white border, centred on the corner.
    auto at = [&](int x, int y) { return Probe.Pixel(o.X + x, o.Y + y); };
    bool shown = PumpUntil([&] { return at(60, 45) == 0x000000 && at(57, 42) == 0xFFFFFF; });
    std::filesystem::create_directories(VC_SCREENS_DIR);
    EXPECT_TRUE(Probe.SavePng(o.X, o.Y, 480, 360, std::string(VC_SCREENS_DIR) + "/preview_crop.png"));
    ASSERT_TRUE(shown) << "the handle shows";
    EXPECT_EQ(at(419, 314), 0x000000) << "bottom-right handle";
    EXPECT_EQ(at(239, 317), 0xFFFFFF) << "bottom handle's border";
    // The left line is dotted: black and white in turn.
    int black = 0, white = 0;
    for (int y = 60; y < 300; ++y) {
        uint32_t p = at(60, y);
        black += p == 0x000000;
        white += p == 0xFFFFFF;
    }
    EXPECT_GT(black, 60);
    EXPECT_GT(white, 60);
    const uint32_t inside = at(240, 180);
    EXPECT_TRUE(inside != 0x808080 && inside != 0x000000) << "the picture shows inside the frame";
}

} // namespace
