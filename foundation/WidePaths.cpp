// Path strings, the program folder, the command line, the desktop opener and versions.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "foundation/WideFileUtils.h"
#include "shell/Mounts.h"

extern char** environ;

#ifndef VC_VERSION_MAJOR
#define VC_VERSION_MAJOR 0
#define VC_VERSION_MINOR 0
#define VC_VERSION_PATCH 0
#define VC_VERSION_TWEAK 0
#endif

namespace {

constexpr std::string_view PathDelims = "/\\";
constexpr size_t MaxParamLength = 8192;

bool IsDelim(char c) {
    return c == '/' || c == '\\';
}

std::string GAppFolderOverride;
std::vector<std::string> GParams; // the program, then the arguments
std::string GShellOpener;

std::string ExeFileName() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<size_t>(n));
}

std::string AppFolder() {
    if (!GAppFolderOverride.empty()) return WideIncludeTrailingBackslash(GAppFolderOverride);
    return WideExtractFilePath(ExeFileName());
}

bool LooksLikeUrl(std::string_view s) {
    size_t colon = s.find(':');
    if (colon == std::string_view::npos || colon < 2) return false;
    for (size_t i = 0; i < colon; ++i) {
        char c = s[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return false;
    }
    return true;
}

size_t Utf8CharLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

} // namespace

// ---- Paths -----------------------------------------------------------------------------------

std::string WideNormalizePath(std::string_view FileName) {
    std::string s(FileName);
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

int WideLastDelimiter(std::string_view Delimiters, std::string_view S) {
    size_t p = S.find_last_of(Delimiters);
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

bool WideIsPathDelimiter(std::string_view S, int Index) {
    return Index >= 1 && static_cast<size_t>(Index) <= S.size() && IsDelim(S[Index - 1]);
}

std::string WideIncludeTrailingBackslash(std::string_view S) {
    std::string r(S);
    if (r.empty() || !IsDelim(r.back())) r += '/';
    return r;
}

std::string WideExcludeTrailingBackslash(std::string_view S) {
    std::string r(S);
    // The root stays the root, as a drive root keeps its meaning.
    if (r.size() > 1 && IsDelim(r.back())) r.pop_back();
    return r;
}

std::string WideChangeFileExt(std::string_view FileName, std::string_view Extension) {
    int i = WideLastDelimiter("./\\", FileName);
    if (i == 0 || FileName[i - 1] != '.') i = static_cast<int>(FileName.size()) + 1;
    return std::string(FileName.substr(0, i - 1)) + std::string(Extension);
}

std::string WideExtractFileDrive(std::string_view FileName) {
    if (FileName.size() >= 2 && IsDelim(FileName[0]) && IsDelim(FileName[1])) {
        // A network name: the server and share part.
        size_t i = 2, seen = 0;
        while (i < FileName.size() - 1 && seen < 2) {
            if (IsDelim(FileName[i])) ++seen;
            if (seen < 2) ++i;
        }
        if (IsDelim(FileName[i])) --i;
        return std::string(FileName.substr(0, i + 1));
    }
    if (FileName.empty() || !IsDelim(FileName[0])) return {};
    // Drives become mount points: the one that holds the path.
    return shell::MountPointOf(WideExpandFileName(std::string(FileName)));
}

std::string WideExtractFilePath(std::string_view FileName) {
    return std::string(FileName.substr(0, WideLastDelimiter(PathDelims, FileName)));
}

std::string WideExtractFileDir(std::string_view FileName) {
    int i = WideLastDelimiter(PathDelims, FileName);
    if (i > 1 && !IsDelim(FileName[i - 2])) --i;
    return std::string(FileName.substr(0, i));
}

std::string WideExtractFileName(std::string_view FileName) {
    return std::string(FileName.substr(WideLastDelimiter(PathDelims, FileName)));
}

std::string WideExtractFileExt(std::string_view FileName) {
    int i = WideLastDelimiter("./\\", FileName);
    if (i > 0 && FileName[i - 1] == '.') return std::string(FileName.substr(i - 1));
    return {};
}

std::string WideExpandFileName(const std::string& Name) {
    if (Name.empty()) return {};
    std::string s = WideNormalizePath(Name);
    if (s[0] != '/') {
        char buf[PATH_MAX];
        if (!::getcwd(buf, sizeof buf)) return {};
        s = std::string(buf) + "/" + s;
    }
    const bool trailing = s.size() > 1 && s.back() == '/';
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= s.size()) {
        size_t next = s.find('/', pos);
        if (next == std::string::npos) next = s.size();
        std::string part = s.substr(pos, next - pos);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = next + 1;
    }
    std::string r;
    for (const std::string& p : parts)
        r += "/" + p;
    if (r.empty()) return "/";
    if (trailing) r += '/';
    return r;
}

// ---- Program folder --------------------------------------------------------------------------

void SetAppFolderOverride(const std::string& Folder) {
    GAppFolderOverride = WideNormalizePath(Folder);
}

std::string GetAppFileNameW(const std::string& Name) {
    return AppFolder() + Name;
}

std::string GetAppFileName(const std::string& Name) {
    return GetAppFileNameW(Name);
}

bool AppFolderWritable() {
    return ::access(AppFolder().c_str(), W_OK) == 0;
}

std::string GetAppDataFolder(TAppDataKind Kind) {
    if (AppFolderWritable()) return AppFolder();
    const char* xdg = std::getenv(Kind == TAppDataKind::Config ? "XDG_CONFIG_HOME" : "XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    std::string base = xdg && *xdg == '/' ? std::string(xdg)
                                          : std::string(home && *home ? home : "/tmp") +
                                                (Kind == TAppDataKind::Config ? "/.config" : "/.local/state");
    std::string program = WideExtractFileName(GetModuleFileNameStr(nullptr));
    program = program.substr(0, program.rfind('.') == 0 ? program.size() : program.rfind('.'));
    std::string folder = base + "/" + (program.empty() ? std::string("videoconverter") : program);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder + "/";
}

void GetAppSubFileNameW(const std::string& SubFolder, const std::string& Name, std::string& Folder,
                        std::string& Path) {
    Folder = AppFolder() + SubFolder;
    Path = WideIncludeTrailingBackslash(Folder) + Name;
}

void GetAppSubFileName(const std::string& SubFolder, const std::string& Name, std::string& Folder,
                       std::string& Path) {
    GetAppSubFileNameW(SubFolder, Name, Folder, Path);
}

std::string GetModuleFileNameStr(HMODULE Module) {
    return Module ? GetModuleFileName(Module) : ExeFileName();
}

std::string WideGetModuleFileName(HMODULE Module) {
    return GetModuleFileNameStr(Module);
}

// ---- Command line ----------------------------------------------------------------------------

size_t WideGetParamStr(std::string_view S, size_t Pos, std::string& Token) {
    auto at = [&](size_t i) -> unsigned char { return i < S.size() ? static_cast<unsigned char>(S[i]) : 0; };
    size_t p = Pos;
    for (;;) {
        while (at(p) != 0 && at(p) <= ' ')
            ++p;
        if (at(p) == '"' && at(p + 1) == '"')
            p += 2; // an empty quoted argument counts as a blank
        else
            break;
    }
    Token.clear();
    while (at(p) > ' ') {
        if (at(p) == '"') {
            ++p;
            while (at(p) != 0 && at(p) != '"')
                Token += static_cast<char>(at(p++));
            if (at(p) != 0) ++p;
        } else {
            Token += static_cast<char>(at(p++));
        }
    }
    if (Token.size() > MaxParamLength) Token = CutToUtf16Units(Token, MaxParamLength);
    return p;
}

void SetCommandLine(int argc, const char* const* argv) {
    GParams.clear();
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i] ? argv[i] : "";
        // Empty arguments vanish, as empty quoted pairs do in a command line.
        if (i == 0 || !a.empty()) GParams.push_back(CutToUtf16Units(a, MaxParamLength));
    }
}

void SetCommandLine(const std::string& CommandLine) {
    GParams.clear();
    std::string token;
    size_t p = 0;
    for (;;) {
        p = WideGetParamStr(CommandLine, p, token);
        if (token.empty()) break;
        GParams.push_back(token);
    }
}

int WideParamCount() {
    return GParams.empty() ? 0 : static_cast<int>(GParams.size()) - 1;
}

std::string WideParamStr(int Index) {
    if (Index == 0) return GetModuleFileNameStr(nullptr);
    if (Index < 0 || Index >= static_cast<int>(GParams.size())) return {};
    return GParams[Index];
}

bool WideFindCmdLineSwitch(std::string_view Switch, std::string_view Chars, bool IgnoreCase,
                           std::string& Value) {
    for (int i = 1; i <= WideParamCount(); ++i) {
        const std::string& p = GParams[i];
        if (p.empty()) continue;
        unsigned char lead = static_cast<unsigned char>(p[0]);
        if (!Chars.empty() && (lead >= 0x80 || Chars.find(static_cast<char>(lead)) == std::string_view::npos))
            continue;
        std::string_view rest = std::string_view(p).substr(std::min(Utf8CharLength(lead), p.size()));
        if (rest.size() < Switch.size()) continue;
        std::string_view head = rest.substr(0, Switch.size());
        if (IgnoreCase ? WideSameText(head, Switch) : head == Switch) {
            Value = std::string(rest.substr(Switch.size()));
            return true;
        }
    }
    return false;
}

// ---- Desktop and versions --------------------------------------------------------------------

void SetShellOpenProgram(const std::string& Program) {
    GShellOpener = Program;
}

namespace {
// Splits parameters as the program's own command line is split; quotes group blanks.
std::vector<std::string> ShellParameterTokens(const std::string& Parameters) {
    std::vector<std::string> out;
    std::string token;
    for (size_t p = WideGetParamStr(Parameters, 0, token); !token.empty();
         p = WideGetParamStr(Parameters, p, token))
        out.push_back(token);
    return out;
}
} // namespace

intptr_t WideShellExecute(uintptr_t Window, const std::string& Operation, const std::string& FileName,
                          const std::string& Parameters, const std::string& Directory, int ShowCmd) {
    (void)Window, (void)ShowCmd;
    constexpr intptr_t FileNotFound = 2, PathNotFound = 3, NoAssociation = 31, Started = 42;
    // The desktop knows opening only: printing, editing or running as another user has no opener.
    const bool explore = WideSameText(Operation, "explore");
    if (!Operation.empty() && !WideSameText(Operation, "open") && !explore) return NoAssociation;
    if (FileName.empty()) return FileNotFound;
    std::string folder;
    if (!Directory.empty()) {
        folder = WideExpandFileName(WideNormalizePath(Directory));
        if (!WideDirectoryExists(folder)) {
            errno = ENOENT;
            return PathNotFound;
        }
    }
    std::string target = WideNormalizePath(FileName);
    struct stat st {};
    const bool local = ::stat(target.c_str(), &st) == 0;
    if (local) {
        // An absolute name can never be read as an option of the opener.
        target = WideExpandFileName(target);
    } else if (LooksLikeUrl(FileName) && !explore) {
        target = FileName;
    } else {
        errno = ENOENT;
        return FileNotFound;
    }
    if (explore && !S_ISDIR(st.st_mode)) return NoAssociation;
    // A program runs itself with the parameters as its arguments; a document, folder or address
    // goes to the desktop's opener, which takes no parameters. Never through a shell.
    const bool program = local && S_ISREG(st.st_mode) && ::access(target.c_str(), X_OK) == 0;
    std::vector<std::string> args;
    if (program) {
        args.push_back(target);
        for (std::string& a : ShellParameterTokens(Parameters))
            args.push_back(std::move(a));
    } else {
        args = {GShellOpener.empty() ? "xdg-open" : GShellOpener, target};
    }
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid;
    const int failed = program ? posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ)
                               : posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return NoAssociation;
    // What was started runs on its own; reap it without holding up the caller.
    std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return Started;
}

uint64_t ProgramFileVersion() {
    return static_cast<uint64_t>(VC_VERSION_MAJOR) << 48 | static_cast<uint64_t>(VC_VERSION_MINOR) << 32 |
           static_cast<uint64_t>(VC_VERSION_PATCH) << 16 | static_cast<uint64_t>(VC_VERSION_TWEAK);
}

uint64_t WideGetFileVersion(const std::string& Name) {
    struct stat a, b;
    if (Name.empty() || ::stat(WideNormalizePath(Name).c_str(), &a) != 0 || ::stat("/proc/self/exe", &b) != 0)
        return 0;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino ? ProgramFileVersion() : 0;
}

// ---- Small string functions ------------------------------------------------------------------

bool WideCharInSet(char32_t C, std::string_view Set) {
    return C <= 255 && Set.find(static_cast<char>(C)) != std::string_view::npos;
}

const char* PWideCharOrNil(const std::string& S) {
    return S.empty() ? nullptr : S.c_str();
}

std::string WideFormatStr(std::string_view Fmt, const std::vector<TVarRec>& Args) {
    return Format(Fmt, Args);
}

void ExtractToken(std::string_view S, int& Pos, std::string_view Delimiters, std::string& Token) {
    Token.clear();
    if (Pos < 1) Pos = 1;
    size_t start = static_cast<size_t>(Pos - 1);
    if (start >= S.size()) {
        Pos = static_cast<int>(S.size()) + 1;
        return;
    }
    size_t end = S.find_first_of(Delimiters, start);
    if (end == std::string_view::npos) {
        Token = std::string(S.substr(start));
        Pos = static_cast<int>(S.size()) + 1;
    } else {
        Token = std::string(S.substr(start, end - start));
        Pos = static_cast<int>(end) + 2;
    }
}
