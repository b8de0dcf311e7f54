#include "shell/Mounts.h"

#include <fstream>
#include <sstream>

#include "shell/ShellRoots.h"

namespace shell {

namespace {

bool IsOctal(char c) {
    return c >= '0' && c <= '7';
}

// The table writes blanks, tabs, line breaks and backslashes as "\ooo".
std::string Unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && IsOctal(s[i + 1]) && IsOctal(s[i + 2]) && IsOctal(s[i + 3])) {
            out.push_back(static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> f;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start) f.push_back(line.substr(start, i - start));
    }
    return f;
}

bool ParseDevice(std::string_view s, uint32_t& major, uint32_t& minor) {
    size_t colon = s.find(':');
    if (colon == std::string_view::npos) return false;
    try {
        major = static_cast<uint32_t>(std::stoul(std::string(s.substr(0, colon))));
        minor = static_cast<uint32_t>(std::stoul(std::string(s.substr(colon + 1))));
    } catch (...) {
        return false;
    }
    return true;
}

bool Holds(const std::string& point, std::string_view path) {
    if (point == "/") return true;
    return path.size() >= point.size() && path.compare(0, point.size(), point) == 0 &&
           (path.size() == point.size() || path[point.size()] == '/');
}

} // namespace

std::vector<TMountEntry> ParseMountInfo(std::string_view Text) {
    std::vector<TMountEntry> mounts;
    size_t pos = 0;
    while (pos < Text.size()) {
        size_t end = Text.find('\n', pos);
        if (end == std::string_view::npos) end = Text.size();
        std::vector<std::string_view> f = SplitFields(Text.substr(pos, end - pos));
        pos = end + 1;
        // id parent major:minor root point options [optional fields...] - type source super-options
        size_t dash = 6;
        while (dash < f.size() && f[dash] != "-")
            ++dash;
        if (f.size() < 6 || dash + 2 >= f.size()) continue;
        TMountEntry m;
        if (!ParseDevice(f[2], m.Major, m.Minor)) continue;
        m.Root = Unescape(f[3]);
        m.Point = Unescape(f[4]);
        m.Options = std::string(f[5]);
        m.FsType = Unescape(f[dash + 1]);
        m.Source = Unescape(f[dash + 2]);
        if (m.Point.empty() || m.Point[0] != '/') continue;
        mounts.push_back(std::move(m));
    }
    return mounts;
}

std::vector<TMountEntry> ReadMountTable() {
    std::ifstream in(GetShellRoots().MountInfo, std::ios::binary);
    if (!in) return {};
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseMountInfo(ss.str());
}

const TMountEntry* FindMountFor(const std::vector<TMountEntry>& Mounts, std::string_view Path) {
    if (Path.empty() || Path[0] != '/') return nullptr;
    const TMountEntry* best = nullptr;
    for (const TMountEntry& m : Mounts)
        if (Holds(m.Point, Path) && (!best || m.Point.size() >= best->Point.size())) best = &m;
    return best;
}

std::string MountPointOf(std::string_view Path) {
    if (Path.empty() || Path[0] != '/') return {};
    std::vector<TMountEntry> mounts = ReadMountTable();
    const TMountEntry* m = FindMountFor(mounts, Path);
    return m ? m->Point : std::string("/");
}

} // namespace shell
