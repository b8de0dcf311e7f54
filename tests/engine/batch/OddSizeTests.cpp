// Sources of odd sizes, as cameras, crops and screen grabs make them, converted at their own
// (or another odd) size through the scheduler as the batch window runs them: every output has
// the nearest even size below (the 4:2:0 pictures of every encoder take no odd edge), lasts as
// long as its source, keeps its streams, and shows the whole picture, neither cut nor bordered.
#include "BatchTestUtil.h"
#include "tests/common/ToolRun.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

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

std::string Probe(const std::string& File, const std::string& Entries, const std::string& Streams = "") {
    std::vector<std::string> args = {"ffprobe", "-v",  "error",   "-show_entries",
                                     Entries,   "-of", "csv=p=0", File};
    if (!Streams.empty()) args.insert(args.begin() + 3, {"-select_streams", Streams});
    return ToolOutput(args);
}

// The picture at one second, scaled to width by height, as RGB rows.
std::string FrameAt1s(const std::string& File, int Width, int Height) {
    return ToolOutput({"ffmpeg", "-nostdin", "-v", "error", "-ss", "1", "-i", File, "-frames:v", "1", "-vf",
                       "scale=" + std::to_string(Width) + ":" + std::to_string(Height) + ":flags=bicubic",
                       "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
}

// The mean difference of two RGB pictures of width by height over the columns [x0, x1) and
// rows [y0, y1).
double Difference(const std::string& A, const std::string& B, int Width, int X0, int X1, int Y0, int Y1) {
    double sum = 0;
    long n = 0;
    for (int y = Y0; y < Y1; ++y)
        for (int x = X0; x < X1; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t i = (static_cast<size_t>(y) * Width + x) * 3 + c;
                sum += std::abs(static_cast<int>(static_cast<uint8_t>(A[i])) - static_cast<uint8_t>(B[i]));
                ++n;
            }
    return n ? sum / n : 255;
}

struct TOddCase {
    const char* Name;
    std::string Source;
    TEncodeSpec Spec;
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
        {"333x241 to MP4",
         avi333,
         {"MMP4", "H264", "AAC ", 333, 241, 25, 1000000, 128000, 44100, 2},
         "a.mp4",
         332,
         240,
         "video,audio"},
        {"333x241 at its own size",
         avi333,
         {"MMP4", "H264", "AAC ", 0, 0, 0, 1000000, 128000, 44100, 2},
         "b.mp4",
         332,
         240,
         "video,audio"},
        {"333x241 to AVI",
         avi333,
         {"AVI ", "Xvid", "MP3 ", 333, 241, 25, 1000000, 128000, 44100, 2},
         "c.avi",
         332,
         240,
         "video,audio"},
        {"333x241 to MPEG-2",
         avi333,
         {"MPG2", "MP2V", "MP2 ", 333, 241, 25, 1500000, 128000, 44100, 2},
         "d.mpg",
         332,
         240,
         "video,audio"},
        {"333x241 to DVD MPEG-2",
         avi333,
         {"mpg2", "MP2V", "AC3 ", 333, 241, 25, 1500000, 128000, 48000, 2},
         "e.mpg",
         332,
         240,
         "data,video,audio"}, // the DVD's navigation packets first
        {"853x479 4:4:4 to MP4",
         mp4853,
         {"MMP4", "H264", "AAC ", 853, 479, 25, 2000000, 128000, 44100, 2},
         "f.mp4",
         852,
         478,
         "video,audio"},
        {"175x143 to MPEG-1",
         avi175,
         {"MPG1", "MP1V", "MP2 ", 175, 143, 25, 500000, 128000, 44100, 2},
         "g.mpg",
         174,
         142,
         "video"},
        {"175x143 to MP4",
         avi175,
         {"MMP4", "H264", "AAC ", 175, 143, 25, 500000, 128000, 44100, 2},
         "h.mp4",
         174,
         142,
         "video"},
        // The size of the source it came from: 4:2:0 pictures asked one pixel larger.
        {"332x240 at 333x241",
         even332,
         {"MMP4", "H264", "AAC ", 333, 241, 25, 1000000, 128000, 44100, 2},
         "i.mp4",
         332,
         240,
         "video,audio"},
    };
    TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    for (const TOddCase& c : cases) {
        auto* t = new TMediaBaseTask(mgr.Tasks(), new TMediaTaskVideoSource(c.Source, 0), "clip");
        ASSERT_TRUE(t->GetSource()->Loaded) << c.Name;
        t->OutputName = c.Output;
        const TBatchTaskItem item = MakeItem("", "", c.Spec);
        std::memcpy(t->GetEncodeParams()->GetParams(), item.EncodeParam, sizeof item.EncodeParam);
        mgr.Tasks()->Add(t);
    }
    TMediaParallelEncodeTaskList list(&mgr);
    list.Limit = 2;
    TTaskEnds ends;
    ends.List = &list;
    list.OnTaskEvent = MakeEvent<&TTaskEnds::OnTaskEvent>(&ends);
    list.StartNextTasks();
    PumpUntil([&] { return list.Finished(); });
    for (const TOddCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string out = Dir + "/" + c.Output;
        int width = 0, height = 0;
        std::sscanf(Probe(out, "stream=width,height", "v:0").c_str(), "%d,%d", &width, &height);
        ASSERT_EQ(width, c.Width);
        ASSERT_EQ(height, c.Height);
        std::string streams;
        for (char ch : Probe(out, "stream=codec_type"))
            if (std::isalpha(static_cast<unsigned char>(ch)))
                streams += ch;
            else if (!streams.empty() && streams.back() != ',')
                streams += ',';
        EXPECT_EQ(streams, std::string(c.Streams) + ",");
        EXPECT_NEAR(std::atof(Probe(out, "format=duration").c_str()), 2.0, 0.1);
        // The whole picture, neither cut nor bordered: the source scaled to the output's size.
        const std::string want = FrameAt1s(c.Source, c.Width, c.Height),
                          got = FrameAt1s(out, c.Width, c.Height);
        const size_t bytes = static_cast<size_t>(c.Width) * c.Height * 3;
        ASSERT_EQ(want.size(), bytes);
        ASSERT_EQ(got.size(), bytes);
        const int w = c.Width, h = c.Height;
        EXPECT_LT(Difference(want, got, w, 0, w, 0, h), 12) << "the whole picture";
        EXPECT_LT(Difference(want, got, w, 0, 3, 0, h), 30) << "the left edge";
        EXPECT_LT(Difference(want, got, w, w - 3, w, 0, h), 30) << "the right edge";
        EXPECT_LT(Difference(want, got, w, 0, w, 0, 3), 30) << "the top edge";
        EXPECT_LT(Difference(want, got, w, 0, w, h - 3, h), 30) << "the bottom edge";
    }
}

} // namespace
