#pragma once
// The arithmetic of the DVD creation window, apart from the window: the size estimate and the
// disc capacities, the menu's playing time, the free-space rule before a start, the title
// names, the DVD encode record, and the progress figures of the build, the erase and the burn.
#include <cstdint>
#include <string>
#include <vector>

class TOwnFolderNote;

// Item objects of the window's three lists.
enum TDVDOutputTarget : int { otNone = 0, otDisc = 1, otISOImage = 2, otDVDFolder = 3 };
enum TDVDDiscType : int { dtDVD5 = 1, dtDVD9 = 2 };
enum TDVDQuality : int { vqHigh = 1, vqMedium = 2, vqLow = 3 };
enum class TTVSystem { NTSC, PAL };
enum class TDVDAspect { Aspect4x3, Aspect16x9 };

// Video bit rate in kbit/s of a quality; 0 for any other value.
int DVDQualityRate(int Quality);
// The video rate in kbit/s a quality's titles are made at: its own rate up to what a DVD's
// multiplex leaves beside the title's sound and the decoder buffer.
int DVDQualityRateUsed(int Quality);
// Megabytes of the menus (5000 kbit/s) and the titles (the quality's rate).
double DVDEstimateSizeMB(double MenuSeconds, double TitleSeconds, int Quality);
// Room of a disc in the burner list: 4813 MB for DVD-5, 8704 MB for DVD-9 (0 otherwise).
int DVDDiscCapacityMB(int DiscType);
// Only the disc target warns: a gauge position past the chosen disc's room.
bool DVDIsOverCapacity(int Target, int DiscType, int GaugePosition);
// Bytes of the capacity tick by the type list's index; -1 for another index.
int64_t DVDCapacityBytes(int TypeIndex);
// One menu page's playing time: the music's length capped at 60 seconds, 0 without music.
double DVDMenuPageDuration(double MusicSeconds);
// Page kinds: 1 the main page, 2 a title page.
double DVDMenuSeconds(const std::vector<int>& PageKinds, double MenuDuration, bool HasMenu);

// The free-space rule before a start: 0 room enough, 1 too little in the work folder, 2 too
// little at the output, 3 the disc target with room (no complaint). FreeWork and FreeOutput
// are megabytes (-1 when the path has no drive).
int DVDCheckSpace(int Target, double NeedMB, int64_t FreeWork, int64_t FreeOutput, bool SameDrive);

// Makes the folder a DVD build writes into, inside Parent (which exists), named by When to the
// second. It is made here and only here, so two builds never share one: a name that exists
// already gets a count ("20260102030405-2"). Empty when none could be made. Note, when given,
// notes the folder in the temporary-file register before it is made: a run killed before the
// build filled it leaves nothing at the next start.
std::string MakeDVDBuildFolder(const std::string& Parent, double When, TOwnFolderNote* Note = nullptr);

// "Slide" + Number + ".mpg".
std::string DVDTitleName(int Number);
// Whether a file name ends in ".iso", whatever the case of its letters.
bool HasISOSuffix(const std::string& FileName);

// The DVD-compliant words every title receives (the others keep the task's own values).
struct TDVDEncodeRecord {
    uint32_t Words[28] = {};
    static bool Sets(int Word);
};
TDVDEncodeRecord MakeDVDEncodeRecord(TTVSystem System, TDVDAspect Aspect, int Quality);
void ApplyDVDEncodeRecord(const TDVDEncodeRecord& Record, uint32_t* TaskWords);

// The build's progress: stage 0 opens step Position of Total, other stages report Position of
// Total inside the step. Percent of the whole build.
// The build row's percentage, 0 to 100, from the DVD library's progress reports: its stages 1
// to 4 as equal steps (5 is the end), or the steps a stage 0 outlines.
class TDVDBuildProgress {
public:
    int Report(int32_t Stage, int32_t Position, int32_t Total);

private:
    int32_t FBase = 0, FScale = 0, FLast = 0;
};

// Percent shown for a burn at Position of Max; an erase before it takes the first 20.
enum class TAfterErase { No, Yes };
int DVDBurnPercent(int32_t Position, int32_t Max, TAfterErase AfterErase);
// A percentage of Position out of Max (halves to even); 0 for a Max of 0 or less.
int DVDPercent(int32_t Position, int32_t Max);
// The erase's share of the row, 0 to 20.
int DVDEraseTicks(int32_t Position, int32_t Max);
// The burner's result as the log writes it: its low byte as a signed number.
int DVDBurnLogCode(int32_t ResultCode);
