#pragma once
// The Default skin's colours, shared by the picture generator and the tests of its contrast.
#include <cstdint>

struct TSkinRGB {
    uint8_t R, G, B;
};

namespace palette {
inline constexpr TSkinRGB WindowBack{0xF5, 0xF6, 0xF8};
inline constexpr TSkinRGB Panel{0xFF, 0xFF, 0xFF};
inline constexpr TSkinRGB Border{0xD0, 0xD5, 0xDD};
inline constexpr TSkinRGB BorderStrong{0xB8, 0xBF, 0xCA};
inline constexpr TSkinRGB BorderDisabled{0xE4, 0xE7, 0xEC};
inline constexpr TSkinRGB Text{0x1F, 0x23, 0x28};
inline constexpr TSkinRGB TextSecondary{0x57, 0x60, 0x6A};
inline constexpr TSkinRGB TextDisabled{0xA0, 0xA7, 0xB1};
inline constexpr TSkinRGB Accent{0x2F, 0x6F, 0xEB};
inline constexpr TSkinRGB AccentHover{0x25, 0x59, 0xC9};
inline constexpr TSkinRGB AccentPressed{0x1E, 0x4A, 0xA8};
inline constexpr TSkinRGB Selection{0xDC, 0xE8, 0xFD};
inline constexpr TSkinRGB RowHover{0xF0, 0xF3, 0xF7};
inline constexpr TSkinRGB Pressed{0xE1, 0xE6, 0xEC};
inline constexpr TSkinRGB CaptionHover{0xE6, 0xE9, 0xEE};
inline constexpr TSkinRGB CaptionPressed{0xD5, 0xDA, 0xE1};
inline constexpr TSkinRGB Danger{0xD9, 0x2D, 0x20};
inline constexpr TSkinRGB DangerPressed{0xB4, 0x25, 0x1A};
inline constexpr TSkinRGB Success{0x1A, 0x7F, 0x37};
inline constexpr TSkinRGB Amber{0xB5, 0x47, 0x08};
inline constexpr TSkinRGB Track{0xE4, 0xE7, 0xEC};
inline constexpr TSkinRGB Thumb{0xC1, 0xC7, 0xD0};
inline constexpr TSkinRGB ThumbHover{0xA8, 0xB0, 0xBC};
inline constexpr TSkinRGB ThumbPressed{0x8F, 0x98, 0xA6};
inline constexpr TSkinRGB White{0xFF, 0xFF, 0xFF};
} // namespace palette

// Text and the background it is drawn on, for every text look of the skin.
struct TSkinTextPair {
    const char* Use;
    TSkinRGB Text, Back;
};
inline constexpr TSkinTextPair SkinTextPairs[] = {
    {"control text on panels", palette::Text, palette::Panel},
    {"control text on the window", palette::Text, palette::WindowBack},
    {"secondary text on panels", palette::TextSecondary, palette::Panel},
    {"secondary text on the window", palette::TextSecondary, palette::WindowBack},
    {"default button text", palette::White, palette::Accent},
    {"pressed default button text", palette::White, palette::AccentPressed},
    {"hot button text", palette::Text, palette::RowHover},
    {"pressed button text", palette::Text, palette::Pressed},
    {"selected row text", palette::Text, palette::Selection},
    {"close button glyph on danger", palette::White, palette::Danger},
    {"progress text on the track", palette::Text, palette::Track},
};
