#include "engine/DVDIFOInfo.h"
#include "media/decmgr/DecMgr.h"
#include "media/dvdread/DVDReader.h"

#include "media/core/HandleRegistry.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"

#include <mutex>

namespace engine {

namespace {

enum TEntry : size_t {
    eOrdinal101,
    eHaveCSSProtect,
    eOpen,
    eClose,
    eTitleCount,
    eChapterCount,
    eTitleBeginTime,
    eTitleLength,
    eChapterBeginTime,
    eChapterLength,
    eAudioTrackCount,
    eAudioTrackDesc,
    eSubTitleCount,
    eSubTitleDesc,
    eAudioTrackLang,
    eAudioFormatDesc,
    eAudioTrackID,
    eAudioChannel,
    eSubLangCode,
    eSubTitleTrackID,
    eTitleAvailable,
    eFileInfo,
    eISOIFOCount,
    eISOVolumeName
};

// Each entry takes its type from the library's declaration.
template <typename Fn> Fn Entry(TEntry e) {
    return DVDReaderTable().Entry<Fn>(e);
}

std::string Text(const char16_t* s) {
    if (!s) return {};
    size_t n = 0;
    while (n < 4096 && s[n])
        ++n; // a text from a library is bounded like any outside input
    return Utf16ToUtf8(std::u16string_view(s, n));
}

// A track ID is carried as the object of a list item.
int32_t FillList(TStrings* List, int32_t Count, const TDVDIFOInfo& Info, int32_t Title,
                 std::string (TDVDIFOInfo::*Desc)(int32_t, int32_t) const,
                 int32_t (TDVDIFOInfo::*ID)(int32_t, int32_t) const) {
    if (!List) return 0;
    List->Clear();
    for (int32_t i = 0; i < Count; ++i)
        List->AddObject((Info.*Desc)(Title, i), IDToObject((Info.*ID)(Title, i)));
    return Count;
}

} // namespace

TMediaLibraryTable& DVDReaderTable() {
    static TMediaLibraryTable table("DVDReader.so", {"#101",
                                                     "IFOGetHaveCSSProtect",
                                                     "IFOOpen",
                                                     "IFOClose",
                                                     "IFOGetTitleCount",
                                                     "IFOGetChapterCount",
                                                     "IFOGetTitleBeginTime",
                                                     "IFOGetTitleLength",
                                                     "IFOGetChapterBeginTime",
                                                     "IFOGetChapterLength",
                                                     "IFOGetTitleAudioTrackCount",
                                                     "IFOGetAudioTrackDesc",
                                                     "IFOGetTitleSubTitleCount",
                                                     "IFOGetSubTitleDesc",
                                                     "IFOGetAudioTrackLang",
                                                     "IFOGetAudioFormatDesc",
                                                     "IFOGetAudioTrackID",
                                                     "IFOGetAudioChannel",
                                                     "IFOGetSubLangCode",
                                                     "IFOGetSubTitleTrackID",
                                                     "IFOTitleAvailable",
                                                     "IFOGetFileInfo",
                                                     "ISOGetIFOCount",
                                                     "ISOGetISOVolumeName"});
    return table;
}

bool LoadDVDReader() {
    bool loaded = LoadMediaLibrary(DVDReaderTable());
    if (loaded) RegisterMediaLibraryUnload(&UnloadDVDReader);
    return loaded;
}

void UnloadDVDReader() {
    UnloadMediaLibrary(DVDReaderTable());
}

TDVDIFOInfo::TDVDIFOInfo(const std::string& Path) {
    LoadDVDReader();
    if (auto open = Entry<decltype(&::IFOOpen)>(eOpen)) FHandle = open(Utf8ToUtf16(Path).c_str());
}

TDVDIFOInfo::~TDVDIFOInfo() {
    if (FHandle)
        if (auto close = Entry<decltype(&::IFOClose)>(eClose)) close(FHandle);
}

bool TDVDIFOInfo::HasCSSProtect() const {
    auto f = Entry<decltype(&::IFOGetHaveCSSProtect)>(eHaveCSSProtect);
    return f && f(FHandle) != 0;
}

int32_t TDVDIFOInfo::GetTitleCount() const {
    auto f = Entry<decltype(&::IFOGetTitleCount)>(eTitleCount);
    return f ? f(FHandle) : 0;
}

int32_t TDVDIFOInfo::GetChapterCount(int32_t Title) const {
    auto f = Entry<decltype(&::IFOGetChapterCount)>(eChapterCount);
    return f ? f(FHandle, Title) : 0;
}

double TDVDIFOInfo::GetTitleBeginTime(int32_t Title) const {
    auto f = Entry<decltype(&::IFOGetTitleBeginTime)>(eTitleBeginTime);
    return f ? f(FHandle, Title) : 0.0;
}

double TDVDIFOInfo::GetTitleLength(int32_t Title) const {
    auto f = Entry<decltype(&::IFOGetTitleLength)>(eTitleLength);
    return f ? f(FHandle, Title) : 0.0;
}

double TDVDIFOInfo::GetChapterBeginTime(int32_t Title, int32_t Chapter) const {
    auto f = Entry<decltype(&::IFOGetChapterBeginTime)>(eChapterBeginTime);
    return f ? f(FHandle, Title, Chapter) : 0.0;
}

double TDVDIFOInfo::GetChapterLength(int32_t Title, int32_t Chapter) const {
    auto f = Entry<decltype(&::IFOGetChapterLength)>(eChapterLength);
    return f ? f(FHandle, Title, Chapter) : 0.0;
}

bool TDVDIFOInfo::IsTitleAvailable(int32_t Title) const {
    auto f = Entry<decltype(&::IFOTitleAvailable)>(eTitleAvailable);
    return f && f(FHandle, Title) != 0;
}

const void* TDVDIFOInfo::GetFileInfo() const {
    auto f = Entry<decltype(&::IFOGetFileInfo)>(eFileInfo);
    return f ? f(FHandle) : nullptr;
}

int32_t TDVDIFOInfo::GetAudioTrackCount(int32_t Title) const {
    auto f = Entry<decltype(&::IFOGetTitleAudioTrackCount)>(eAudioTrackCount);
    return f ? f(FHandle, Title) : 0;
}

std::string TDVDIFOInfo::GetAudioTrackDesc(int32_t Title, int32_t Index) const {
    auto f = Entry<decltype(&::IFOGetAudioTrackDesc)>(eAudioTrackDesc);
    return f ? Text(f(FHandle, Title, Index)) : std::string();
}

int32_t TDVDIFOInfo::GetAudioTrackID(int32_t Title, int32_t Index) const {
    auto f = Entry<decltype(&::IFOGetAudioTrackID)>(eAudioTrackID);
    return f ? f(FHandle, Title, Index) : 0;
}

int32_t TDVDIFOInfo::GetSubtitleCount(int32_t Title) const {
    auto f = Entry<decltype(&::IFOGetTitleSubTitleCount)>(eSubTitleCount);
    return f ? f(FHandle, Title) : 0;
}

std::string TDVDIFOInfo::GetSubtitleDesc(int32_t Title, int32_t Index) const {
    auto f = Entry<decltype(&::IFOGetSubTitleDesc)>(eSubTitleDesc);
    return f ? Text(f(FHandle, Title, Index)) : std::string();
}

int32_t TDVDIFOInfo::GetSubtitleTrackID(int32_t Title, int32_t Index) const {
    auto f = Entry<decltype(&::IFOGetSubTitleTrackID)>(eSubTitleTrackID);
    return f ? f(FHandle, Title, Index) : 0;
}

int32_t TDVDIFOInfo::GetAudioTrackList(int32_t Title, TStrings* List) const {
    return FillList(List, GetAudioTrackCount(Title), *this, Title, &TDVDIFOInfo::GetAudioTrackDesc,
                    &TDVDIFOInfo::GetAudioTrackID);
}

int32_t TDVDIFOInfo::GetSubtitleList(int32_t Title, TStrings* List) const {
    return FillList(List, GetSubtitleCount(Title), *this, Title, &TDVDIFOInfo::GetSubtitleDesc,
                    &TDVDIFOInfo::GetSubtitleTrackID);
}

uint32_t TDVDIFOInfo::GetTitleProgramID(const void* Info, int32_t Title) {
    // The programs of the media-information record, one per title. A negative title is
    // refused as well.
    using namespace media;
    if (!Info || Title < 0) return 0;
    const auto* words = static_cast<const uint32_t*>(Info);
    uint32_t count = words[miProgramCount];
    if (static_cast<uint32_t>(Title) >= count) return 0;
    size_t size = 0;
    const auto* programs = static_cast<const uint32_t*>(media::BlockData(words[miPrograms], &size));
    constexpr size_t ProgramBytes = ProgramRecordWords * 4;
    if (!programs || (static_cast<size_t>(Title) + 1) * ProgramBytes > size) return 0;
    return programs[static_cast<size_t>(Title) * ProgramRecordWords + prID];
}

int32_t TDVDIFOInfo::GetISOIFOCount(const std::string& ImagePath) {
    LoadDVDReader();
    auto f = Entry<decltype(&::ISOGetIFOCount)>(eISOIFOCount);
    return f ? f(Utf8ToUtf16(ImagePath).c_str()) : 0;
}

} // namespace engine
