// One conversion of the 6-second 640x480 test source to MP4 (H.264 at 2 Mbit/s, AAC at
// 128 kbit/s) through our libraries, and the same through the ffmpeg program.
#include "media/ffcommon/EncodeJob.h"
#include "tests/platform/media/common/MediaEntries.h"
#include "tests/platform/media/common/MediaFixtures.h"

#include <benchmark/benchmark.h>

using namespace media;
using namespace media::ff;
using namespace media::test;

namespace {

const std::string& Source() {
    static const std::string s = FixturePath(TFixture::Long);
    return s;
}

void BM_ConvertOurs(benchmark::State& state) {
    Source(); // generated before timing
    std::string dir = MakeTempFolder("bench");
    for (auto _ : state) {
        uint32_t v = QVDCreate(Source().c_str(), 0, nullptr, nullptr);
        uint32_t a = QADCreate(Source().c_str(), 0, nullptr, nullptr);
        uint32_t p = PCCreateVideoProcessor(v, nullptr, -1.0);
        uint32_t e = QECreate(p, a);
        TEncodeRecord r{};
        r[ewFormat] = MakeFourCC("MMP4");
        r[ewVideoCodec] = MakeFourCC("H264");
        r[ewAudioCodec] = MakeFourCC("AAC ");
        r[ewVideoBitrate] = 2000000;
        r[ewAudioBitrate] = 128000;
        QESetOutputFile(e, (dir + "/ours.mp4").c_str());
        QESetEncodeParam(e, r.data());
        QEStart(e);
        if (QEWait(e) != 2) state.SkipWithError("conversion failed");
        QEDestroy(e);
        PCDestroyVideoProcessor(p);
        QVDDestroy(v);
        QADDestroy(a);
    }
    RemoveFolder(dir);
}

void BM_ConvertFFmpegProgram(benchmark::State& state) {
    Source();
    std::string dir = MakeTempFolder("bench");
    for (auto _ : state) {
        if (!RunProgram({"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-i", Source(), "-c:v", "libx264", "-preset",
                         "veryfast", "-b:v", "2M", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k",
                         dir + "/ffmpeg.mp4"}))
            state.SkipWithError("ffmpeg failed");
    }
    RemoveFolder(dir);
}

} // namespace

BENCHMARK(BM_ConvertOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertFFmpegProgram)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
