#include "shell/UserFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace shell {

namespace {

const char* EntryName(TUserFolder f) {
    switch (f) {
    case TUserFolder::Desktop:
        return "XDG_DESKTOP_DIR";
    case TUserFolder::Documents:
        return "XDG_DOCUMENTS_DIR";
    case TUserFolder::Download:
        return "XDG_DOWNLOAD_DIR";
    case TUserFolder::Music:
        return "XDG_MUSIC_DIR";
    case TUserFolder::Pictures:
        return "XDG_PICTURES_DIR";
    case TUserFolder::Videos:
        return "XDG_VIDEOS_DIR";
    }
    return "";
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string WithoutTrailingSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// A line NAME="value": "$HOME/" at the start is the home; "\" escapes the next character.
std::string ReadEntry(const std::string& file, const std::string& name, const std::string& home) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        size_t p = line.find_first_not_of(" \t");
        if (p == std::string::npos || line[p] == '#') continue;
        if (line.compare(p, name.size(), name) != 0) continue;
        p += name.size();
        if (p >= line.size() || line[p] != '=') continue;
        ++p;
        if (p >= line.size() || line[p] != '"') continue;
        std::string value;
        for (++p; p < line.size() && line[p] != '"'; ++p) {
            if (line[p] == '\\' && p + 1 < line.size()) ++p;
            value.push_back(line[p]);
        }
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
            return home + value.substr(5);
        if (!value.empty() && value[0] == '/') return value;
        return {}; // the format allows only these two forms
    }
    return {};
}

bool IsPrivateFolder(const std::string& dir) {
    struct stat st {};
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

} // namespace

std::string HomeFolder() {
    std::string home = Env("HOME");
    if (!home.empty() && home[0] == '/') return WithoutTrailingSlash(home);
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return WithoutTrailingSlash(pw->pw_dir);
    return {};
}

std::string GetUserFolder(TUserFolder Folder, TCreateFolder Create) {
    std::string home = HomeFolder();
    if (home.empty()) return {};
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') config = home + "/.config";
    std::string dir = ReadEntry(config + "/user-dirs.dirs", EntryName(Folder), home);
    dir = WithoutTrailingSlash(dir.empty() ? home : dir);
    std::error_code ec;
    if (Create == TCreateFolder::Yes) std::filesystem::create_directories(dir, ec);
    return std::filesystem::is_directory(dir, ec) || Create == TCreateFolder::No ? dir : std::string();
}

std::string GetRuntimeFolder() {
    std::string dir = WithoutTrailingSlash(Env("XDG_RUNTIME_DIR"));
    if (!dir.empty() && dir[0] == '/' && IsPrivateFolder(dir)) return dir;
    std::string tmp = Env("TMPDIR");
    if (tmp.empty() || tmp[0] != '/') tmp = "/tmp";
    dir = WithoutTrailingSlash(tmp) + "/vc-runtime-" + std::to_string(::getuid());
    ::mkdir(dir.c_str(), 0700);
    return IsPrivateFolder(dir) ? dir : std::string();
}

} // namespace shell
