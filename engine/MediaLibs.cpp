#include "engine/MediaLibs.h"

#include "foundation/WideFileUtils.h"
#include "rtl/DynLibs.h"
#include "rtl/SysUtils.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace engine {

namespace {

std::mutex FolderLock;
std::string& FolderOverride() {
    static std::string f;
    return f;
}

// Loads by absolute path; errno is the last error afterwards (the loader itself gives text).
void* OpenModule(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        errno = ENOENT;
        return nullptr;
    }
    void* h = LoadLibrary(path);
    if (!h) errno = ENOEXEC; // present but not a loadable library
    return h;
}

std::mutex UnloadLock;
std::vector<void (*)()>& Unloads() {
    static auto* v = new std::vector<void (*)()>;
    return *v;
}

bool Load(TMediaLibraryTable& t, const char* fileName, bool raise) {
    std::lock_guard<std::mutex> g(t.Lock);
    if (t.Handle.load()) return true;
    const char* name = fileName ? fileName : t.FileName;
    std::string path = MediaLibraryFolder() + name;
    void* h = OpenModule(path);
    if (!h) {
        if (raise) RaiseDllLoadError(name);
        return false;
    }
    for (size_t i = 0; i < t.EntryNames.size(); ++i)
        t.Entries[i] = GetProcAddress(h, t.EntryNames[i]);
    t.Handle.exchange(h);
    return true;
}

} // namespace

std::string MediaLibraryFolder() {
    std::lock_guard<std::mutex> g(FolderLock);
    std::string f = FolderOverride().empty() ? GetAppFileNameW("") : FolderOverride();
    if (!f.empty() && f.back() != '/') f += '/';
    return f;
}

void SetMediaLibraryFolder(const std::string& folder) {
    std::lock_guard<std::mutex> g(FolderLock);
    FolderOverride() = folder;
}

bool LoadMediaLibrary(TMediaLibraryTable& table, const char* fileName) {
    return Load(table, fileName, true);
}

bool TryLoadMediaLibrary(TMediaLibraryTable& table, const char* fileName) {
    return Load(table, fileName, false);
}

void UnloadMediaLibrary(TMediaLibraryTable& table) {
    std::lock_guard<std::mutex> g(table.Lock);
    void* h = table.Handle.exchange(nullptr);
    std::fill(table.Entries.begin(), table.Entries.end(), nullptr);
    if (h) FreeLibrary(h);
}

void RaiseDllLoadError(const std::string& name) {
    int code = errno;
    if (code == 0) return;
    throw EOSError(name + "\r\n" + Format(RtlText::OSError, {code, SysErrorMessage(code)}),
                   static_cast<uint32_t>(code));
}

uint32_t StrToFourCC(const std::string& text) {
    uint8_t b[4] = {' ', ' ', ' ', ' '};
    for (size_t i = 0; i < 4 && i < text.size(); ++i)
        b[i] = static_cast<uint8_t>(text[i]);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

std::string FourCCToStr(uint32_t code) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((code >> (8 * i)) & 0xFF);
    return s;
}

void RegisterMediaLibraryUnload(void (*unload)()) {
    std::lock_guard<std::mutex> g(UnloadLock);
    for (auto u : Unloads())
        if (u == unload) return;
    Unloads().push_back(unload);
}

void UnloadAllMediaLibraries() {
    std::vector<void (*)()> steps;
    {
        std::lock_guard<std::mutex> g(UnloadLock);
        steps = Unloads();
    }
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        (*it)();
}

} // namespace engine
