#include "DvdFixture.h"
#include "../../rtl/TestFiles.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

extern char** environ;

namespace fs = std::filesystem;

namespace dvdtest {

namespace {

TTestFolder& TempRoot() {
    static TTestFolder root("vcdvdtest");
    return root;
}

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
    return static_cast<bool>(f);
}

// One MPEG-2 PAL program stream: testsrc pictures and one sine tone per audio track.
bool MakeTitleVideo(const std::string& out, double seconds, int audioTracks, bool ac3, std::string& error) {
    std::vector<std::string> a{
        "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error",
        "-y",     "-f",       "lavfi",        "-i",        "testsrc=size=720x576:rate=25"};
    for (int i = 0; i < audioTracks; ++i) {
        a.insert(a.end(), {"-f", "lavfi", "-i",
                           "sine=frequency=" + std::to_string(440 + 220 * i) + ":sample_rate=48000"});
    }
    a.insert(a.end(), {"-map", "0:v"});
    for (int i = 0; i < audioTracks; ++i)
        a.insert(a.end(), {"-map", std::to_string(i + 1) + ":a"});
    a.insert(a.end(), {"-t", std::to_string(seconds), "-target", "pal-dvd", "-aspect", "4:3", "-b:v", "1500k",
                       "-c:a", ac3 ? "ac3" : "mp2", "-b:a", "192k", "-ac", "2", out});
    std::string log = out + ".log";
    if (RunProgram(a, log) != 0) {
        error = "ffmpeg failed: " + ReadFileText(log);
        return false;
    }
    return true;
}

// Sub-picture stream 0, muxed in by spumux: a white box shown over an interval, then the same
// box elsewhere from a time on with no end.
const std::vector<TAuthoredSubPicture>& SubPictures() {
    static const std::vector<TAuthoredSubPicture> pics{{0.5, 2.0, 110, 410, 100, 30},
                                                       {3.0, -1, 310, 110, 100, 30}};
    return pics;
}

std::string SpuTime(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "00:00:%04.1f", s);
    return text;
}

bool AddSubtitle(const std::string& dir, const std::string& in, const std::string& out, std::string& error) {
    std::string png = dir + "/sub.png", xml = dir + "/sub.xml", log = dir + "/spumux.log";
    // The box sits 10 pixels into the picture; the rest is transparent.
    if (RunProgram({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "color=c=white:s=100x30,format=rgba,pad=320:64:10:10:color=black@0", "-frames:v", "1",
                    png},
                   log) != 0) {
        error = "ffmpeg made no subtitle picture: " + ReadFileText(log);
        return false;
    }
    std::string spus;
    for (const auto& p : SubPictures()) {
        spus += "<spu start=\"" + SpuTime(p.Start) + "\"";
        if (p.End > 0) spus += " end=\"" + SpuTime(p.End) + "\"";
        spus += " image=\"" + png + "\" xoffset=\"" + std::to_string(p.X - 10) + "\" yoffset=\"" +
                std::to_string(p.Y - 10) + "\"/>";
    }
    if (!WriteText(xml, "<subpictures format=\"PAL\"><stream>" + spus + "</stream></subpictures>\n")) {
        error = "cannot write " + xml;
        return false;
    }
    setenv("VIDEO_FORMAT", "PAL", 1);
    if (RunProgramPiped({"spumux", "-s", "0", xml}, in, out, log) != 0) {
        error = "spumux failed: " + ReadFileText(log);
        return false;
    }
    return true;
}

std::string ChapterList(const std::vector<double>& chapters) {
    std::string s;
    for (double c : chapters) {
        if (!s.empty()) s += ",";
        int t = static_cast<int>(c);
        s += std::to_string(t / 60) + ":" + (t % 60 < 10 ? "0" : "") + std::to_string(t % 60);
    }
    return s;
}

TDvdFixture Build() {
    TDvdFixture fx;
    std::string dir = NewTempFolder("dvd");
    if (dir.empty()) {
        fx.Error = "no temporary folder";
        return fx;
    }
    // Set 1: one title with two AC-3 tracks; set 2: two titles from one MPEG-audio stream.
    std::string v1 = dir + "/t1.mpg", v2 = dir + "/t2.mpg", v1s = dir + "/t1s.mpg";
    if (!MakeTitleVideo(v1, 4, 2, true, fx.Error) || !MakeTitleVideo(v2, 3, 1, false, fx.Error) ||
        !AddSubtitle(dir, v1, v1s, fx.Error))
        return fx;
    fx.Titles = {
        {1, 1, 4.0, {0.0, 2.0}, {"en", "de"}, true, {"en"}, SubPictures()},
        {2, 1, 3.0, {0.0, 1.0, 2.0}, {"fr"}, false, {}, {}},
        {2, 2, 3.0, {0.0}, {"fr"}, false, {}, {}},
    };
    fx.TitleSets = 2;
    fx.Root = dir + "/disc";
    fx.VideoTs = fx.Root + "/VIDEO_TS";
    std::ostringstream x;
    x << "<dvdauthor dest=\"" << fx.Root << "\">\n"
      << " <vmgm><menus><video format=\"pal\"/></menus></vmgm>\n"
      << " <titleset><titles><video format=\"pal\" aspect=\"4:3\"/>"
      << "<audio lang=\"en\"/><audio lang=\"de\"/><subpicture lang=\"en\"/>\n"
      << "  <pgc><vob file=\"" << v1s << "\" chapters=\"" << ChapterList(fx.Titles[0].Chapters)
      << "\"/></pgc>\n"
      << " </titles></titleset>\n"
      << " <titleset><titles><video format=\"pal\" aspect=\"4:3\"/><audio lang=\"fr\"/>\n"
      << "  <pgc><vob file=\"" << v2 << "\" chapters=\"" << ChapterList(fx.Titles[1].Chapters)
      << "\"/></pgc>\n"
      << "  <pgc><vob file=\"" << v2 << "\" chapters=\"" << ChapterList(fx.Titles[2].Chapters)
      << "\"/></pgc>\n"
      << " </titles></titleset>\n"
      << "</dvdauthor>\n";
    std::string xml = dir + "/dvd.xml", log = dir + "/dvdauthor.log";
    if (!WriteText(xml, x.str())) {
        fx.Error = "cannot write " + xml;
        return fx;
    }
    setenv("VIDEO_FORMAT", "PAL", 1);
    if (RunProgram({"dvdauthor", "-x", xml}, log) != 0) {
        fx.Error = "dvdauthor failed: " + ReadFileText(log);
        return fx;
    }
    fx.Ok = fs::exists(fx.VideoTs + "/VIDEO_TS.IFO");
    if (!fx.Ok) fx.Error = "dvdauthor wrote no VIDEO_TS.IFO";
    return fx;
}

using TBurnCallback = int32_t (*)(int32_t msg, void* user, void* p1, void* p2);
using TTreeToImage = int32_t (*)(const char*, const char*, const char*, TBurnCallback, void*);

std::string BuildImage() {
    const TDvdFixture& fx = DvdFixture();
    if (!fx.Ok) return {};
    void* lib = dlopen((ProgramDir() + "/QzBurn.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) return {};
    auto fn = reinterpret_cast<TTreeToImage>(dlsym(lib, "QzBurn_FromTreeToImage"));
    std::string image = NewTempFolder("iso") + "/fixture.iso";
    bool ok = fn && fn(fx.Root.c_str(), image.c_str(), "FIXTURE", nullptr, nullptr) == 0;
    return ok ? image : std::string();
}

} // namespace

std::string ProgramDir() {
    return VC_PROGRAM_DIR;
}

std::string NewTempFolder(const std::string& hint) {
    static std::atomic<int> counter{0};
    if (TempRoot().Path().empty()) return {};
    std::string p = TempRoot().Path() + "/" + hint + std::to_string(++counter);
    std::error_code ec;
    fs::create_directories(p, ec);
    return ec ? std::string() : p;
}

int RunProgram(const std::vector<std::string>& argv, const std::string& outputFile) {
    const std::string& out = outputFile.empty() ? std::string("/dev/null") : outputFile;
    return RunProgramPiped(argv, "/dev/null", out, out);
}

int RunProgramPiped(const std::vector<std::string>& argv, const std::string& inputFile,
                    const std::string& stdoutFile, const std::string& logFile) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, inputFile.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (logFile == stdoutFile)
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
    else
        posix_spawn_file_actions_addopen(&fa, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFileText(const std::string& path) {
    return ReadWholeFile(path);
}

bool CopyFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

bool CopyTree(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    return !ec;
}

const TDvdFixture& DvdFixture() {
    static std::once_flag once;
    static TDvdFixture fx;
    std::call_once(once, [] { fx = Build(); });
    return fx;
}

const std::string& DvdFixtureImage() {
    static std::once_flag once;
    static std::string image;
    std::call_once(once, [] { image = BuildImage(); });
    return image;
}

} // namespace dvdtest
