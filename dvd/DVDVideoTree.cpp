#include "dvd/DVDVideoTree.h"

#include <stdlib.h>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace dvd {

namespace {

bool IsDiscFolderName(const fs::path& name) {
    return name == "VIDEO_TS" || name == "AUDIO_TS";
}

// Files of from linked (or, across devices, copied) into to; sub-folders are not part of a
// DVD-Video tree and are left out.
bool LinkFiles(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_directory(to, ec);
    if (ec) return false;
    for (const auto& e : fs::directory_iterator(from, ec)) {
        if (!e.is_regular_file(ec) || e.is_symlink(ec)) continue;
        fs::create_hard_link(e.path(), to / e.path().filename(), ec);
        if (ec) fs::copy_file(e.path(), to / e.path().filename(), ec);
        if (ec) return false;
    }
    return !ec;
}

} // namespace

TDVDVideoTree::TDVDVideoTree(const std::string& Folder) : FFolder(Folder) {
    std::error_code ec;
    fs::path dir = fs::path(Folder).lexically_normal();
    if (dir.filename().empty()) dir = dir.parent_path();
    if (!fs::is_directory(dir / "VIDEO_TS", ec)) return;
    bool extra = false;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (!IsDiscFolderName(e.path().filename())) extra = true;
    if (!extra) return;
    fs::path parent = dir.parent_path().empty() ? fs::path(".") : dir.parent_path();
    std::string pattern = (parent / ("." + dir.filename().string() + ".disc-XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return;
    FStaged = buf.data();
    bool ok = LinkFiles(dir / "VIDEO_TS", fs::path(FStaged) / "VIDEO_TS");
    if (ok && fs::is_directory(dir / "AUDIO_TS", ec))
        ok = LinkFiles(dir / "AUDIO_TS", fs::path(FStaged) / "AUDIO_TS");
    else if (ok)
        fs::create_directory(fs::path(FStaged) / "AUDIO_TS", ec);
    if (!ok) {
        fs::remove_all(FStaged, ec);
        FStaged.clear();
    }
}

TDVDVideoTree::~TDVDVideoTree() {
    if (FStaged.empty()) return;
    std::error_code ec;
    fs::remove_all(FStaged, ec); // our own folder of links: removing a link leaves its file
}

} // namespace dvd
