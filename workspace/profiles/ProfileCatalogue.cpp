#include "ProfileCatalogue.h"

#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"
#include "foundation/XmlDoc.h"
#include "rtl/SysUtils.h"

namespace workspace {

TProfileCatalogue::TProfileCatalogue()
    : FCategories(this), FFormats(this), FUserFormats(this, TProfileItemList::TUserList::Yes) {
    FFormats.OnChange = MakeEvent<&TProfileCatalogue::FormatsChanged>(this);
    FUserFormats.OnChange = MakeEvent<&TProfileCatalogue::UserFormatsChanged>(this);
}

TProfileCatalogue::~TProfileCatalogue() {
    // Categories list formats without owning them: they go first.
    ShownCategory = nullptr;
    FCategories.Clear();
    FFormats.OnChange = nullptr;
    FUserFormats.OnChange = nullptr;
}

void TProfileCatalogue::RequestLayout() {
    if (OnLayoutChanged) OnLayoutChanged(this);
}

void TProfileCatalogue::FormatsChanged(TObject*) {
    for (const auto& c : FCategories)
        c->Reload();
    RequestLayout();
}

void TProfileCatalogue::UserFormatsChanged(TObject*) {
    for (const auto& c : FCategories)
        if (c->CateType == TCategoryType::Custom ||
            (c->CateType == TCategoryType::All && !ShowCategoryColumn))
            c->Reload();
}

void TProfileCatalogue::LoadDefaultProfiles() {
    // The user's own formats are kept where the program keeps what it writes: beside an
    // installed, read-only program that is the user's settings folder.
    LoadProfiles(GetAppFileNameW("profile.dat"), GetAppFileNameW("format.dat"),
                 GetAppDataFolder(TAppDataKind::Config) + "UserFormats.dat");
}

void TProfileCatalogue::LoadProfiles(const std::string& categoryFile, const std::string& formatFile,
                                     const std::string& userFormatFile) {
    FCategoryFile = categoryFile;
    FFormatFile = formatFile;
    FUserFormatFile = userFormatFile;
    ShownCategory = nullptr;
    LoadCategoryFile(FCategories, categoryFile, TIgnoreSkipped::Yes);
    LoadFormatFile(FFormats, formatFile, TIgnoreSkipped::Yes);
    LoadFormatFile(FUserFormats, userFormatFile, TIgnoreSkipped::Yes);
    FLoadProblem.clear();
    FLoadProblemFile.clear();
    auto check = [this](const std::string& file, bool empty) {
        if (!empty || !FLoadProblem.empty()) return;
        FLoadProblemFile = file;
        FLoadProblem = "\"" + file + "\" " +
                       (WideFileExists(file) ? "cannot be read, is damaged or lists nothing" : "is missing");
    };
    check(categoryFile, FCategories.GetCount() == 0);
    check(formatFile, FFormats.GetCount() == 0);
    for (const auto& c : FCategories)
        c->Reload();
    RequestLayout();
}

void TProfileCatalogue::ReloadUserFormats() {
    // The reload frees the user formats the recent list points at: note them by id first.
    TProfileCategory* recent = RecentCategory();
    std::vector<std::pair<int32_t, int32_t>> recentUser; // row, effective id
    if (recent)
        for (int32_t i = 0; i < recent->Items.GetCount(); ++i)
            if (TProfileItem* f = recent->Items.GetItem(i); FUserFormats.IndexOf(f) >= 0)
                recentUser.push_back({i, f->GetEffectiveID()});
    LoadFormatFile(FUserFormats, FUserFormatFile, TIgnoreSkipped::Yes);
    TProfileCategory* custom = CustomCategory();
    if (custom) custom->Reload();
    if (recent) {
        TProfileItemList& items = recent->Items;
        for (auto it = recentUser.rbegin(); it != recentUser.rend(); ++it) {
            items.Delete(it->first);
            if (TProfileItem* f = FUserFormats.FindByID(it->second)) items.Insert(it->first, f);
        }
        recent->ResetView();
    }
    if (custom && ShownCategory == custom) RequestLayout();
}

void TProfileCatalogue::SaveUserFormats() {
    UpdateFormatFile(FUserFormats, FFormatFile, FUserFormatFile);
}

TProfileItem* TProfileCatalogue::AddUserFormat(const TProfileItem& source, const std::string& name) {
    auto* f = new TProfileItem();
    f->Assign(source);
    f->Name = name;
    f->UserDefined = true;
    f->NewID = FUserFormats.MaxID() < FFormats.MaxID() ? FFormats.MaxID() + 1000 : FUserFormats.MaxID() + 1;
    if (TProfileCategory* custom = CustomCategory()) f->CategoryID = custom->ID;
    FUserFormats.Add(f);
    return f;
}

TProfileItem* TProfileCatalogue::GetCurrentItem() const {
    if (FCurrentID == 0) return nullptr;
    if (TProfileItem* f = FUserFormats.FindByID(FCurrentID)) return f;
    return FFormats.FindByID(FCurrentID);
}

TProfileCategory* TProfileCatalogue::RecentCategory() const {
    return FCategories.GetItem(FCategories.IndexOfType(TCategoryType::Recent));
}

TProfileCategory* TProfileCatalogue::CustomCategory() const {
    return FCategories.GetItem(FCategories.IndexOfType(TCategoryType::Custom));
}

void TProfileCatalogue::AddRecentFormat() {
    TProfileItem* current = GetCurrentItem();
    TProfileCategory* recent = RecentCategory();
    if (!current || !recent) return;
    TProfileItemList& items = recent->Items;
    int32_t at = items.IndexOf(current);
    if (at < 0) {
        items.Insert(0, current);
        while (items.GetCount() > RecentFormatLimit)
            items.Delete(items.GetCount() - 1);
        recent->WidthFitted = false;
    } else {
        items.Move(at, 0);
    }
    if (ShownCategory == recent) ShownRow = 0;
}

std::string TProfileCatalogue::GetRecentList() const {
    std::string text;
    if (TProfileCategory* recent = RecentCategory())
        for (const TProfileItem* f : recent->Items)
            text += IntToStr(f->GetEffectiveID()) + ",";
    return text;
}

void TProfileCatalogue::SetRecentList(const std::string& text) {
    TProfileCategory* recent = RecentCategory();
    if (!recent) return;
    recent->Items.Clear();
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string entry =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int32_t id = StrToIntDef(Trim(entry), 0);
        if (id != 0) {
            TProfileItem* f = FUserFormats.FindByID(id);
            if (!f) f = FFormats.FindByID(id);
            if (f) recent->Items.Add(f);
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

void TProfileCatalogue::SetFormatFilter(const std::string& text) {
    FFormatFilter.clear();
    size_t i = 0;
    while (i <= text.size()) {
        size_t end = text.find_first_of(",;", i);
        std::string entry = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
        size_t first = entry.find_first_not_of(' ');
        if (first != std::string::npos) FFormatFilter.insert(entry.substr(first));
        if (end == std::string::npos) break;
        i = end + 1;
    }
}

bool TProfileCatalogue::FilterAccepts(const std::string& fourcc) const {
    return FFormatFilter.empty() || FFormatFilter.count(fourcc) != 0;
}

} // namespace workspace
