// Reading through the helper program: libdvdread parses untrusted IFO files in a process of
// its own, and only checked values come back.
#include "DvdStructure.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <mutex>
#include <sstream>

extern char** environ;

namespace media::dvd {

namespace {

constexpr size_t MaxProbeOutput = 4 << 20;
constexpr int ProbeTimeLimitMs = 30000;

int64_t Micro(double s) {
    return static_cast<int64_t>(s * 1e6 + (s >= 0 ? 0.5 : -0.5));
}
double Seconds(int64_t us) {
    return static_cast<double>(us) / 1e6;
}

std::string Word(const std::string& s) {
    return s.empty() ? "-" : s;
}
std::string Unword(const std::string& s) {
    return s == "-" ? std::string() : s;
}

bool LangOk(const std::string& s) {
    return s.size() <= 2;
}

std::mutex FolderLock;
std::string ProbeFolder;

std::string ProbePath() {
    {
        std::lock_guard<std::mutex> g(FolderLock);
        if (!ProbeFolder.empty()) return ProbeFolder + "/DvdProbe";
    }
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&RunProbe), &info) || !info.dli_fname) return {};
    std::string lib = info.dli_fname;
    size_t slash = lib.find_last_of('/');
    return (slash == std::string::npos ? std::string(".") : lib.substr(0, slash)) + "/DvdProbe";
}

} // namespace

void SetDvdProbeFolder(const std::string& folder) {
    std::lock_guard<std::mutex> g(FolderLock);
    ProbeFolder = folder;
}

std::string SerializeStructure(const TDvdStructure& d) {
    std::ostringstream o;
    o << "DVD " << d.Scope << ' ' << (d.Scrambled ? 1 : 0) << ' ' << d.Titles.size() << ' '
      << Word(d.Root.empty() ? "" : "r") << '\n';
    for (const auto& t : d.Titles) {
        o << "T " << t.TitleSet << ' ' << t.SetTitle << ' ' << Micro(t.Length) << ' ' << (t.Available ? 1 : 0)
          << ' ' << t.Video.Width << ' ' << t.Video.Height << ' ' << Micro(t.Video.FrameRate) << ' '
          << t.Video.AspectX << ' ' << t.Video.AspectY << ' ' << t.Video.MpegVersion << ' '
          << t.Chapters.size() << ' ' << t.Cells.size() << ' ' << t.Audio.size() << ' ' << t.Subtitles.size()
          << '\n';
        for (const auto& c : t.Chapters)
            o << "C " << Micro(c.Begin) << ' ' << Micro(c.Length) << '\n';
        for (const auto& c : t.Cells)
            o << "L " << c.FirstSector << ' ' << c.LastSector << ' ' << Micro(c.Length) << '\n';
        for (const auto& a : t.Audio)
            o << "A " << a.ID << ' ' << a.Stream << ' ' << static_cast<int>(a.Format) << ' ' << Word(a.Lang)
              << ' ' << a.Channels << ' ' << a.SampleRate << ' ' << a.Bits << '\n';
        for (const auto& s : t.Subtitles)
            o << "S " << s.ID << ' ' << s.Stream << ' ' << Word(s.Lang) << '\n';
        o << 'P';
        for (uint32_t c : t.Palette)
            o << ' ' << c;
        o << '\n';
    }
    o << "END\n";
    return o.str();
}

bool ParseStructure(const std::string& text, TDvdStructure& out) {
    out = {};
    std::istringstream in(text);
    std::string tag, root;
    size_t titles = 0;
    int scrambled = 0;
    if (!(in >> tag >> out.Scope >> scrambled >> titles >> root) || tag != "DVD" ||
        titles > MaxTitles * MaxTitleSets)
        return false;
    out.Scrambled = scrambled != 0;
    for (size_t i = 0; i < titles; ++i) {
        TTitle t;
        int64_t length = 0, fps = 0;
        int available = 0;
        size_t chapters = 0, cells = 0, audio = 0, subs = 0;
        if (!(in >> tag >> t.TitleSet >> t.SetTitle >> length >> available >> t.Video.Width >>
              t.Video.Height >> fps >> t.Video.AspectX >> t.Video.AspectY >> t.Video.MpegVersion >>
              chapters >> cells >> audio >> subs) ||
            tag != "T" || chapters > MaxChapters || cells > 255 * MaxChapters || audio > MaxAudioStreams ||
            subs > MaxSubtitleStreams)
            return false;
        t.Length = Seconds(length);
        t.Available = available != 0;
        t.Video.FrameRate = Seconds(fps);
        for (size_t k = 0; k < chapters; ++k) {
            int64_t b = 0, l = 0;
            if (!(in >> tag >> b >> l) || tag != "C") return false;
            t.Chapters.push_back({Seconds(b), Seconds(l)});
        }
        for (size_t k = 0; k < cells; ++k) {
            TCellRange c;
            int64_t l = 0;
            if (!(in >> tag >> c.FirstSector >> c.LastSector >> l) || tag != "L") return false;
            c.Length = Seconds(l);
            t.Cells.push_back(c);
        }
        for (size_t k = 0; k < audio; ++k) {
            TAudioTrack a;
            int format = 0;
            std::string lang;
            if (!(in >> tag >> a.ID >> a.Stream >> format >> lang >> a.Channels >> a.SampleRate >> a.Bits) ||
                tag != "A" || format < 0 || format > static_cast<int>(TAudioFormat::Unknown))
                return false;
            a.Format = static_cast<TAudioFormat>(format);
            a.Lang = Unword(lang);
            if (!LangOk(a.Lang)) return false;
            t.Audio.push_back(a);
        }
        for (size_t k = 0; k < subs; ++k) {
            TSubtitleTrack s;
            std::string lang;
            if (!(in >> tag >> s.ID >> s.Stream >> lang) || tag != "S") return false;
            s.Lang = Unword(lang);
            if (!LangOk(s.Lang)) return false;
            t.Subtitles.push_back(s);
        }
        if (!(in >> tag) || tag != "P") return false;
        for (uint32_t& c : t.Palette)
            if (!(in >> c) || c > 0xFFFFFFu) return false;
        out.Titles.push_back(std::move(t));
    }
    return (in >> tag) && tag == "END";
}

bool RunProbe(const char* command, const std::string& arg, std::string& output) {
    output.clear();
    std::string probe = ProbePath();
    if (probe.empty()) return false;
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, p[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {probe.data(), const_cast<char*>(command), const_cast<char*>(arg.c_str()), nullptr};
    pid_t pid = -1;
    int rc = posix_spawn(&pid, probe.c_str(), &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    close(p[1]);
    if (rc != 0) {
        close(p[0]);
        return false;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ProbeTimeLimitMs);
    bool ok = true;
    char buf[4096];
    for (;;) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count());
        pollfd pf{p[0], POLLIN, 0};
        if (left <= 0 || poll(&pf, 1, left) == 0) {
            ok = false; // a reading that hangs is given up
            break;
        }
        ssize_t n = read(p[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        output.append(buf, static_cast<size_t>(n));
        if (output.size() > MaxProbeOutput) {
            ok = false;
            break;
        }
    }
    close(p[0]);
    if (!ok) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool ReadDvdStructure(const std::string& path, TDvdStructure& out) {
    out = {};
    TDvdPath where;
    std::string text;
    if (!ResolveDvdPath(path, where) || !RunProbe("structure", path, text)) return false;
    if (!ParseStructure(text, out) || out.Titles.empty()) {
        out = {};
        return false;
    }
    out.Root = where.Root;
    out.Scope = where.TitleSet;
    return true;
}

int CountTitleSets(const std::string& root) {
    std::string text;
    if (!RunProbe("sets", root, text)) return 0;
    int n = std::atoi(text.c_str());
    return n >= 0 && n <= MaxTitleSets ? n : 0;
}

std::string VolumeName(const std::string& root) {
    std::string text;
    if (!RunProbe("volume", root, text)) return {};
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text.substr(0, 32);
}

} // namespace media::dvd
