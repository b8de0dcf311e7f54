#pragma once
// Entry points and records of QzBurn.so. Drives are device addresses ("/dev/sr0", or
// "stdio:<file>" for a file that stands in for a disc); folders, image files and labels are
// terminated UTF-8 texts. Every call returns 0 on success, else one of TQzBurnResult.
#include <cstddef>
#include <cstdint>

// The drive record: three texts and the write-capability bytes the workspace reads.
struct TQzBurnDeviceInfo {
    char Vendor[32];   // +0, terminated when shorter
    char Product[32];  // +32
    char Revision[32]; // +64
    uint8_t Reserved[10];
    uint8_t WriteCDR;       // +106
    uint8_t WriteCDRW;      // +107
    uint8_t WriteDVDR;      // +108
    uint8_t WriteDVDRAM;    // +109
    uint8_t ReadDVDROM;     // +110
    uint8_t ReadDVDR;       // +111
    uint8_t ReadDVDRAM;     // +112
    uint8_t WriteDVDPlusR;  // +113
    uint8_t WriteDVDPlusRW; // +114
    uint8_t WriteBD;        // +115
};
static_assert(sizeof(TQzBurnDeviceInfo) == 116);
static_assert(offsetof(TQzBurnDeviceInfo, Product) == 32 && offsetof(TQzBurnDeviceInfo, Revision) == 64);
static_assert(offsetof(TQzBurnDeviceInfo, WriteCDR) == 106 &&
              offsetof(TQzBurnDeviceInfo, WriteDVDPlusR) == 113);

// The disc record: byte 1 tells that the disc holds data, byte 3 that it can be erased.
struct TQzBurnDiscInfo {
    uint8_t Present;      // +0 a disc is in the drive
    uint8_t HasData;      // +1
    uint8_t Blank;        // +2
    uint8_t Erasable;     // +3
    int32_t Profile;      // +4 the medium's profile number, 0 when none
    char ProfileName[56]; // +8
};
static_assert(sizeof(TQzBurnDiscInfo) == 64 && offsetof(TQzBurnDiscInfo, Erasable) == 3);

// The space record: sizes in bytes; the free size at +16.
struct TQzBurnDiscSpace {
    int64_t Capacity; // +0
    int64_t Used;     // +8
    int64_t Free;     // +16
};
static_assert(sizeof(TQzBurnDiscSpace) == 24 && offsetof(TQzBurnDiscSpace, Free) == 16);

enum TQzBurnResult : int32_t {
    qbOK = 0,
    qbMissingEntry = 1, // the binding's answer when an entry point is missing
    qbBadArgument = 2,
    qbNoDrive = 3,     // the drive cannot be opened
    qbNoDisc = 4,      // no disc, or one that cannot take this job
    qbImageFailed = 5, // the file system image could not be made
    qbWriteFailed = 6,
    qbCancelled = 7,
    qbNoSpace = 8,
};

// Messages to the callback.
enum TQzBurnMessage : int32_t {
    qmProgress = 12, // param1: int64_t* total bytes, param2: int64_t* bytes done
    qmPoll = 1000,   // param1: int32_t*, set to -1 to stop the job
};

// Called on the thread that made the burn call; returns what the caller wants to say (unused).
using TQzBurnCallback = int32_t (*)(int32_t message, void* user, void* param1, void* param2);

extern "C" {
int32_t QzBurn_GetImageVolumeName(const char* image, char* label, int32_t size);
int32_t QzBurn_Eject(const char* drive);
int32_t QzBurn_GetDeviceInformation(const char* drive, TQzBurnDeviceInfo* info);
int32_t QzBurn_GetDiscInformation(const char* drive, TQzBurnDiscInfo* info);
int32_t QzBurn_GetDiscSpace(const char* drive, TQzBurnDiscSpace* space);
int32_t QzBurn_Erase(const char* drive);
int32_t QzBurn_FromTreeToImage(const char* folder, const char* image, const char* label, TQzBurnCallback cb,
                               void* user);
int32_t QzBurn_FromTreeToDisc(const char* folder, const char* drive, const char* label, TQzBurnCallback cb,
                              void* user);
int32_t QzBurn_FromImageToDisc(const char* image, const char* drive, TQzBurnCallback cb, void* user);
}
