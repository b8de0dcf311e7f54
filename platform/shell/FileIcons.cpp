#include "shell/FileIcons.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace shell {
namespace {

std::string Lower(std::string S) {
    for (char& c : S)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return S;
}

std::string Env(const char* Name, const std::string& Default) {
    const char* v = std::getenv(Name);
    return v && *v ? v : Default;
}

// The XDG data folders, the user's first.
std::vector<std::string> DataFolders() {
    std::vector<std::string> out;
    const char* home = std::getenv("HOME");
    out.push_back(Env("XDG_DATA_HOME", home ? std::string(home) + "/.local/share" : std::string()));
    std::stringstream dirs(Env("XDG_DATA_DIRS", "/usr/local/share:/usr/share"));
    for (std::string d; std::getline(dirs, d, ':');)
        if (!d.empty()) out.push_back(d);
    out.erase(std::remove(out.begin(), out.end(), std::string()), out.end());
    return out;
}

bool IsFile(const std::string& Path) {
    struct stat st;
    return stat(Path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

struct TGlob {
    int Weight;
    std::string Type, Pattern;
    bool CaseSensitive;
};

// What was read from the folders last asked for; read again when they change.
struct TDatabase {
    std::string Key;
    std::vector<TGlob> Globs;                                 // by weight, then longer patterns
    std::unordered_map<std::string, std::string> Generic;     // type -> generic icon
    std::unordered_map<std::string, std::string> SimpleGlobs; // "*.ext" (lower case) -> type
};

void ReadGlobs(const std::string& Folder, TDatabase& Db) {
    std::ifstream in(Folder + "/mime/globs2");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::stringstream fields(line);
        std::string weight, type, pattern, flags;
        if (!std::getline(fields, weight, ':') || !std::getline(fields, type, ':') ||
            !std::getline(fields, pattern, ':'))
            continue;
        std::getline(fields, flags);
        int w = std::atoi(weight.c_str());
        bool cs = flags.find("cs") != std::string::npos;
        bool simple = !cs && pattern.size() > 2 && pattern.compare(0, 2, "*.") == 0 &&
                      pattern.find_first_of("*?[", 2) == std::string::npos;
        if (simple && w == 50) {
            Db.SimpleGlobs.emplace(Lower(pattern.substr(1)), type); // the first folder wins
            continue;
        }
        Db.Globs.push_back({w, type, cs ? pattern : Lower(pattern), cs});
    }
    std::ifstream generic(Folder + "/mime/generic-icons");
    for (std::string line; std::getline(generic, line);)
        if (auto colon = line.find(':'); colon != std::string::npos)
            Db.Generic.emplace(line.substr(0, colon), line.substr(colon + 1));
}

std::mutex GLock;
TDatabase GDb;

const TDatabase& Database() {
    std::vector<std::string> folders = DataFolders();
    std::string key;
    for (const std::string& f : folders)
        key += f + ":";
    if (GDb.Key != key || key.empty()) {
        GDb = TDatabase{};
        GDb.Key = key;
        for (const std::string& f : folders)
            ReadGlobs(f, GDb);
        std::stable_sort(GDb.Globs.begin(), GDb.Globs.end(), [](const TGlob& A, const TGlob& B) {
            return A.Weight != B.Weight ? A.Weight > B.Weight : A.Pattern.size() > B.Pattern.size();
        });
    }
    return GDb;
}

std::string TypeOf(const TDatabase& Db, const std::string& Path) {
    struct stat st;
    if (stat(Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "inode/directory";
    std::string name = Path.substr(Path.find_last_of('/') + 1), lower = Lower(name);
    // Patterns weighted above the plain extensions first, then the longest extension known.
    for (const TGlob& g : Db.Globs)
        if (g.Weight > 50 && fnmatch(g.Pattern.c_str(), (g.CaseSensitive ? name : lower).c_str(), 0) == 0)
            return g.Type;
    for (size_t dot = lower.find('.'); dot != std::string::npos; dot = lower.find('.', dot + 1))
        if (auto it = Db.SimpleGlobs.find(lower.substr(dot)); it != Db.SimpleGlobs.end()) return it->second;
    for (const TGlob& g : Db.Globs)
        if (g.Weight <= 50 && fnmatch(g.Pattern.c_str(), (g.CaseSensitive ? name : lower).c_str(), 0) == 0)
            return g.Type;
    return {};
}

// The theme's PNG of that icon name nearest to Size: the smallest at least as large, else the
// largest below.
std::string FindIcon(const std::vector<std::string>& Folders, const std::string& Name, int Size) {
    static const int sizes[] = {8, 16, 22, 24, 32, 48, 64, 96, 128, 256, 512};
    static const char* const kinds[] = {"mimetypes", "places", "legacy"};
    std::vector<int> order;
    for (int s : sizes)
        if (s >= Size) order.push_back(s);
    for (auto it = std::rbegin(sizes); it != std::rend(sizes); ++it)
        if (*it < Size) order.push_back(*it);
    for (const char* theme : {"Adwaita", "hicolor"})
        for (int s : order)
            for (const std::string& f : Folders)
                for (const char* kind : kinds) {
                    std::string p = f + "/icons/" + theme + "/" + std::to_string(s) + "x" +
                                    std::to_string(s) + "/" + kind + "/" + Name + ".png";
                    if (IsFile(p)) return p;
                }
    return {};
}

} // namespace

std::string MimeTypeOf(const std::string& Path) {
    std::lock_guard lock(GLock);
    return TypeOf(Database(), Path);
}

std::string FileIconPath(const std::string& Path, int Size) {
    std::lock_guard lock(GLock);
    const TDatabase& db = Database();
    std::string type = TypeOf(db, Path);
    std::vector<std::string> names;
    if (!type.empty()) {
        std::string own = type;
        std::replace(own.begin(), own.end(), '/', '-');
        names.push_back(own);
        if (auto it = db.Generic.find(type); it != db.Generic.end()) names.push_back(it->second);
        names.push_back(type.substr(0, type.find('/')) + "-x-generic");
        if (type == "inode/directory") names.push_back("folder");
    }
    names.push_back("application-x-generic");
    std::vector<std::string> folders = DataFolders();
    for (const std::string& n : names)
        if (std::string p = FindIcon(folders, n, std::max(1, Size)); !p.empty()) return p;
    return {};
}

} // namespace shell
