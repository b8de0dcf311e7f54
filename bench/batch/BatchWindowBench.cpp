// The batch window's share of a long run: the same one-second clips converted at a parallel
// limit of 1 through the batch window (rows, progress, time labels, the end box answered) and
// through the engine's scheduler alone, each side a process of its own started from here, so
// wall time, processor time and peak memory are measured alike. The window side also runs with
// ten tasks, for its memory after a short run against a long one.
//   bench_batch_window [--tasks N] [--rounds R] [--limit8-only]   (1,000 tasks, one round)
// Prints window / engine ratios (goal: wall <= 1.03) and the peak memory after 10 and N tasks
// (goal: within 10%). On a shared machine more rounds, sides alternating, give a median ratio
// that the load of the moment moves less.
// Then the heap under long runs of the engine alone: clips of 320x240 and 640x360 (one second),
// 1080p (five frames, to keep a thousand tasks affordable) and a mixed batch (ten sources of
// other sizes, codecs and rates, half with sound, taken in turn), each converted to MP4 at its
// own size at parallel limits of 1 and 8, with the program's allocator settings and with the C
// library's defaults, side by side. Peak memory after 8, 100 and N tasks (goal: after N within
// 15% of after 8; on the mixed batch, within 15% of the defaults'), the wall time of each run
// (goal: the program's no slower than defaults) and the resident size once the batch has ended.
// The size "late" is a list whose large clip comes late: small sources in turn, and a 1918x1078
// clip after every 31 of them.
// A size ending in ":errfile" runs with standard output and error sent to regular files.
//   bench_batch_window --memory-only [--tasks N] [--sizes 320x240,mixed,320x240:errfile] [--limits 1,8]
// (--rounds R: each figure the median of R runs, with the least and most at N; --only-n: the
// count N alone; --burners K: processes spinning on K processors meanwhile; the size "files":
// N different files of eight kinds, with the resident size once their sources are read)
// (--limit8-only: the same at limit 8 alone).
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/BurnerThreads.h"
#include "controls/QZMsgBox.h"
#include "engine/HeapTuning.h"
#include "engine/MediaLibs.h"
#include "engine/MediaParallelEncode.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTaskSource.h"
#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"
#include "tests/engine/batch/BatchTestUtil.h"
#include "tests/platform/media/common/MediaFixtures.h"
#include "vcl/Application.h"
#include "win/WinApi.h"
#include "workspace/batch/BConverterForm.h"
#include "workspace/start/ProgramStart.h"

namespace {
namespace fs = std::filesystem;
using engine::TMediaTaskMgr;

// 320x240 at 25 frames a second with a tone, one second.
std::string Clip() {
    return media::test::GeneratedFile("bench-320x240-1s.mp4",
                                      {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=1", "-f",
                                       "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1",
                                       "-ac", "2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                                       "yuv420p", "-c:a", "aac", "-shortest"});
}

// A clip of the heap rows: Frames pictures at 25 a second with a tone.
std::string SizedClip(int W, int H, int Frames) {
    const std::string size = std::to_string(W) + "x" + std::to_string(H);
    const std::string seconds = std::to_string(Frames / 25.0);
    return media::test::GeneratedFile(
        "bench-" + size + "-" + std::to_string(Frames) + "f.mp4",
        {"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25:duration=" + seconds, "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=44100:duration=" + seconds, "-ac", "2", "-c:v", "libx264", "-preset",
         "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

// One second of the small sizes; five frames of 720p and larger.
int FramesOf(int W, int H = 720) {
    return W * H >= 900000 ? 5 : 25;
}

// The mixed batch's sources, taken in turn: sizes, rates and codecs of a user's folder.
struct TMixedSource {
    int W, H, Rate;
    const char* Codec;
    bool Sound;
};
constexpr TMixedSource MixedSources[] = {
    {1920, 1080, 25, "libx264", true}, {1920, 1080, 30, "libx264", false},  {1280, 720, 25, "libx264", true},
    {1280, 720, 25, "mpeg4", false},   {854, 478, 25, "libx264", true},     {333, 241, 25, "mpeg4", false},
    {1278, 718, 25, "libx264", true},  {720, 576, 25, "mpeg2video", false}, {176, 144, 25, "libx264", true},
    {1920, 800, 25, "libx264", false},
};

// A list whose large clip comes late: small sources of a user's folder taken in turn, and after
// every 31 of them a 1918x1078 clip.
constexpr TMixedSource SmallSources[] = {
    {854, 478, 25, "libx264", true},
    {333, 241, 25, "mpeg4", false},
    {720, 576, 25, "mpeg2video", false},
    {176, 144, 25, "libx264", true},
};
constexpr TMixedSource LateLarge{1918, 1078, 25, "libx264", true};
constexpr int LateEvery = 32;

const TMixedSource& LateSource(int I) {
    return (I + 1) % LateEvery == 0 ? LateLarge : SmallSources[I % std::size(SmallSources)];
}

const TMixedSource& MixedSource(int I) {
    return MixedSources[I % std::size(MixedSources)];
}

std::string MixedClip(const TMixedSource& S) {
    const int frames = FramesOf(S.W, S.H);
    const std::string size = std::to_string(S.W) + "x" + std::to_string(S.H);
    const std::string seconds = std::to_string(double(frames) / S.Rate);
    std::vector<std::string> args = {"-f", "lavfi", "-i",
                                     "testsrc2=size=" + size + ":rate=" + std::to_string(S.Rate) +
                                         ":duration=" + seconds};
    if (S.Sound)
        args.insert(args.end(),
                    {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + seconds});
    args.insert(args.end(), {"-c:v", S.Codec, "-pix_fmt", "yuv420p"});
    if (std::string(S.Codec) == "libx264") args.insert(args.end(), {"-preset", "veryfast"});
    if (S.Sound) args.insert(args.end(), {"-ac", "2", "-c:a", "aac", "-shortest"});
    return media::test::GeneratedFile(
        "bench-mixed-" + size + "-" + std::to_string(S.Rate) + "-" + S.Codec + ".mp4", args);
}
// A list of many different files: eight kinds of one-second 320x240 clips (each its own hue,
// noise, tone and encoder settings), copied under names of their own, Count in all.
std::vector<std::string> DifferentFiles(int Count) {
    std::vector<std::string> kinds;
    for (int k = 0; k < 8; ++k) {
        const std::string n = std::to_string(k);
        kinds.push_back(media::test::GeneratedFile(
            "bench-kind-" + n + "-320x240-1s.mp4",
            {"-f",
             "lavfi",
             "-i",
             "testsrc2=size=320x240:rate=25:duration=1,hue=h=" + std::to_string(k * 45) +
                 ",noise=alls=" + std::to_string(2 + k) + ":allf=t:all_seed=" + n,
             "-f",
             "lavfi",
             "-i",
             "sine=frequency=" + std::to_string(300 + 50 * k) + ":sample_rate=44100:duration=1",
             "-ac",
             "2",
             "-c:v",
             "libx264",
             "-preset",
             k % 2 ? "ultrafast" : "veryfast",
             "-g",
             std::to_string(5 + 5 * k),
             "-pix_fmt",
             "yuv420p",
             "-c:a",
             "aac",
             "-shortest"}));
        if (kinds.back().empty()) return {};
    }
    const fs::path dir = fs::path(media::test::FixtureFolder()) / ("bench-files-" + std::to_string(Count));
    std::vector<std::string> files;
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (int i = 0; i < Count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%04d.mp4", i);
        const fs::path file = dir / name;
        if (!fs::exists(file) && !fs::copy_file(kinds[i % kinds.size()], file, ec)) return {};
        files.push_back(file.string());
    }
    return files;
}

batchtest::TEncodeSpec SpecOf(int W, int H) {
    const uint32_t rate = static_cast<uint32_t>(std::min<int64_t>(8000000, int64_t(W) * H * 4));
    return {"MMP4", "H264", "AAC ", static_cast<uint32_t>(W), static_cast<uint32_t>(H), 25, rate,
            96000,  44100,  2};
}

const batchtest::TEncodeSpec SmallSpec{"MMP4", "H264", "AAC ", 160, 120, 25, 300000, 96000, 44100, 2};

// The same records on both sides: MP4 at 160x120 (or the given size).
void AddTasks(TMediaTaskMgr& Mgr, const std::string& Clip, int Count,
              const batchtest::TEncodeSpec& spec = SmallSpec, int First = 0) {
    const engine::TBatchTaskItem item = batchtest::MakeItem("", "", spec);
    for (int i = First; i < First + Count; ++i) {
        auto* t = new engine::TMediaBaseTask(Mgr.Tasks(), new engine::TMediaTaskVideoSource(Clip, 0), "clip");
        char name[32];
        std::snprintf(name, sizeof name, "c%04d.mp4", i);
        t->OutputName = name;
        std::memcpy(t->GetEncodeParams()->GetParams(), item.EncodeParam, sizeof item.EncodeParam);
        Mgr.Tasks()->Add(t);
    }
}

// A program folder of its own with the build's languages, so the window shows its own texts.
struct TProgramFolder {
    fs::path Dir = fs::temp_directory_path() / ("vc-batch-bench-" + std::to_string(::getpid()));
    TProgramFolder() {
        fs::create_directories(Dir);
        fs::create_symlink(fs::path(VC_PROGRAM_DIR) / "Languages", Dir / "Languages");
        SetAppFolderOverride(Dir.string());
    }
    ~TProgramFolder() {
        SetAppFolderOverride("");
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }
};

// The engine alone: the scheduler started and kept going as the window does it.
bool RunEngine(TMediaTaskMgr& Mgr) {
    return batchtest::ConvertAll(Mgr, 1);
}

// The end box is answered as soon as it shows.
void AnswerTheEndBox(HWND, UINT, UINT_PTR, DWORD) {
    if (TMsgBoxForm* box = CurrentMsgBox(); box && box->ModalResult() == mrNone) box->SetModalResult(mrOk);
}

bool RunWindow(TMediaTaskMgr& Mgr) {
    std::unique_ptr<TBConverterForm> f(CreateBConverterForm(Application, &Mgr, 1, nullptr));
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, &AnswerTheEndBox);
    const int result = f->ShowModal();
    KillTimer(nullptr, timer);
    return result == mrOk && f->Finished() && !f->AnyFailed();
}

// The heap rows' batch: the list kept until the resident size after its end is read, as the
// batch window keeps it until the end box is answered.
bool ConvertAndReport(TMediaTaskMgr& Mgr, int Limit, const std::string& Report, std::size_t ReadBytes) {
    bool ok = false;
    {
        engine::TMediaParallelEncodeTaskList list(&Mgr);
        list.Limit = Limit;
        batchtest::TTaskEnds ends;
        ends.List = &list;
        list.OnTaskEvent = MakeEvent<&batchtest::TTaskEnds::OnTaskEvent>(&ends);
        list.StartNextTasks();
        batchtest::PumpUntil([&] { return list.Finished(); });
        batchtest::PumpPending();
        ok = std::all_of(ends.State.begin(), ends.State.end(),
                         [](const auto& e) { return e.second == engine::bsDone; });
        for (const auto& e : ends.State)
            if (e.second != engine::bsDone)
                std::fprintf(stderr, "failed: %s\n", e.first->GetSource()->FileName.c_str());
        if (std::getenv("VC_BENCH_TRIM_AT_REPORT")) malloc_trim(0);
        if (FILE* f = std::fopen(Report.c_str(), "w")) {
            std::fprintf(f, "%zu %zu\n", engine::ResidentBytes(), ReadBytes);
            std::fclose(f);
        }
        // The heap's own account of its arenas, for a look at what stays.
        if (const char* to = std::getenv("VC_BENCH_MALLOC_INFO"))
            if (FILE* f = std::fopen(to, "a")) {
                malloc_info(0, f);
                std::fclose(f);
            }
    }
    return ok;
}

// Side "heap": Extra is "<limit> <width>x<height>|mixed|late|files <tuned> <report file>", tuned 0
// leaving the C library's allocator as it starts.
int RunSide(const std::string& Side, int Count, const std::vector<std::string>& Extra) {
    int limit = 1, w = 0, h = 0;
    bool tuned = true;
    if (Side == "heap") {
        if (Extra.size() != 4 || (Extra[1] != "mixed" && Extra[1] != "late" && Extra[1] != "files" &&
                                  std::sscanf(Extra[1].c_str(), "%dx%d", &w, &h) != 2))
            return 2;
        limit = std::atoi(Extra[0].c_str());
        tuned = Extra[2] == "1";
    }
    if (tuned) TuneAllocator(); // as the program does, on both sides of the window rows
    TProgramFolder program;
    if (!AppStartup(TAppDisplay::Headless, false)) return 3;
    InstallTranslationHooks();
    InstallFormLoaders();
    InitLanguages(GetAppFileNameW("Languages/*.dat"));
    SetLanguage("ENU");
    engine::SetMediaLibraryFolder(VC_PROGRAM_DIR);
    const std::string out = media::test::MakeTempFolder("bench-batch-window");
    bool ok = false;
    {
        TMediaTaskMgr mgr;
        mgr.OutputFolder = out;
        if (Side == "heap") {
            if (Extra[1] == "mixed" || Extra[1] == "late") {
                const auto source = Extra[1] == "mixed" ? &MixedSource : &LateSource;
                for (int i = 0; i < Count; ++i) {
                    const TMixedSource& s = source(i);
                    // The encoder takes even sizes: 333x241 comes out at 332x240.
                    AddTasks(mgr, MixedClip(s), 1, SpecOf(s.W & ~1, s.H & ~1), i);
                }
            } else if (Extra[1] == "files") {
                const std::vector<std::string> files = DifferentFiles(Count);
                for (int i = 0; i < static_cast<int>(files.size()); ++i)
                    AddTasks(mgr, files[i], 1, SpecOf(320, 240), i);
            } else {
                AddTasks(mgr, SizedClip(w, h, FramesOf(w, h)), Count, SpecOf(w, h));
            }
            ok = ConvertAndReport(mgr, limit, Extra[3], engine::ResidentBytes());
        } else {
            AddTasks(mgr, Clip(), Count);
            ok = Side == "window" ? RunWindow(mgr) : RunEngine(mgr);
        }
        mgr.Tasks()->Clear();
    }
    media::test::RemoveFolder(out);
    engine::SetMediaLibraryFolder("");
    RemoveTranslationHooks();
    AppShutdown();
    return ok ? 0 : 1;
}

struct TMeasure {
    bool Ok = false;
    double Wall = 0, Cpu = 0, PeakMB = 0, Sys = 0, EndMB = 0;
    double ReadMB = 0; // resident once the sources were read, before the first task
    long Faults = 0;   // minor
};

// Output, when given, is a regular file the side's standard output and error go to.
TMeasure Measure(const std::string& Self, const std::string& Side, int Count,
                 const std::vector<std::string>& Extra = {}, const std::string& Output = "") {
    TMeasure m;
    std::vector<std::string> args = {Self, "--side", Side, std::to_string(Count)};
    args.insert(args.end(), Extra.begin(), Extra.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (!Output.empty()) {
            const int fd = open(Output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(126);
            close(fd);
        }
        execv(Self.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    if (pid < 0 || wait4(pid, &status, 0, &ru) < 0) return m;
    m.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    m.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    m.Cpu = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
    m.PeakMB = ru.ru_maxrss / 1024.0;
    m.Sys = ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
    m.Faults = ru.ru_minflt;
    if (Side == "heap" && Extra.size() == 4) {
        if (FILE* f = std::fopen(Extra[3].c_str(), "r")) {
            unsigned long long bytes = 0, read = 0;
            if (std::fscanf(f, "%llu %llu", &bytes, &read) == 2) {
                m.EndMB = bytes / 1048576.0;
                m.ReadMB = read / 1048576.0;
            }
            std::fclose(f);
        }
        std::remove(Extra[3].c_str());
    }
    return m;
}

} // namespace

// The run of the median wall time.
TMeasure Median(std::vector<TMeasure> Runs) {
    std::sort(Runs.begin(), Runs.end(), [](const TMeasure& A, const TMeasure& B) { return A.Wall < B.Wall; });
    TMeasure m = Runs[Runs.size() / 2];
    for (const TMeasure& r : Runs)
        m.Ok = m.Ok && r.Ok;
    return m;
}

std::vector<std::string> SplitList(const char* Text) {
    std::vector<std::string> v;
    std::string item;
    for (const char* p = Text;; ++p) {
        if (*p == ',' || *p == 0) {
            if (!item.empty()) v.push_back(item);
            item.clear();
            if (!*p) break;
        } else {
            item += *p;
        }
    }
    return v;
}

// The median run of a measure's repeats, its peak the median peak (the first round's peak
// varies with how the tasks' starts fall together).
TMeasure MedianPeak(const std::vector<TMeasure>& Runs) {
    TMeasure m = Median(Runs);
    std::vector<double> peaks;
    for (const TMeasure& r : Runs)
        peaks.push_back(r.PeakMB);
    std::sort(peaks.begin(), peaks.end());
    m.PeakMB = peaks[peaks.size() / 2];
    return m;
}

// Processes spinning on Threads processors while it lives: a busy machine.
class TBurners {
public:
    TBurners(const std::string& Self, int Threads) {
        if (Threads <= 0) return;
        FPid = fork();
        if (FPid == 0) {
            execl(Self.c_str(), Self.c_str(), "--burn", std::to_string(Threads).c_str(), nullptr);
            _exit(127);
        }
    }
    ~TBurners() {
        if (FPid <= 0) return;
        kill(FPid, SIGKILL);
        waitpid(FPid, nullptr, 0);
    }
    TBurners(const TBurners&) = delete;
    TBurners& operator=(const TBurners&) = delete;

private:
    pid_t FPid = -1;
};

// "median [least-most]" of a figure of the runs.
std::string Spread(const std::vector<TMeasure>& Runs, double TMeasure::*Figure) {
    std::vector<double> v;
    for (const TMeasure& r : Runs)
        v.push_back(r.*Figure);
    std::sort(v.begin(), v.end());
    char text[64];
    std::snprintf(text, sizeof text, "%.1f [%.1f-%.1f]", v[v.size() / 2], v.front(), v.back());
    return text;
}

// The heap rows: each count with the program's settings and with the defaults one after the
// other (which goes first alternating), so a pair sees the same machine.
bool HeapRows(const std::string& Self, int Count, const std::vector<std::string>& Sizes,
              const std::vector<std::string>& Limits, int Rounds, bool OnlyN) {
    bool allOk = true;
    const std::vector<int> counts = OnlyN ? std::vector<int>{Count} : std::vector<int>{8, 100, Count};
    const int last = static_cast<int>(counts.size()) - 1;
    std::printf("%-16s %-5s %-9s %12s %12s %12s %7s %9s %9s %9s %12s %8s %9s\n", "picture", "limit",
                "allocator", "peak@8", "peak@100", "peak@N", "N/8", "wall@8", "wall@100", "wall@N", "end@N",
                "sys@N", "faults@N");
    const std::string report =
        fs::temp_directory_path() / ("vc-batch-bench-end-" + std::to_string(::getpid()));
    const std::string output =
        fs::temp_directory_path() / ("vc-batch-bench-out-" + std::to_string(::getpid()));
    int turn = 0;
    for (const std::string& row : Sizes) {
        const std::string::size_type colon = row.find(':');
        const std::string size = row.substr(0, colon);
        const bool toFile = colon != std::string::npos && row.substr(colon + 1) == "errfile";
        int w = 0, h = 0;
        if (size == "mixed") {
            for (const TMixedSource& s : MixedSources)
                if (MixedClip(s).empty()) return false;
        } else if (size == "late") {
            for (int i = 0; i < LateEvery; ++i)
                if (MixedClip(LateSource(i)).empty()) return false;
        } else if (size == "files") {
            if (DifferentFiles(Count).empty()) return false;
        } else if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 ||
                   SizedClip(w, h, FramesOf(w, h)).empty()) {
            return false;
        }
        for (const std::string& limit : Limits) {
            TMeasure runs[2][3];               // [tuned, defaults][count]
            std::vector<TMeasure> repeatsN[2]; // each round at N
            std::vector<double> peakRatios;    // program / defaults, pair by pair at N
            for (int c = 0; c <= last; ++c) {
                std::vector<TMeasure> repeats[2];
                for (int r = 0; r < Rounds; ++r) {
                    for (int k = 0; k < 2; ++k) {
                        const int side = (k + turn) % 2;
                        repeats[side].push_back(Measure(Self, "heap", counts[c],
                                                        {limit, size, side == 0 ? "1" : "0", report},
                                                        toFile ? output : ""));
                    }
                    ++turn;
                    if (c == last) peakRatios.push_back(repeats[0].back().PeakMB / repeats[1].back().PeakMB);
                }
                for (int side = 0; side < 2; ++side) {
                    runs[side][c] = MedianPeak(repeats[side]);
                    allOk = allOk && runs[side][c].Ok;
                    if (c == last) repeatsN[side] = repeats[side];
                }
            }
            for (int c = last + 1; c < 3; ++c)
                for (int side = 0; side < 2; ++side)
                    runs[side][c] = runs[side][last];
            std::remove(output.c_str());
            for (int side = 0; side < 2; ++side) {
                const TMeasure* r = runs[side];
                std::printf("%-16s %-5s %-9s %9.1f MB %9.1f MB %9.1f MB %7.3f %8.2fs %8.2fs %8.2fs %9.1f MB "
                            "%7.2fs %8.2fM%s\n",
                            row.c_str(), limit.c_str(), side == 0 ? "program" : "defaults", r[0].PeakMB,
                            r[1].PeakMB, r[2].PeakMB, r[2].PeakMB / r[0].PeakMB, r[0].Wall, r[1].Wall,
                            r[2].Wall, r[2].EndMB, r[2].Sys, r[2].Faults / 1e6,
                            r[0].Ok && r[1].Ok && r[2].Ok ? "" : "  FAILED");
                std::printf(
                    "%-16s %-5s %-9s at N, median [least-most] of %d: peak %s MB, read %s MB, end %s MB, "
                    "wall %s s, cpu %s s\n",
                    row.c_str(), limit.c_str(), side == 0 ? "program" : "defaults", Rounds,
                    Spread(repeatsN[side], &TMeasure::PeakMB).c_str(),
                    Spread(repeatsN[side], &TMeasure::ReadMB).c_str(),
                    Spread(repeatsN[side], &TMeasure::EndMB).c_str(),
                    Spread(repeatsN[side], &TMeasure::Wall).c_str(),
                    Spread(repeatsN[side], &TMeasure::Cpu).c_str());
            }
            std::sort(peakRatios.begin(), peakRatios.end());
            std::printf("%-16s %-5s program / defaults at %d tasks: wall %.3f (goal: <= 1), peak %.3f "
                        "(pairs: median %.3f, %.3f-%.3f)\n",
                        row.c_str(), limit.c_str(), Count, runs[0][2].Wall / runs[1][2].Wall,
                        runs[0][2].PeakMB / runs[1][2].PeakMB, peakRatios[peakRatios.size() / 2],
                        peakRatios.front(), peakRatios.back());
            std::fflush(stdout);
        }
    }
    std::printf(
        "N = %d tasks; clips of 720p and larger are five frames long, the others one second; end@N is "
        "the resident size once the batch of N has ended, read the resident size once its sources were "
        "read; each figure the median of %d run(s). Goal: N/8 <= 1.15 (mixed: peak within 1.15 of the "
        "defaults'; files: at or below the defaults').\n",
        Count, Rounds);
    return allOk;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--burn") == 0) SpinUntilKilled(std::atoi(argv[2]));
    if (argc >= 4 && std::strcmp(argv[1], "--side") == 0)
        return RunSide(argv[2], std::atoi(argv[3]), std::vector<std::string>(argv + 4, argv + argc));
    int count = 1000, rounds = 1;
    std::vector<std::string> sizes = {"320x240", "640x360", "1920x1080", "mixed", "320x240:errfile"},
                             limits = {"1", "8"};
    bool heapOnly = false, onlyN = false;
    int burners = 0;
    for (int i = 1; i < argc; ++i) {
        const bool more = i + 1 < argc;
        if (std::strcmp(argv[i], "--tasks") == 0 && more)
            count = std::max(10, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--rounds") == 0 && more)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--sizes") == 0 && more)
            sizes = SplitList(argv[++i]);
        else if (std::strcmp(argv[i], "--limits") == 0 && more)
            limits = SplitList(argv[++i]);
        else if (std::strcmp(argv[i], "--burners") == 0 && more)
            burners = std::max(0, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--only-n") == 0)
            onlyN = true;
        else if (std::strcmp(argv[i], "--memory-only") == 0)
            heapOnly = true;
        else if (std::strcmp(argv[i], "--limit8-only") == 0)
            heapOnly = true, limits = {"8"};
    }
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    const std::string Self(self, static_cast<size_t>(n));
    if (Clip().empty()) return 1; // generated before anything is timed
    bool heapOk = false;
    {
        const TBurners burning(Self, burners);
        heapOk = HeapRows(Self, count, sizes, limits, rounds, onlyN);
    }
    if (heapOnly) return heapOk ? 0 : 1;

    // Alternating sides, so both see the same machine.
    std::vector<TMeasure> engines, windows, windowShorts, engineShorts;
    for (int r = 0; r < rounds; ++r) {
        engines.push_back(Measure(Self, r % 2 ? "window" : "engine", count));
        windows.push_back(Measure(Self, r % 2 ? "engine" : "window", count));
        if (r % 2) std::swap(engines.back(), windows.back());
        windowShorts.push_back(Measure(Self, "window", 10));
        engineShorts.push_back(Measure(Self, "engine", 10));
    }
    // Each round's two sides ran one after the other, so their ratio sees the same machine;
    // the median of those ratios moves less with the load of the moment than a ratio of medians.
    std::vector<double> wallRatios, cpuRatios;
    for (int r = 0; r < rounds; ++r) {
        wallRatios.push_back(windows[r].Wall / engines[r].Wall);
        cpuRatios.push_back(windows[r].Cpu / engines[r].Cpu);
    }
    auto median = [](std::vector<double> V) {
        std::sort(V.begin(), V.end());
        return V.size() % 2 ? V[V.size() / 2] : (V[V.size() / 2 - 1] + V[V.size() / 2]) / 2;
    };
    const TMeasure engineSide = Median(engines), windowSide = Median(windows);
    const TMeasure windowShort = Median(windowShorts), engineShort = Median(engineShorts);
    if (rounds > 1) std::printf("medians of %d rounds\n", rounds);
    auto row = [](const char* Name, const TMeasure& M) {
        std::printf("%-22s %s %9.2fs %9.2fs %9.1f MB\n", Name, M.Ok ? "ok    " : "FAILED", M.Wall, M.Cpu,
                    M.PeakMB);
    };
    std::printf("%-22s %-6s %10s %10s %12s\n", "run", "", "wall", "cpu", "peak memory");
    row(("engine, " + std::to_string(count) + " tasks").c_str(), engineSide);
    row(("window, " + std::to_string(count) + " tasks").c_str(), windowSide);
    row("engine, 10 tasks", engineShort);
    row("window, 10 tasks", windowShort);
    std::printf("window / engine at %d tasks: wall %.3f, cpu %.3f (goal: wall <= 1.03)\n", count,
                median(wallRatios), median(cpuRatios));
    if (rounds > 1) {
        std::printf("  wall ratios of the rounds:");
        for (double r : wallRatios)
            std::printf(" %.3f", r);
        std::printf("\n");
    }
    std::printf("window peak memory after %d / after 10 tasks: %.3f (goal: <= 1.10)\n", count,
                windowSide.PeakMB / windowShort.PeakMB);
    return heapOk && engineSide.Ok && windowSide.Ok && windowShort.Ok && engineShort.Ok ? 0 : 1;
}
