#include "rtl/OutputFiles.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <utility>

namespace {
// Where the stem ends and the extension begins in the name part of Path.
size_t ExtensionAt(const std::string& Path) {
    const size_t slash = Path.rfind('/');
    const size_t dot = Path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return Path.size();
    return dot;
}
} // namespace

std::string PartFileName(const std::string& Output, size_t N) {
    const size_t dot = ExtensionAt(Output);
    return Output.substr(0, dot) + "_" + std::to_string(N) + Output.substr(dot);
}

std::vector<std::string> ExistingPartFiles(const std::string& Output) {
    std::vector<std::pair<unsigned long long, std::string>> found;
    const size_t slash = Output.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : Output.substr(0, slash == 0 ? 1 : slash);
    const std::string leaf = slash == std::string::npos ? Output : Output.substr(slash + 1);
    const size_t dot = ExtensionAt(leaf);
    const std::string stem = leaf.substr(0, dot) + "_", ext = leaf.substr(dot);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return {};
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() <= stem.size() + ext.size() || name.compare(0, stem.size(), stem) != 0 ||
            name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
            continue;
        const std::string n = name.substr(stem.size(), name.size() - stem.size() - ext.size());
        bool number = n[0] != '0' && n.size() < 19;
        for (char c : n)
            number = number && std::isdigit(static_cast<unsigned char>(c));
        if (number)
            found.emplace_back(std::stoull(n),
                               (slash == std::string::npos ? "" : Output.substr(0, slash + 1)) + name);
    }
    closedir(dir);
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& f : found)
        names.push_back(std::move(f.second));
    return names;
}

std::optional<TFileId> FileIdOf(const std::string& Path) {
    struct stat st {};
    if (Path.empty() || stat(Path.c_str(), &st) != 0) return std::nullopt;
    return TFileId{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

bool SameFile(const std::string& A, const std::string& B) {
    const std::optional<TFileId> a = FileIdOf(A);
    return a && a == FileIdOf(B);
}

std::string OutputLeafName(const std::string& Name) {
    std::string leaf = Name;
    for (char& c : leaf)
        if (c == '/' || c == '\0') c = '_';
    if (leaf.empty() || leaf == "." || leaf == "..") return "_";
    return leaf;
}
