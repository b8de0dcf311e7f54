#pragma once
// Entry points of QZ_Text.so and the text record it renders: a text drawn with a font into a
// 32-bit bitmap of the bitmap library, transparent around the glyphs. The entry points have C
// linkage and live in a namespace so that callers binding them by name keep their own names
// free.
#include <cstddef>
#include <cstdint>

namespace media {

#pragma pack(push, 1)
struct TTextRecord {
    char16_t Text[1024];    // terminated
    char16_t FontName[128]; // terminated
    uint32_t Color;         // 0x00BBGGRR
    int32_t Size;           // points
    uint32_t Style;         // bold 1, italic 2, underline 4, strike-out 8
    uint8_t Reserved[52];
};
#pragma pack(pop)
static_assert(sizeof(TTextRecord) == 2368);
static_assert(offsetof(TTextRecord, FontName) == 2048);
static_assert(offsetof(TTextRecord, Color) == 2304);
static_assert(offsetof(TTextRecord, Size) == 2308);
static_assert(offsetof(TTextRecord, Style) == 2312);

} // namespace media

namespace media::text {
extern "C" {
// A bitmap handle of the text, 0 when it cannot be drawn; the three values are reserved.
uint32_t GenerateNormalTextEx(const TTextRecord* record, int32_t reserved1, int32_t reserved2,
                              int32_t reserved3);
}
} // namespace media::text
