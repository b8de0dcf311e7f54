#pragma once
// The catalogue the profile picker works with: categories, built-in and user formats, the
// format filter, the current format and the recent list. The picker control owns one and
// draws what it holds; this object has no window.
#include "ProfileItems.h"

#include <set>

namespace workspace {

class TProfileCatalogue : public TObject {
public:
    TProfileCatalogue();
    ~TProfileCatalogue() override;

    TProfileCategoryList* Categories() { return &FCategories; }
    TProfileItemList* Formats() { return &FFormats; }
    TProfileItemList* UserFormats() { return &FUserFormats; }

    // "profile.dat" and "format.dat" of the program folder; "UserFormats.dat" of the folder the
    // settings are kept in (the program folder while it can be written).
    void LoadDefaultProfiles();
    void LoadProfiles(const std::string& categoryFile, const std::string& formatFile,
                      const std::string& userFormatFile);
    // What is wrong with the last catalogue loaded ("" when its categories and formats came):
    // the file missing, or unreadable, damaged or empty.
    const std::string& LoadProblem() const { return FLoadProblem; }
    const std::string& LoadProblemFile() const { return FLoadProblemFile; }
    void ReloadUserFormats();
    void SaveUserFormats();
    TProfileItem* AddUserFormat(const TProfileItem& source, const std::string& name);

    TProfileItem* GetCurrentItem() const;
    int32_t GetCurrentID() const { return FCurrentID; }
    void SetCurrentID(int32_t id) { FCurrentID = id; }

    void AddRecentFormat();
    std::string GetRecentList() const;
    void SetRecentList(const std::string& text);
    TProfileCategory* RecentCategory() const;
    TProfileCategory* CustomCategory() const;

    // Entries separated by "," or ";"; only formats whose "FourCC" attribute is exactly one of
    // them are read. Empty: every format.
    void SetFormatFilter(const std::string& text);
    bool FilterAccepts(const std::string& fourcc) const;
    bool HasFormatFilter() const { return !FFormatFilter.empty(); }

    // Whether the picker shows its category column; without it the all-formats category also
    // lists the user formats.
    bool ShowCategoryColumn = true;
    // The category the picker shows, and its current row; none before the picker chooses.
    TProfileCategory* ShownCategory = nullptr;
    int32_t ShownRow = -1;
    // The picker lays out its format column again.
    TEvent<void(TObject*)> OnLayoutChanged;

    const std::string& CategoryFile() const { return FCategoryFile; }
    const std::string& FormatFile() const { return FFormatFile; }
    const std::string& UserFormatFile() const { return FUserFormatFile; }

    void RequestLayout();

private:
    void FormatsChanged(TObject* sender);
    std::string FLoadProblem, FLoadProblemFile;
    void UserFormatsChanged(TObject* sender);

    TProfileCategoryList FCategories;
    TProfileItemList FFormats;
    TProfileItemList FUserFormats;
    std::set<std::string> FFormatFilter; // sorted, case-sensitive
    std::string FCategoryFile, FFormatFile, FUserFormatFile;
    int32_t FCurrentID = 0;
};

// Most recent formats kept.
inline constexpr int32_t RecentFormatLimit = 10;

} // namespace workspace
