#pragma once
// What a DVD holds, read once through libdvdread and kept as plain values, so that every
// later query is a lookup that cannot touch a damaged IFO again.
//
// A path names a DVD in one of these ways:
//   - a folder (the disc root or its VIDEO_TS folder) or VIDEO_TS.IFO: every title of the disc;
//   - VTS_nn_0.IFO: the titles of title set nn, numbered inside the set;
//   - an ISO image: every title of the disc; "image.iso:n": the titles of title set n.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace media::dvd {

// Bounds of the structures (the disc format's own limits).
constexpr int MaxTitleSets = 99;
constexpr int MaxTitles = 99;
constexpr int MaxChapters = 999;
constexpr int MaxAudioStreams = 8;
constexpr int MaxSubtitleStreams = 32;

enum class TAudioFormat { AC3, MPEG1, MPEG2, LPCM, DTS, SDDS, Unknown };

struct TAudioTrack {
    uint32_t ID = 0; // the stream's MPEG id: 0x80+n AC-3, 0x88+n DTS, 0xA0+n LPCM, 0x1C0+n MPEG
    int Stream = 0;  // physical stream number
    TAudioFormat Format = TAudioFormat::Unknown;
    std::string Lang; // two-letter code, empty when the disc names none
    int Channels = 0;
    int SampleRate = 0;
    int Bits = 0;
};

struct TSubtitleTrack {
    uint32_t ID = 0; // 0x20 + physical stream number
    int Stream = 0;
    std::string Lang;
};

struct TChapter {
    double Begin = 0;  // seconds from the title's start
    double Length = 0; // seconds
};

// A cell of the title's program chain, in play order: sectors inside the set's title VOBs.
struct TCellRange {
    uint32_t FirstSector = 0;
    uint32_t LastSector = 0;
    double Length = 0;
};

struct TVideoAttr {
    int Width = 0, Height = 0;
    double FrameRate = 0;
    int AspectX = 4, AspectY = 3;
    int MpegVersion = 2;
};

struct TTitle {
    int TitleSet = 0; // 1-based
    int SetTitle = 0; // title number inside the set, 1-based
    double Length = 0;
    bool Available = false;
    std::vector<TChapter> Chapters;
    std::vector<TCellRange> Cells;
    std::vector<TAudioTrack> Audio;
    std::vector<TSubtitleTrack> Subtitles;
    TVideoAttr Video;
    // The colours the title's sub-pictures pick from: 0x00YYCrCb, from its first chain.
    std::array<uint32_t, 16> Palette{};
};

struct TDvdStructure {
    std::string Root; // what libdvdread opened (folder or image)
    int Scope = 0;    // 0 the whole disc, else the one title set
    bool Scrambled = false;
    std::vector<TTitle> Titles;
};

// Where a path points; false when it names no DVD form.
struct TDvdPath {
    std::string Root;
    int TitleSet = 0;
    bool IsImage = false;
};
bool ResolveDvdPath(const std::string& path, TDvdPath& out);

// Reads the structure; false (with out left empty) when nothing usable was found.
// libdvdread is not safe against damaged IFO files (some fail with a double free), so the
// reading runs in the helper program DvdProbe beside this library; a crash there is a
// failure here. The Direct forms do the reading in the calling process (the helper uses them).
bool ReadDvdStructure(const std::string& path, TDvdStructure& out);
bool ReadDvdStructureDirect(const std::string& path, TDvdStructure& out);

// Title sets of an image (or folder): the disc's count, 0 when it holds no DVD.
int CountTitleSets(const std::string& root);
int CountTitleSetsDirect(const std::string& root);
// The UDF volume name of an image, else its ISO 9660 name; empty when none.
std::string VolumeName(const std::string& root);
std::string VolumeNameDirect(const std::string& root);

// The helper's wire form of a structure.
std::string SerializeStructure(const TDvdStructure& dvd);
bool ParseStructure(const std::string& text, TDvdStructure& out);
// The helper is looked for beside the library that holds this code; code linked into a
// program elsewhere (tests) names the folder.
void SetDvdProbeFolder(const std::string& folder);
// Runs DvdProbe with a command and an argument; its output, or false when it failed.
bool RunProbe(const char* command, const std::string& arg, std::string& output);

// Texts shown for tracks.
std::string LanguageName(const std::string& code);
std::string AudioFormatText(TAudioFormat f);
std::string AudioTrackText(const TAudioTrack& t);
std::string SubtitleText(const TSubtitleTrack& t, int index);

} // namespace media::dvd
