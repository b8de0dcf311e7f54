// Seconds to build a two-title DVD (main menu with a frame and play-all, one title page with a
// frame and two buttons) into VIDEO_TS and then into an ISO image, the titles being ready
// DVD-compliant files of 30 s each. Once with silent menus (5 s and 10 s), once with 60 s of
// menu music. The goal: under 10 seconds.
#include "dvd/DVDBuilder.h"
#include "engine/MediaLibs.h"
#include "engine/QzBurner.h"
#include "tests/platform/media/common/MediaFixtures.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

using namespace dvd;
using namespace media::test;

namespace {

std::vector<uint8_t> Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Title(int n) {
    return GeneratedFile("bench-dvd-title" + std::to_string(n) + ".mpg",
                         {"-f", "lavfi", "-i", "testsrc=size=720x576:rate=25:duration=30", "-f", "lavfi",
                          "-i", "sine=frequency=440:sample_rate=48000:duration=30", "-target", "pal-dvd",
                          "-aspect", "4:3", "-shortest"});
}

TDVDBuildInput Disc(bool music) {
    TDVDBuildInput in;
    in.TitleFiles = {Title(1), Title(2)};
    auto picture = Bytes(GeneratedFile("bench-dvd-page.png", {"-f", "lavfi", "-i", "testsrc=size=757x568",
                                                              "-frames:v", "1", "-pix_fmt", "rgba"}));
    auto button =
        Bytes(GeneratedFile("bench-dvd-button.png", {"-f", "lavfi", "-i", "color=c=white:size=160x60",
                                                     "-frames:v", "1", "-pix_fmt", "rgba"}));
    auto item = [&](TDVDBuildItemKind kind, int32_t buttonKind, TRect r, int title) {
        TDVDBuildItem i;
        i.Kind = kind;
        i.ButtonKind = buttonKind;
        i.Bounds = r;
        i.Picture = i.FramePicture = button;
        if (title) {
            i.TitleFile = in.TitleFiles[size_t(title - 1)];
            i.TitleNumber = title;
        }
        return i;
    };
    TDVDBuildPage main;
    main.Kind = 1;
    main.Picture = picture;
    main.Items = {item(TDVDBuildItemKind::Frame, 0, Rect(80, 120, 360, 330), 1),
                  item(TDVDBuildItemKind::Button, 2, Rect(80, 440, 240, 500), 0),
                  item(TDVDBuildItemKind::Button, 5, Rect(520, 440, 680, 500), 0)};
    TDVDBuildPage page = main;
    page.Kind = 2;
    page.Items = {item(TDVDBuildItemKind::Frame, 0, Rect(80, 120, 360, 330), 2),
                  item(TDVDBuildItemKind::Button, 7, Rect(80, 440, 240, 500), 0),
                  item(TDVDBuildItemKind::Button, 3, Rect(520, 440, 680, 500), 0)};
    in.Pages = {main, page};
    if (music) {
        in.MenuBackMusic = GeneratedFile(
            "bench-dvd-music.mp3", {"-f", "lavfi", "-i", "sine=frequency=330:sample_rate=44100:duration=75",
                                    "-ac", "2", "-c:a", "libmp3lame"});
        in.MusicLength = 75;
    }
    return in;
}

void BM_BuildDvdAndImage(benchmark::State& state) {
    engine::SetMediaLibraryFolder(VC_PROGRAM_DIR);
    TDVDBuildInput in = Disc(state.range(0) != 0);
    for (auto _ : state) {
        std::string dir = MakeTempFolder("dvdbench");
        {
            TDVDBuilderMgr mgr(&in);
            mgr.SetTVStandard(2);
            mgr.SetAspect(2);
            mgr.SetBuildOption(true);
            mgr.HasMenu = true;
            if (mgr.Build(dir + "/dvd") < 0) state.SkipWithError(DVDBuildLastError().c_str());
        }
        engine::TQzBurner burner;
        if (burner.BurnTreeToImage(dir + "/dvd", dir + "/dvd.iso", "BENCH") != 0)
            state.SkipWithError("the image could not be made");
        state.PauseTiming();
        RemoveFolder(dir);
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) ? "60 s menu music" : "silent menus");
}
BENCHMARK(BM_BuildDvdAndImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
