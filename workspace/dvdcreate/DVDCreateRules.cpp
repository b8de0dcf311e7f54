#include "workspace/dvdcreate/DVDCreateRules.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/MediaLibs.h"
#include "foundation/WideFileUtils.h"
#include "rtl/DateUtils.h"
#include "rtl/MathUtils.h"
#include "rtl/OwnTempFile.h"

namespace {
constexpr int MenuRateKbit = 5000;
constexpr double MaxMenuSeconds = 60.0;
} // namespace

int DVDQualityRate(int Quality) {
    switch (Quality) {
    case vqHigh:
        return 10112;
    case vqMedium:
        return 7520;
    case vqLow:
        return 5120;
    default:
        return 0;
    }
}

int DVDQualityRateUsed(int Quality) {
    // Every second must pass the disc's 10,080 kbit/s with its 128 kbit/s sound; packs and
    // navigation take about 2.8% of it, and a second may carry the peak plus the whole 1,835,008
    // bit decoder buffer: 9,800 - 128 - 1,835.008 kbit/s is left.
    constexpr int Limit = (9800000 - 128000 - 1835008) / 1000;
    return std::min(DVDQualityRate(Quality), Limit);
}

double DVDEstimateSizeMB(double MenuSeconds, double TitleSeconds, int Quality) {
    return (MenuSeconds * MenuRateKbit + TitleSeconds * DVDQualityRate(Quality)) / 8.0 / 1024.0;
}

int DVDDiscCapacityMB(int DiscType) {
    return DiscType == dtDVD5 ? 4813 : DiscType == dtDVD9 ? 8704 : 0;
}

bool DVDIsOverCapacity(int Target, int DiscType, int GaugePosition) {
    if (Target != otDisc) return false;
    const int room = DVDDiscCapacityMB(DiscType);
    return room > 0 && GaugePosition > room;
}

int64_t DVDCapacityBytes(int TypeIndex) {
    return TypeIndex == 0 ? 4700000000LL : TypeIndex == 1 ? 8400000000LL : -1;
}

double DVDMenuPageDuration(double MusicSeconds) {
    return MusicSeconds > 0 ? std::min(MusicSeconds, MaxMenuSeconds) : 0.0;
}

double DVDMenuSeconds(const std::vector<int>& PageKinds, double MenuDuration, bool HasMenu) {
    if (!HasMenu) return 0;
    double seconds = 0;
    for (int kind : PageKinds)
        seconds += kind == 1 ? std::max(MenuDuration, 1.0) : std::max(MenuDuration, 10.0);
    return seconds;
}

int DVDCheckSpace(int Target, double NeedMB, int64_t FreeWork, int64_t FreeOutput, bool SameDrive) {
    auto exceeds = [](double need, int64_t free) { return need > static_cast<double>(free); };
    switch (Target) {
    case otDisc:
        return exceeds(2 * NeedMB, FreeWork) ? 1 : 3;
    case otDVDFolder:
        if (SameDrive) return exceeds(2 * NeedMB, FreeWork) ? 1 : 0;
        if (exceeds(NeedMB, FreeOutput)) return 2;
        return exceeds(NeedMB, FreeWork) ? 1 : 0;
    case otISOImage:
        if (!SameDrive && exceeds(NeedMB, FreeOutput)) return 2;
        return exceeds(2 * NeedMB, FreeWork) ? 1 : 0;
    default:
        return 0;
    }
}

std::string MakeDVDBuildFolder(const std::string& Parent, double When, TOwnFolderNote* Note) {
    const std::string stem = WideIncludeTrailingBackslash(Parent) + FormatDateTime("yyyymmddhhnnss", When);
    constexpr int MostTries = 1000;
    for (int n = 1; n <= MostTries; ++n) {
        const std::string name = n == 1 ? stem : stem + "-" + std::to_string(n);
        if (Note) *Note = TOwnFolderNote(name);
        // The user's output: the usual mode, narrowed by the user's umask.
        if (::mkdir(name.c_str(), 0777) == 0) {
            if (Note) Note->Made();
            return name;
        }
        const int error = errno;
        if (Note) Note->Drop(); // a folder that was there is not ours
        if (error != EEXIST) return {};
    }
    return {};
}

std::string DVDTitleName(int Number) {
    return "Slide" + std::to_string(Number) + ".mpg";
}

bool HasISOSuffix(const std::string& FileName) {
    if (FileName.size() < 4) return false;
    std::string tail = FileName.substr(FileName.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return tail == ".iso";
}

bool TDVDEncodeRecord::Sets(int Word) {
    switch (Word) {
    case 3:
    case 9:
    case 10:
    case 17:
    case 25:
    case 26:
        return false;
    default:
        return Word >= 0 && Word < 28;
    }
}

TDVDEncodeRecord MakeDVDEncodeRecord(TTVSystem System, TDVDAspect Aspect, int Quality) {
    TDVDEncodeRecord r;
    uint32_t* w = r.Words;
    const bool ntsc = System == TTVSystem::NTSC;
    w[0] = engine::StrToFourCC("MP2V");
    w[1] = 720;
    w[2] = ntsc ? 480 : 576;
    const double fps = ntsc ? 30000.0 / 1001.0 : 25.0;
    std::memcpy(w + 4, &fps, sizeof fps);
    w[6] = static_cast<uint32_t>(1000 * DVDQualityRate(Quality));
    w[11] = engine::StrToFourCC("YV12");
    w[12] = 12;
    w[13] = 8;
    w[14] = ntsc ? 2 : 1;
    w[15] = Aspect == TDVDAspect::Aspect4x3 ? 2 : 3;
    w[18] = engine::StrToFourCC("AC3");
    w[19] = 48000;
    w[20] = 2;
    w[21] = 128000;
    w[24] = 16;
    w[27] = engine::StrToFourCC("mpg2");
    return r;
}

void ApplyDVDEncodeRecord(const TDVDEncodeRecord& Record, uint32_t* TaskWords) {
    for (int i = 0; i < 28; ++i)
        if (TDVDEncodeRecord::Sets(i)) TaskWords[i] = Record.Words[i];
}

int TDVDBuildProgress::Report(int32_t Stage, int32_t Position, int32_t Total) {
    if (Stage == 0) {
        // Without figures it is only the library asking whether to stop: the row stays.
        if (Total <= 0) return FLast;
        // With figures a stage 0 outlines the steps of the whole build.
        FScale = Total * 100;
        FBase = Position * 100;
        return FLast = std::clamp(MulDiv(FBase, 100, FScale), 0, 100);
    }
    const int32_t part = Total > 0 ? std::clamp(MulDiv(Position, 100, Total), 0, 100) : 0;
    int32_t v;
    if (FScale > 0) {
        v = MulDiv(part + FBase, 100, FScale);
    } else {
        // The library's own stages as shares of the build: the check, the menus with their
        // subpictures (reported page by page, in turn), the authoring that takes longest.
        struct TShare {
            int32_t From, Width;
        };
        constexpr TShare Check{0, 5}, Menus{5, 30}, Author{35, 65};
        const TShare share = Stage == 1 ? Check : Stage <= 3 ? Menus : Author;
        v = Stage >= 5 ? 100 : share.From + share.Width * part / 100;
        // Subpictures of a page follow its menu video: the row never goes back.
        v = std::max(v, FLast);
    }
    return FLast = std::clamp(v, 0, 100);
}

int DVDPercent(int32_t Position, int32_t Max) {
    if (Max <= 0) return 0;
    return static_cast<int>(Round(static_cast<double>(Position) / Max * 100.0));
}

int DVDBurnPercent(int32_t Position, int32_t Max, TAfterErase AfterErase) {
    if (Max <= 0) return AfterErase == TAfterErase::Yes ? 20 : 0;
    const double part = static_cast<double>(Position) / Max;
    return AfterErase == TAfterErase::Yes ? 20 + static_cast<int>(Round(part * 80.0))
                                          : static_cast<int>(Round(part * 100.0));
}

int DVDEraseTicks(int32_t Position, int32_t Max) {
    if (Max <= 0) return 0;
    return static_cast<int>(Round(static_cast<double>(Position) / Max * 20.0));
}

int DVDBurnLogCode(int32_t ResultCode) {
    return static_cast<int8_t>(static_cast<uint8_t>(ResultCode & 0xFF));
}
