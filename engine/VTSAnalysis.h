#pragma once
// Which title sets of a DVD folder, and which of their titles, can be played, as the title-set
// library judges it. Runs on the main window's analysis thread; touches only itself.
#include "engine/MediaLibs.h"
#include "rtl/Lists.h"
#include "rtl/Object.h"

#include <cstdint>
#include <memory>
#include <string>

class TStringList;

namespace engine {

TMediaLibraryTable& VTSListTable();
// Loads the title-set library silently: false when it is missing.
bool LoadVTSList();
void UnloadVTSList();

// One usable title set: its number and its usable titles (empty items whose objects are the
// title numbers minus one).
class TIFO : public TObject {
public:
    TIFO();
    ~TIFO() override;
    int32_t Number = 0;
    TStringList* Titles() const { return FTitles.get(); }

private:
    std::unique_ptr<TStringList> FTitles;
};

class TVTSAnalysis : public TObject {
public:
    TVTSAnalysis();
    ~TVTSAnalysis() override;

    // Analyses Folder. Without the library, or when it makes no analysis, Valid stays False
    // and Sets empty. A previous analysis is released first.
    void SetFolder(const std::string& Folder);

    uint32_t Handle() const { return FHandle; }
    const std::string& Folder() const { return FFolder; }
    bool Valid() const { return FValid; }
    // The usable sets (TIFO, owned), in the library's order.
    TObjectList* Sets() const { return FSets.get(); }
    TIFO* Set(int32_t Index) const { return static_cast<TIFO*>(FSets->Items(Index)); }

private:
    void Release();
    void ReadSets();

    uint32_t FHandle = 0;
    std::string FFolder;
    bool FValid = false;
    std::unique_ptr<TObjectList> FSets;
};

} // namespace engine
