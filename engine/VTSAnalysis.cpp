#include "engine/VTSAnalysis.h"

#include "engine/DVDIFOInfo.h"
#include "media/vtslist/CValiableVTSList.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace engine {

namespace {

enum TEntry : size_t { eCreate, eDestroy, eSetFold, eVTSList, eTitleList, eMenuList };

// Array sizes the library fills.
constexpr int32_t MaxSets = VTSListMaxSets;
constexpr int32_t MaxTitles = VTSListMaxTitles;
constexpr size_t FolderUnits = VTSListFolderUnits;

// Each entry takes its type from the library's declaration.

template <typename Fn> Fn Entry(TEntry e) {
    return VTSListTable().Entry<Fn>(e);
}

} // namespace

TMediaLibraryTable& VTSListTable() {
    static TMediaLibraryTable table(
        "CValiableVTSList.so", {"CreateVTSAnalysis", "DestroyVTSAnalysis", "SetAnalysisFold",
                                "GetValiableVTSList", "GetValiableTitleListInVTS", "GetValiableMenuList"});
    return table;
}

bool LoadVTSList() {
    bool loaded = TryLoadMediaLibrary(VTSListTable());
    if (loaded) RegisterMediaLibraryUnload(&UnloadVTSList);
    return loaded;
}

void UnloadVTSList() {
    UnloadMediaLibrary(VTSListTable());
}

TIFO::TIFO() : FTitles(std::make_unique<TStringList>()) {}
TIFO::~TIFO() = default;

TVTSAnalysis::TVTSAnalysis() : FSets(std::make_unique<TObjectList>(TObjectList::OwnsItems)) {}

TVTSAnalysis::~TVTSAnalysis() {
    Release();
}

void TVTSAnalysis::Release() {
    if (FHandle)
        if (auto destroy = Entry<decltype(&::DestroyVTSAnalysis)>(eDestroy)) destroy(FHandle);
    FHandle = 0;
    FValid = false;
    FSets->Clear();
}

void TVTSAnalysis::SetFolder(const std::string& Folder) {
    Release();
    FFolder = Folder;
    if (!LoadVTSList()) return;
    // The folder goes in a terminated 256-unit buffer; one that does not fit would name
    // another folder once cut, so it is not analysed.
    std::u16string wide = Utf8ToUtf16(Folder);
    if (wide.size() >= FolderUnits) return;
    std::array<char16_t, FolderUnits> buffer{};
    std::memcpy(buffer.data(), wide.data(), wide.size() * sizeof(char16_t));
    auto create = Entry<decltype(&::CreateVTSAnalysis)>(eCreate);
    FHandle = create ? create() : 0;
    if (!FHandle) return;
    if (auto setFold = Entry<decltype(&::SetAnalysisFold)>(eSetFold)) setFold(FHandle, buffer.data());
    FValid = true;
    ReadSets();
}

void TVTSAnalysis::ReadSets() {
    auto vtsList = Entry<decltype(&::GetValiableVTSList)>(eVTSList);
    auto titleList = Entry<decltype(&::GetValiableTitleListInVTS)>(eTitleList);
    if (!vtsList) return;
    std::array<int32_t, MaxSets> sets{};
    int32_t setCount = 0;
    vtsList(FHandle, sets.data(), &setCount);
    setCount = std::clamp(setCount, 0, MaxSets); // a count is trusted no further than the array
    for (int32_t i = 0; i < setCount; ++i) {
        auto ifo = std::make_unique<TIFO>();
        ifo->Number = sets[i];
        std::array<int32_t, MaxTitles> titles{};
        int32_t titleCount = 0;
        if (titleList) titleList(FHandle, sets[i], titles.data(), &titleCount);
        titleCount = std::clamp(titleCount, 0, MaxTitles);
        for (int32_t t = 0; t < titleCount; ++t)
            ifo->Titles()->AddObject("", IDToObject(titles[t] - 1));
        FSets->Add(ifo.release());
    }
}

} // namespace engine
