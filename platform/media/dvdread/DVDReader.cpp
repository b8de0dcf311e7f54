// The DVD reader library: the structure of a DVD folder, IFO file or image behind a handle.
// Titles are counted from 0 in the order the opened path lists them; chapters from 0 inside
// their title. Every call on handle 0 or on an index out of range answers 0 or an empty text.
#include "DVDReader.h"
#include "DvdInfoRecord.h"
#include "DvdStructure.h"
#include "media/core/HandleRegistry.h"
#include "rtl/SysUtils.h"

#include <cstdint>
#include <mutex>
#include <string>

#define DVDR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace media;
using namespace media::dvd;

class TDvdHandle : public THandleObject {
public:
    TDvdStructure Dvd;
    std::once_flag RecordOnce;
    std::unique_ptr<ff::TMediaInfoRecord> Record;
};

std::shared_ptr<TDvdHandle> Get(uint32_t h) {
    return LookupAs<TDvdHandle>(h);
}

const TTitle* TitleOf(const std::shared_ptr<TDvdHandle>& d, int32_t title) {
    if (!d || title < 0 || static_cast<size_t>(title) >= d->Dvd.Titles.size()) return nullptr;
    return &d->Dvd.Titles[title];
}
const TTitle* TitleOf(uint32_t h, int32_t title) {
    return TitleOf(Get(h), title);
}

const TChapter* ChapterOf(uint32_t h, int32_t title, int32_t chapter) {
    const TTitle* t = TitleOf(h, title);
    if (!t || chapter < 0 || static_cast<size_t>(chapter) >= t->Chapters.size()) return nullptr;
    return &t->Chapters[chapter];
}

const TAudioTrack* AudioOf(uint32_t h, int32_t title, int32_t index) {
    const TTitle* t = TitleOf(h, title);
    if (!t || index < 0 || static_cast<size_t>(index) >= t->Audio.size()) return nullptr;
    return &t->Audio[index];
}

const TSubtitleTrack* SubtitleOf(uint32_t h, int32_t title, int32_t index) {
    const TTitle* t = TitleOf(h, title);
    if (!t || index < 0 || static_cast<size_t>(index) >= t->Subtitles.size()) return nullptr;
    return &t->Subtitles[index];
}

// A path is taken whole or not at all: a cut one could name another file.
std::string FromUtf16(const char16_t* s) {
    constexpr size_t MaxUnits = 4096;
    if (!s) return {};
    size_t n = 0;
    while (n <= MaxUnits && s[n]) ++n;
    return n > MaxUnits ? std::string() : Utf16ToUtf8(std::u16string_view(s, n));
}

// Texts handed out stay valid until the next text call on the same thread.
const char16_t* Text(const std::string& s) {
    thread_local std::u16string buffer;
    buffer = Utf8ToUtf16(s);
    return buffer.c_str();
}

} // namespace

DVDR_EXPORT uint32_t IFOOpen(const char16_t* path) {
    auto d = std::make_shared<TDvdHandle>();
    if (!ReadDvdStructure(FromUtf16(path), d->Dvd)) return 0;
    return RegisterHandle(d);
}

DVDR_EXPORT void IFOClose(uint32_t h) {
    if (Get(h)) ReleaseHandle(h);
}

DVDR_EXPORT int32_t IFOGetHaveCSSProtect(uint32_t h) {
    auto d = Get(h);
    return d && d->Dvd.Scrambled ? 1 : 0;
}

DVDR_EXPORT int32_t IFOGetTitleCount(uint32_t h) {
    auto d = Get(h);
    return d ? static_cast<int32_t>(d->Dvd.Titles.size()) : 0;
}

DVDR_EXPORT int32_t IFOGetChapterCount(uint32_t h, int32_t title) {
    const TTitle* t = TitleOf(h, title);
    return t ? static_cast<int32_t>(t->Chapters.size()) : 0;
}

// A title is decoded from its own start, so it begins at 0 and its chapters inside it.
DVDR_EXPORT double IFOGetTitleBeginTime(uint32_t, int32_t) {
    return 0.0;
}

DVDR_EXPORT double IFOGetTitleLength(uint32_t h, int32_t title) {
    const TTitle* t = TitleOf(h, title);
    return t ? t->Length : 0.0;
}

DVDR_EXPORT double IFOGetChapterBeginTime(uint32_t h, int32_t title, int32_t chapter) {
    const TChapter* c = ChapterOf(h, title, chapter);
    return c ? c->Begin : 0.0;
}

DVDR_EXPORT double IFOGetChapterLength(uint32_t h, int32_t title, int32_t chapter) {
    const TChapter* c = ChapterOf(h, title, chapter);
    return c ? c->Length : 0.0;
}

DVDR_EXPORT int32_t IFOGetTitleAudioTrackCount(uint32_t h, int32_t title) {
    const TTitle* t = TitleOf(h, title);
    return t ? static_cast<int32_t>(t->Audio.size()) : 0;
}

DVDR_EXPORT const char16_t* IFOGetAudioTrackDesc(uint32_t h, int32_t title, int32_t index) {
    const TAudioTrack* a = AudioOf(h, title, index);
    return Text(a ? AudioTrackText(*a) : std::string());
}

DVDR_EXPORT const char16_t* IFOGetAudioTrackLang(uint32_t h, int32_t title, int32_t index) {
    const TAudioTrack* a = AudioOf(h, title, index);
    return Text(a ? a->Lang : std::string());
}

DVDR_EXPORT const char16_t* IFOGetAudioFormatDesc(uint32_t h, int32_t title, int32_t index) {
    const TAudioTrack* a = AudioOf(h, title, index);
    return Text(a ? AudioFormatText(a->Format) : std::string());
}

DVDR_EXPORT int32_t IFOGetAudioTrackID(uint32_t h, int32_t title, int32_t index) {
    const TAudioTrack* a = AudioOf(h, title, index);
    return a ? static_cast<int32_t>(a->ID) : 0;
}

DVDR_EXPORT int32_t IFOGetAudioChannel(uint32_t h, int32_t title, int32_t index) {
    const TAudioTrack* a = AudioOf(h, title, index);
    return a ? a->Channels : 0;
}

DVDR_EXPORT int32_t IFOGetTitleSubTitleCount(uint32_t h, int32_t title) {
    const TTitle* t = TitleOf(h, title);
    return t ? static_cast<int32_t>(t->Subtitles.size()) : 0;
}

DVDR_EXPORT const char16_t* IFOGetSubTitleDesc(uint32_t h, int32_t title, int32_t index) {
    const TSubtitleTrack* s = SubtitleOf(h, title, index);
    return Text(s ? SubtitleText(*s, index) : std::string());
}

DVDR_EXPORT const char16_t* IFOGetSubLangCode(uint32_t h, int32_t title, int32_t index) {
    const TSubtitleTrack* s = SubtitleOf(h, title, index);
    return Text(s ? s->Lang : std::string());
}

DVDR_EXPORT int32_t IFOGetSubTitleTrackID(uint32_t h, int32_t title, int32_t index) {
    const TSubtitleTrack* s = SubtitleOf(h, title, index);
    return s ? static_cast<int32_t>(s->ID) : 0;
}

DVDR_EXPORT int32_t IFOTitleAvailable(uint32_t h, int32_t title) {
    const TTitle* t = TitleOf(h, title);
    return t && t->Available ? 1 : 0;
}

// The record belongs to the handle and lives until IFOClose.
DVDR_EXPORT const void* IFOGetFileInfo(uint32_t h) {
    auto d = Get(h);
    if (!d) return nullptr;
    std::call_once(d->RecordOnce, [&] { d->Record = BuildInfoRecord(d->Dvd); });
    return d->Record ? d->Record->Words.data() : nullptr;
}

DVDR_EXPORT int32_t ISOGetIFOCount(const char16_t* image) {
    TDvdPath where;
    if (!ResolveDvdPath(FromUtf16(image), where) || !where.IsImage || where.TitleSet) return 0;
    return CountTitleSets(where.Root);
}

DVDR_EXPORT const char16_t* ISOGetISOVolumeName(const char16_t* image) {
    TDvdPath where;
    if (!ResolveDvdPath(FromUtf16(image), where) || !where.IsImage) return Text({});
    return Text(VolumeName(where.Root));
}
