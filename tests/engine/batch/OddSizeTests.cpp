// Sources of odd sizes, as cameras, crops and screen grabs make them, converted at their own
// (or another odd) size through the scheduler as the batch window runs them: every output has
// the nearest even size below (the 4:2:0 pictures of every encoder take no odd edge), lasts as
// long as its source, keeps its streams, and shows the whole picture, neither cut nor bordered.
#include "BatchTestUtil.h"
#include "tests/common/ToolRun.h"

#include <cstdlib>
#include <sstream>

using namespace engine;
using namespace batchtest;

namespace {

// A two-second test pattern of that size and picture codec, with a tone when asked.
std::string OddClip(const std::string& Size, const std::string& Codec, const std::string& PixelFormat,
                    bool Sound, const std::string& Ext) {
    std::vector<std::string> args = {"-f", "lavfi", "-i", "testsrc=size=" + Size + ":rate=25:duration=2"};
    if (Sound)
        args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2",
                                 "-ac", "2", "-c:a", Ext == ".avi" ? "libmp3lame" : "aac", "-shortest"});
    args.insert(args.end(), {"-c:v", Codec, "-pix_fmt", PixelFormat});
    if (Codec == "libx264") args.insert(args.end(), {"-preset", "ultrafast"});
    return media::test::GeneratedFile(
        "odd-" + Size + "-" + Codec + "-" + PixelFormat + (Sound ? "-av" : "") + Ext, args);
}

// What ffprobe says of a file: its streams' kinds in order, the picture's size, the length.
struct TProbed {
    std::string Streams; // "video,audio,"
    int Width = 0, Height = 0;
    double Duration = 0;
};

TProbed ProbeFile(const std::string& File) {
    TProbed p;
    std::istringstream said(
        ToolOutput({"ffprobe", "-v", "error", "-show_entries",
                    "stream=codec_type,width,height:format=duration", "-of", "default=nw=1", File}));
    for (std::string line; std::getline(said, line);) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "codec_type") p.Streams += value + ",";
        if (key == "width" && !p.Width) p.Width = std::atoi(value.c_str());
        if (key == "height" && !p.Height) p.Height = std::atoi(value.c_str());
        if (key == "duration") p.Duration = std::atof(value.c_str());
    }
    return p;
}

// The first picture of a file scaled to width by height, as RGB rows.
std::vector<uint8_t> FirstPictureAt(const std::string& File, int Width, int Height) {
    const TPicture pic = FirstPicture(File);
    std::vector<uint8_t> out(static_cast<size_t>(Width) * (Height + 1) * 3 + 64);
    if (pic.Width <= 0) return {};
    SwsContext* sws = sws_getContext(pic.Width, pic.Height, AV_PIX_FMT_RGB24, Width, Height, AV_PIX_FMT_RGB24,
                                     SWS_BICUBIC, nullptr, nullptr, nullptr);
    const uint8_t* src[4] = {pic.Rgb.data()};
    const int srcPitch[4] = {pic.Width * 3};
    uint8_t* dst[4] = {out.data()};
    const int dstPitch[4] = {Width * 3};
    sws_scale(sws, src, srcPitch, 0, pic.Height, dst, dstPitch);
    sws_freeContext(sws);
    return out;
}

// The mean difference of two RGB pictures of width by height over the columns [x0, x1) and
// rows [y0, y1).
double Difference(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B, int Width, int X0, int X1,
                  int Y0, int Y1) {
    double sum = 0;
    long n = 0;
    for (int y = Y0; y < Y1; ++y)
        for (int x = X0; x < X1; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t i = (static_cast<size_t>(y) * Width + x) * 3 + c;
                sum += std::abs(A[i] - B[i]);
                ++n;
            }
    return n ? sum / n : 255;
}

struct TOddCase {
    const char* Name;
    const std::string& Source;
    const char *Format, *Video, *Audio;
    int AskedWidth, AskedHeight; // 0: the source's own
    const char* Output;
    int Width, Height; // what comes out
    const char* Streams;
};

class OddSize : public BatchTest {};

TEST_F(OddSize, ConvertsAtTheNearestEvenSizeWithTheWholePicture) {
    const std::string avi333 = OddClip("333x241", "mpeg4", "yuv420p", true, ".avi"),
                      mp4853 = OddClip("853x479", "libx264", "yuv444p", true, ".mp4"),
                      avi175 = OddClip("175x143", "mpeg4", "yuv420p", false, ".avi"),
                      even332 = OddClip("332x240", "libx264", "yuv420p", true, ".mp4");
    for (const std::string& s : {avi333, mp4853, avi175, even332})
        ASSERT_FALSE(s.empty());
    const TOddCase cases[] = {
        {"333x241 to MP4", avi333, "MMP4", "H264", "AAC ", 333, 241, "a.mp4", 332, 240, "video,audio"},
        {"333x241 at its own size", avi333, "MMP4", "H264", "AAC ", 0, 0, "b.mp4", 332, 240, "video,audio"},
        {"333x241 to AVI", avi333, "AVI ", "Xvid", "MP3 ", 333, 241, "c.avi", 332, 240, "video,audio"},
        {"333x241 to MPEG-2", avi333, "MPG2", "MP2V", "MP2 ", 333, 241, "d.mpg", 332, 240, "video,audio"},
        // The DVD's navigation packets come first.
        {"333x241 to DVD", avi333, "mpg2", "MP2V", "AC3 ", 333, 241, "e.mpg", 332, 240, "data,video,audio"},
        {"853x479 4:4:4 to MP4", mp4853, "MMP4", "H264", "AAC ", 853, 479, "f.mp4", 852, 478, "video,audio"},
        {"175x143 to MPEG-1", avi175, "MPG1", "MP1V", "MP2 ", 175, 143, "g.mpg", 174, 142, "video"},
        // 4:2:0 pictures asked one pixel larger than they are, as a 332x240 source at 333x241.
        {"332x240 at 333x241", even332, "MMP4", "H264", "AAC ", 333, 241, "h.mp4", 332, 240, "video,audio"},
    };
    TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    for (const TOddCase& c : cases) {
        auto* t = new TMediaBaseTask(mgr.Tasks(), new TMediaTaskVideoSource(c.Source, 0), "clip");
        ASSERT_TRUE(t->GetSource()->Loaded) << c.Name;
        t->OutputName = c.Output;
        const bool dvd = std::string(c.Format) == "mpg2";
        const TBatchTaskItem item = MakeItem("", "",
                                             {c.Format, c.Video, c.Audio, static_cast<uint32_t>(c.AskedWidth),
                                              static_cast<uint32_t>(c.AskedHeight), c.AskedWidth ? 25.0 : 0.0,
                                              1500000, 128000, dvd ? 48000u : 44100u, 2});
        std::memcpy(t->GetEncodeParams()->GetParams(), item.EncodeParam, sizeof item.EncodeParam);
        mgr.Tasks()->Add(t);
    }
    TMediaParallelEncodeTaskList list(&mgr);
    list.Limit = 4;
    TTaskEnds ends;
    ends.List = &list;
    list.OnTaskEvent = MakeEvent<&TTaskEnds::OnTaskEvent>(&ends);
    list.StartNextTasks();
    PumpUntil([&] { return list.Finished(); });
    for (const TOddCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string out = Dir + "/" + c.Output;
        const TProbed p = ProbeFile(out);
        ASSERT_EQ(p.Width, c.Width);
        ASSERT_EQ(p.Height, c.Height);
        EXPECT_EQ(p.Streams, std::string(c.Streams) + ",");
        EXPECT_NEAR(p.Duration, 2.0, 0.1);
        // The whole picture, neither cut nor bordered: the source scaled to the output's size.
        const auto want = FirstPictureAt(c.Source, c.Width, c.Height),
                   got = FirstPictureAt(out, c.Width, c.Height);
        ASSERT_FALSE(want.empty());
        ASSERT_FALSE(got.empty());
        const int w = c.Width, h = c.Height;
        EXPECT_LT(Difference(want, got, w, 0, w, 0, h), 12) << "the whole picture";
        EXPECT_LT(Difference(want, got, w, 0, 3, 0, h), 30) << "the left edge";
        EXPECT_LT(Difference(want, got, w, w - 3, w, 0, h), 30) << "the right edge";
        EXPECT_LT(Difference(want, got, w, 0, w, 0, 3), 30) << "the top edge";
        EXPECT_LT(Difference(want, got, w, 0, w, h - 3, h), 30) << "the bottom edge";
    }
}

} // namespace
