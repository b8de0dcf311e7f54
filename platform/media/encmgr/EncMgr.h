#pragma once
// Entry points of QZ_EncMgr.so and its catalogue: every container this build can write, each
// with the audio and video codecs it can hold, as an array of 424-byte records ended by a zero
// FourCC. The entry points have C linkage and live in a namespace so that callers binding
// them by name keep their own names free.
#include <cstddef>
#include <cstdint>

namespace media {

#pragma pack(push, 1)
struct TCatalogueRecord {
    uint32_t FourCC;       // word 0; 0 ends the catalogue
    char Name[64];         // words 1-16
    char Extension[16];    // words 17-20
    uint32_t Reserved[81]; // words 21-101
    uint32_t AudioCount;   // word 102
    uint32_t VideoCount;   // word 103
    uint32_t AudioCodecs;  // word 104: handle of a block of codec-record handles
    uint32_t VideoCodecs;  // word 105
};
struct TCodecRecord {
    uint32_t FourCC;
    char Name[64];
};
#pragma pack(pop)
static_assert(sizeof(TCatalogueRecord) == 424);
static_assert(offsetof(TCatalogueRecord, AudioCount) == 102 * 4);
static_assert(offsetof(TCatalogueRecord, VideoCodecs) == 105 * 4);
static_assert(sizeof(TCodecRecord) == 68);

} // namespace media

namespace media::encmgr {
extern "C" {
// #5 and #6: the one manager, which holds the catalogue.
uint32_t EMCreateManager();
void EMDestroyManager(uint32_t h);
// #7: the catalogue of the live manager (TCatalogueRecord entries), null without one.
const void* EMGetFormatTable();
}
} // namespace media::encmgr
