#pragma once
// What the DVD builder driver takes from the menu pages: each page as a PNG picture, each
// button and title frame as a PNG picture with its rotated bounding rectangle, the button
// actions and the titles. The page manager fills it; tests fill it by hand.
#include <cstdint>
#include <string>
#include <vector>

#include "rtl/Types.h"

namespace dvd {

enum class TDVDBuildItemKind { Frame, Button };

struct TDVDBuildItem {
    TDVDBuildItemKind Kind = TDVDBuildItemKind::Button;
    bool Enabled = true;
    bool Visible = true;
    int32_t ButtonKind = 0; // buttons: 0 none, 1 root, 2 playall, 3 return, 4 priv, 5 next, 6 play, 7 menu
    TRect Bounds;           // after rotation, in page design units
    std::vector<uint8_t> Picture;      // the item drawn alone (a frame with its thumbnail)
    std::vector<uint8_t> FramePicture; // frames: the frame alone, without the thumbnail
    std::string TitleFile;             // frames: the title's DVD-compliant file
    int32_t TitleNumber = 0;           // frames: 1-based
};

struct TDVDBuildPage {
    int32_t Kind = 1; // 1 the main page, 2 or 3 a title page
    int32_t PageWidth = 757, PageHeight = 568;
    std::vector<uint8_t> Picture; // colour, background and items at the design size
    std::vector<TDVDBuildItem> Items;
};

struct TDVDBuildInput {
    std::vector<TDVDBuildPage> Pages;
    std::vector<std::string> TitleFiles; // in the titles' order, whatever order their conversions ended in
    bool HasMenu = true;
    std::string MenuBackMusic;
    double MusicLength = 0;
    int32_t FocusColor = 0x00FFFF; // framework colours, 0x00BBGGRR
    int32_t PressColor = 0x0000FF;
};

} // namespace dvd
