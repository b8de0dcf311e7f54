#include "workspace/profiles/ContainerCache.h"

#include <link.h>
#include <sys/stat.h>

#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "engine/MediaLibs.h"
#include "engine/MediaTables.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "media/encmgr/EncMgr.h"
#include "rtl/OwnTempFile.h"

namespace workspace {

namespace {

constexpr const char* CacheHeader = "containers 1";

// A file the list depends on, as it was when the list was taken.
struct TFileStamp {
    std::string Path;
    long long Size = -1, MTimeNs = -1;
    bool operator==(const TFileStamp&) const = default;
};

TFileStamp StampOf(const std::string& Path) {
    TFileStamp s{Path};
    struct stat st {};
    if (stat(Path.c_str(), &st) == 0) {
        s.Size = st.st_size;
        s.MTimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    }
    return s;
}

std::string EncMgrPath() {
    return engine::MediaLibraryFolder() + "QZ_EncMgr.so";
}

// The format library and the media libraries it loaded (ours and FFmpeg's), as loaded now.
std::vector<TFileStamp> LoadedStamps() {
    std::vector<std::string> paths{EncMgrPath()};
    dl_iterate_phdr(
        [](dl_phdr_info* Info, size_t, void* Data) {
            const std::string path = Info->dlpi_name ? Info->dlpi_name : "";
            const std::string name = path.substr(path.rfind('/') + 1);
            for (const char* prefix : {"libav", "libsw", "libvcmediaff"})
                if (name.rfind(prefix, 0) == 0) static_cast<std::vector<std::string>*>(Data)->push_back(path);
            return 0;
        },
        &paths);
    std::vector<TFileStamp> stamps;
    for (const std::string& p : paths)
        stamps.push_back(StampOf(p));
    return stamps;
}

// The cached list when every file it came from is unchanged.
std::optional<std::set<uint32_t>> ReadCache() {
    std::ifstream in(ContainerCacheFile());
    std::string line;
    if (!in || !std::getline(in, line) || line != CacheHeader) return std::nullopt;
    std::set<uint32_t> known;
    bool sawEncMgr = false, sawList = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "file") {
            TFileStamp s;
            fields >> s.Size >> s.MTimeNs;
            fields.get();
            std::getline(fields, s.Path);
            if (!fields || s.Path.empty() || !(StampOf(s.Path) == s)) return std::nullopt;
            sawEncMgr = sawEncMgr || s.Path == EncMgrPath();
        } else if (kind == "fourcc") {
            for (uint32_t code = 0; fields >> code;)
                known.insert(code);
            sawList = true;
        }
    }
    if (!sawEncMgr || !sawList) return std::nullopt;
    return known;
}

void WriteCache(const std::set<uint32_t>& Known, const std::vector<TFileStamp>& Stamps) {
    std::ostringstream out;
    out << CacheHeader << '\n';
    for (const TFileStamp& s : Stamps)
        out << "file " << s.Size << ' ' << s.MTimeNs << ' ' << s.Path << '\n';
    out << "fourcc";
    for (uint32_t code : Known)
        out << ' ' << code;
    out << '\n';
    const std::string text = out.str();
    TOwnTempFile file(ContainerCacheFile());
    if (!file.Valid() || !file.Write(text.data(), text.size()) || !file.Commit())
        WriteLog("Profiles: the container list could not be kept in \"" + ContainerCacheFile() + "\"");
}

// Asks the format library; nothing when it cannot be loaded.
std::optional<std::set<uint32_t>> TakeFromLibrary() {
    const uint32_t* table = nullptr;
    try {
        engine::EnsureEncManager();
        table = engine::GetEncFormatTable();
    } catch (const Exception&) {
        return std::nullopt;
    }
    if (!table) return std::nullopt;
    std::set<uint32_t> known;
    for (auto* r = reinterpret_cast<const media::TCatalogueRecord*>(table); r->FourCC != 0; ++r)
        known.insert(r->FourCC);
    const std::vector<TFileStamp> stamps = LoadedStamps();
    bool allFound = true;
    for (const TFileStamp& s : stamps)
        allFound = allFound && s.Size >= 0;
    if (allFound) WriteCache(known, stamps);
    return known;
}

std::mutex GLock;
std::optional<std::set<uint32_t>> GKnown;
std::string GKnownFor; // the format library the list belongs to

} // namespace

std::string ContainerCacheFile() {
    return GetAppDataFolder(TAppDataKind::State) + "Containers.cache";
}

bool KnownContainer(uint32_t FourCC) {
    std::lock_guard<std::mutex> g(GLock);
    if (!GKnown || GKnownFor != EncMgrPath()) {
        GKnownFor = EncMgrPath();
        GKnown = ReadCache();
        if (!GKnown) GKnown = TakeFromLibrary(); // asked again next time when it cannot tell
    }
    return !GKnown || GKnown->count(FourCC) > 0;
}

void ForgetKnownContainers() {
    std::lock_guard<std::mutex> g(GLock);
    GKnown.reset();
}

} // namespace workspace
