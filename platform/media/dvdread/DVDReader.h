#pragma once
// Entry points of DVDReader.so. Paths and texts are terminated UTF-16; titles count from 0 in
// the order of the opened path, chapters and tracks from 0 inside their title. A returned
// text stays valid until the next text call on the same thread.
#include <cstdint>

extern "C" {
uint32_t IFOOpen(const char16_t* path);
void IFOClose(uint32_t h);
int32_t IFOGetHaveCSSProtect(uint32_t h);
int32_t IFOGetTitleCount(uint32_t h);
int32_t IFOGetChapterCount(uint32_t h, int32_t title);
double IFOGetTitleBeginTime(uint32_t h, int32_t title);
double IFOGetTitleLength(uint32_t h, int32_t title);
double IFOGetChapterBeginTime(uint32_t h, int32_t title, int32_t chapter);
double IFOGetChapterLength(uint32_t h, int32_t title, int32_t chapter);
int32_t IFOGetTitleAudioTrackCount(uint32_t h, int32_t title);
const char16_t* IFOGetAudioTrackDesc(uint32_t h, int32_t title, int32_t index);
const char16_t* IFOGetAudioTrackLang(uint32_t h, int32_t title, int32_t index);
const char16_t* IFOGetAudioFormatDesc(uint32_t h, int32_t title, int32_t index);
int32_t IFOGetAudioTrackID(uint32_t h, int32_t title, int32_t index);
int32_t IFOGetAudioChannel(uint32_t h, int32_t title, int32_t index);
int32_t IFOGetTitleSubTitleCount(uint32_t h, int32_t title);
const char16_t* IFOGetSubTitleDesc(uint32_t h, int32_t title, int32_t index);
const char16_t* IFOGetSubLangCode(uint32_t h, int32_t title, int32_t index);
int32_t IFOGetSubTitleTrackID(uint32_t h, int32_t title, int32_t index);
int32_t IFOTitleAvailable(uint32_t h, int32_t title);
// The media-information record (one program per title); owned by the handle.
const void* IFOGetFileInfo(uint32_t h);
// Title sets of an image, 0 when it holds no DVD.
int32_t ISOGetIFOCount(const char16_t* image);
const char16_t* ISOGetISOVolumeName(const char16_t* image);
}
