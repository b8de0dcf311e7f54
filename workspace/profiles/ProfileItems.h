#pragma once
// The output formats a user chooses from, their categories, and the three XML files that hold
// them ("profile.dat", "format.dat", "UserFormats.dat").
#include "rtl/Events.h"
#include "rtl/Object.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _xmlNode xmlNode;

namespace engine {
class TMediaTask;
}

namespace workspace {

class TProfileCatalogue;

// An option list of the parameter editor: the entries as the file spells them.
using TOptionList = std::vector<std::string>;
// A codec option list: each entry with its FourCC.
struct TCodecOption {
    std::string Text;
    uint32_t FourCC = 0;
};
using TCodecOptionList = std::vector<TCodecOption>;

enum class TCategoryType : uint8_t { Ordinary = 0, Recent = 1, Custom = 2, All = 3 };

// The picker's measured row of a format, per category type: width, height, name-line height.
using TLayoutCache = std::array<std::array<int32_t, 3>, 4>;

class TProfileItem : public TObject {
public:
    int32_t ID = 0;
    int32_t NewID = 0;
    int32_t CategoryID = 0;
    uint32_t FourCC = 0;
    std::string Icon;
    std::string Name;
    std::string Format; // output extension with its dot
    std::string Description;
    TOptionList ResolutionList, ChannelList, FrameRateList, AudioBitrateList, VideoBitrateList,
        SampleRateList;
    int32_t ResizeStyle = 0;
    int32_t Interpolation = 0;
    int32_t SampleRate = 0;
    int32_t Width = 0, Height = 0;
    uint32_t AudioEncoder = 0;
    uint32_t VideoEncoder = 0;
    int32_t Channels = 0;
    double FrameRate = 0;
    int32_t AudioBitrate = 0;
    int32_t VideoBitrate = 0;
    int32_t Norm = 0;
    int32_t Formate = 0;
    TCodecOptionList AudioEncList, VideoEncList;
    TLayoutCache LayoutCache{};
    bool Skip = false;
    bool UserDefined = false;
    bool AudioOnly = false;
    bool VideoVBR = false, AudioVBR = false;

    // Every field but Skip, UserDefined and AudioOnly.
    void Assign(const TProfileItem& source);
    int32_t GetEffectiveID() const { return NewID != 0 ? NewID : ID; }

    int32_t GetAudioBitrateIndex() const;
    int32_t GetVideoBitrateIndex() const;
    int32_t GetSampleRateIndex() const;
    int32_t GetChannelsIndex() const;
    int32_t GetAudioEncoderIndex() const;
    int32_t GetVideoEncoderIndex() const;
    std::string GetResolutionText() const;
    std::string GetFrameRateText() const;

    void ComputeAudioOnly();
    void ClearLayoutCache() { LayoutCache = {}; }
};

class TProfileItemList : public TObject {
public:
    enum class TUserList : bool { No, Yes };
    // A list with an owner owns and frees its formats.
    explicit TProfileItemList(TProfileCatalogue* owner = nullptr, TUserList user = TUserList::No);
    ~TProfileItemList() override;

    int32_t Add(TProfileItem* item);
    void Insert(int32_t index, TProfileItem* item);
    void Delete(int32_t index);
    void Clear();
    TProfileItem* Extract(TProfileItem* item);
    void Move(int32_t current, int32_t target);

    int32_t GetCount() const { return static_cast<int32_t>(FItems.size()); }
    TProfileItem* GetItem(int32_t index) const;
    int32_t IndexOf(const TProfileItem* item) const;
    int32_t IndexOfID(int32_t effectiveId) const;
    TProfileItem* FindByID(int32_t effectiveId) const;
    int32_t IndexOfBaseID(int32_t id, int32_t start) const;

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

    TProfileCatalogue* Owner() const { return FOwner; }
    bool UserList() const { return FUserList; }
    bool OwnsItems() const { return FOwner != nullptr; }
    int32_t MaxID() const { return FMaxID; }

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    TEvent<void(TObject*)> OnChange;

private:
    void Changed();
    void RaiseMaxID(const TProfileItem* item);

    TProfileCatalogue* FOwner;
    bool FUserList;
    std::vector<TProfileItem*> FItems;
    int32_t FUpdateCount = 0;
    int32_t FMaxID = 0;
};

class TProfileCategory : public TObject {
public:
    explicit TProfileCategory(TProfileCatalogue* pane);

    int32_t ID = 0;
    std::string Title;
    std::string Icon;
    TCategoryType CateType = TCategoryType::Ordinary;
    TProfileItemList Items; // never owns its formats
    bool Loaded = false;
    bool WidthFitted = false;
    int32_t ContentHeight = 0;
    bool Skip = false;

    TProfileCatalogue* Pane() const { return FPane; }
    void LoadItems();
    void Reload();
    void ResetView();
    void ResetViewAndRefresh();

private:
    TProfileCatalogue* FPane;
};

class TProfileCategoryList : public TObject {
public:
    explicit TProfileCategoryList(TProfileCatalogue* owner) : FOwner(owner) {}

    int32_t GetCount() const { return static_cast<int32_t>(FItems.size()); }
    TProfileCategory* GetItem(int32_t index) const;
    int32_t IndexOf(const TProfileCategory* category) const;
    int32_t IndexOfID(int32_t id) const;
    TProfileCategory* FindByID(int32_t id) const;
    int32_t IndexOfType(TCategoryType type) const;
    void Add(std::unique_ptr<TProfileCategory> category);
    void Clear() { FItems.clear(); }
    TProfileCatalogue* Owner() const { return FOwner; }

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    TProfileCatalogue* FOwner;
    std::vector<std::unique_ptr<TProfileCategory>> FItems;
};

TCategoryType ParseCategoryType(const std::string& text);
std::string CategoryTypeToText(TCategoryType type);

// Option lists as the files write them: entries joined with ","; an entry holding a comma or a
// quote is quoted with inner quotes doubled; one empty entry is written as "".
std::string JoinOptionList(const TOptionList& list);
TOptionList SplitOptionList(const std::string& text);

enum class TIgnoreSkipped : bool { No, Yes };

void LoadCategoryFile(TProfileCategoryList& categories, const std::string& fileName, TIgnoreSkipped ignore);
void SaveCategoryFile(const TProfileCategoryList& categories, const std::string& fileName);
void LoadFormatFile(TProfileItemList& formats, const std::string& fileName, TIgnoreSkipped ignore);
void SaveFormatFile(const TProfileItemList& formats, const std::string& fileName);
void UpdateFormatFile(const TProfileItemList& formats, const std::string& templateFile,
                      const std::string& outputFile);

void ApplyFormatTranslations(TProfileItemList& formats, const xmlNode* node);
void ApplyCategoryTranslations(TProfileCategoryList& categories, const xmlNode* node);
// The current language's "Formats" and "Profiles" nodes.
void TranslateFormatList(TProfileItemList& formats);
void TranslateCategoryList(TProfileCategoryList& categories);

// The encode record's words from a format.
void ProfileItemToEncodeParams(const TProfileItem& item, uint32_t* params);
// The format's encode values into the task's record, and its fitting mode into the task's
// edit parameters unless the user chose one.
void ApplyProfileToTask(engine::TMediaTask* task, const TProfileItem* item);

} // namespace workspace
