// The title-set analysis library. A set is usable when its IFO reads soundly and at least one
// of its titles plays: cells inside the set's VOB files and a length above zero. Sets made to
// mislead players (titles pointing outside the VOBs) drop out that way.
#include "CValiableVTSList.h"
#include "DvdStructure.h"
#include "media/core/HandleRegistry.h"
#include "rtl/SysUtils.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#define VTS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace media;
namespace fs = std::filesystem;

class TAnalysis : public THandleObject {
public:
    std::mutex Lock;
    std::map<int, std::vector<int>> Sets; // set number -> usable titles, in set order
    std::vector<int> Menus;
};

std::shared_ptr<TAnalysis> Get(uint32_t h) {
    return LookupAs<TAnalysis>(h);
}

// "VTS_nn_0.IFO" -> nn, "VTS_nn_0.VOB" with menus -> nn, "VIDEO_TS.VOB" -> 0; else -1.
int SetOfName(const std::string& upper, const char* tail) {
    if (upper.size() != 12 || upper.compare(0, 4, "VTS_") != 0 || upper.compare(6, 6, tail) != 0) return -1;
    if (!std::isdigit(static_cast<unsigned char>(upper[4])) ||
        !std::isdigit(static_cast<unsigned char>(upper[5])))
        return -1;
    int n = (upper[4] - '0') * 10 + (upper[5] - '0');
    return n >= 1 && n <= dvd::MaxTitleSets ? n : -1;
}

} // namespace

VTS_EXPORT uint32_t CreateVTSAnalysis() {
    return RegisterHandle(std::make_shared<TAnalysis>());
}

VTS_EXPORT void DestroyVTSAnalysis(uint32_t h) {
    if (Get(h)) ReleaseHandle(h);
}

VTS_EXPORT int32_t SetAnalysisFold(uint32_t h, const char16_t* folder) {
    auto a = Get(h);
    if (!a || !folder) return 0;
    size_t n = 0;
    while (n < VTSListFolderUnits && folder[n])
        ++n;
    if (n == VTSListFolderUnits) return 0; // not terminated inside its buffer
    std::string dir = Utf16ToUtf8(std::u16string_view(folder, n));
    std::error_code ec;
    if (fs::is_directory(dir + "/VIDEO_TS", ec)) dir += "/VIDEO_TS";

    std::map<int, std::string> ifos;
    std::vector<int> menus;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::error_code fe;
        if (!e.is_regular_file(fe)) continue;
        std::string name = UpperCase(e.path().filename().string());
        int set = SetOfName(name, "_0.IFO");
        if (set > 0) ifos[set] = e.path().string();
        int menu = name == "VIDEO_TS.VOB" ? 0 : SetOfName(name, "_0.VOB");
        if (menu >= 0 && e.file_size(fe) > 0) menus.push_back(menu);
    }
    std::map<int, std::vector<int>> sets;
    for (const auto& [set, path] : ifos) {
        dvd::TDvdStructure s;
        if (!dvd::ReadDvdStructure(path, s)) continue;
        std::vector<int> titles;
        for (const auto& t : s.Titles)
            if (t.Available && titles.size() < VTSListMaxTitles) titles.push_back(t.SetTitle);
        if (!titles.empty()) sets[set] = std::move(titles);
        if (static_cast<int>(sets.size()) == VTSListMaxSets) break;
    }
    std::sort(menus.begin(), menus.end());
    if (menus.size() > VTSListMaxSets) menus.resize(VTSListMaxSets);
    std::lock_guard<std::mutex> lock(a->Lock);
    a->Sets = std::move(sets);
    a->Menus = std::move(menus);
    return a->Sets.empty() ? 0 : 1;
}

VTS_EXPORT int32_t GetValiableVTSList(uint32_t h, int32_t* sets, int32_t* count) {
    auto a = Get(h);
    if (count) *count = 0;
    if (!a || !sets || !count) return 0;
    std::lock_guard<std::mutex> lock(a->Lock);
    int32_t n = 0;
    for (const auto& [set, titles] : a->Sets) {
        if (n == VTSListMaxSets) break;
        sets[n++] = set;
    }
    *count = n;
    return 1;
}

VTS_EXPORT int32_t GetValiableTitleListInVTS(uint32_t h, int32_t set, int32_t* titles, int32_t* count) {
    auto a = Get(h);
    if (count) *count = 0;
    if (!a || !titles || !count) return 0;
    std::lock_guard<std::mutex> lock(a->Lock);
    auto it = a->Sets.find(set);
    if (it == a->Sets.end()) return 0;
    int32_t n = 0;
    for (int t : it->second) {
        if (n == VTSListMaxTitles) break;
        titles[n++] = t;
    }
    *count = n;
    return 1;
}

VTS_EXPORT int32_t GetValiableMenuList(uint32_t h, int32_t* menus, int32_t* count) {
    auto a = Get(h);
    if (count) *count = 0;
    if (!a || !menus || !count) return 0;
    std::lock_guard<std::mutex> lock(a->Lock);
    int32_t n = 0;
    for (int m : a->Menus) {
        if (n == VTSListMaxSets) break;
        menus[n++] = m;
    }
    *count = n;
    return 1;
}
