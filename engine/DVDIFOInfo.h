#pragma once
// The structure of a DVD (folder, IFO file, image or "image:n" entry) as the DVD reader library
// reports it: titles, chapters, times, audio tracks and subtitles. Titles and chapters are
// numbered as the reader numbers them (from 0).
#include "engine/MediaLibs.h"
#include "rtl/Object.h"

#include <cstdint>
#include <string>

class TStrings;

namespace engine {

// The reader's table of entry points (loaded on first use, freed at program end).
TMediaLibraryTable& DVDReaderTable();
bool LoadDVDReader(); // raises the load error
void UnloadDVDReader();

class TDVDIFOInfo : public TObject {
public:
    // Loads the reader (a load failure raises) and opens Path; Handle stays 0 when it cannot.
    explicit TDVDIFOInfo(const std::string& Path);
    ~TDVDIFOInfo() override;

    uint32_t Handle() const { return FHandle; }

    bool HasCSSProtect() const;
    int32_t GetTitleCount() const;
    int32_t GetChapterCount(int32_t Title) const;
    double GetTitleBeginTime(int32_t Title) const;
    double GetTitleLength(int32_t Title) const;
    double GetChapterBeginTime(int32_t Title, int32_t Chapter) const;
    double GetChapterLength(int32_t Title, int32_t Chapter) const;
    bool IsTitleAvailable(int32_t Title) const;
    // The media-information record (one program per title); owned by the reader's handle.
    const void* GetFileInfo() const;

    int32_t GetAudioTrackCount(int32_t Title) const;
    std::string GetAudioTrackDesc(int32_t Title, int32_t Index) const;
    int32_t GetAudioTrackID(int32_t Title, int32_t Index) const;
    int32_t GetSubtitleCount(int32_t Title) const;
    std::string GetSubtitleDesc(int32_t Title, int32_t Index) const;
    int32_t GetSubtitleTrackID(int32_t Title, int32_t Index) const;

    // Clear List, then add (description, ID as the item's object) per track; the count added.
    int32_t GetAudioTrackList(int32_t Title, TStrings* List) const;
    int32_t GetSubtitleList(int32_t Title, TStrings* List) const;

    // Word 1 of program Title of a media-information record; 0 when there is no such program.
    static uint32_t GetTitleProgramID(const void* Info, int32_t Title);
    // The number of title sets of an image; 0 when it holds no DVD. Loads the reader.
    static int32_t GetISOIFOCount(const std::string& ImagePath);

private:
    uint32_t FHandle = 0;
};

// A track ID carried as a list item's object, and back.
inline TObject* IDToObject(int32_t ID) {
    return reinterpret_cast<TObject*>(static_cast<intptr_t>(ID));
}
inline int32_t ObjectToID(const TObject* O) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(O));
}

} // namespace engine
