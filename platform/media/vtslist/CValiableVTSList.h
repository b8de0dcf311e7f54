#pragma once
// Entry points of CValiableVTSList.so: which title sets of a DVD folder, and which of their
// titles, can be played. Set numbers count from 1; title numbers from 1 inside their set.
#include <cstdint>

constexpr int VTSListMaxSets = 100;     // entries of the set array (400 bytes)
constexpr int VTSListMaxTitles = 999;   // entries of a title array (3996 bytes)
constexpr int VTSListFolderUnits = 256; // the folder buffer: 512 bytes of UTF-16, terminated

extern "C" {
uint32_t CreateVTSAnalysis();
void DestroyVTSAnalysis(uint32_t h);
// Analyses the folder (the VIDEO_TS folder or the disc folder above it); 1 when it holds a DVD.
int32_t SetAnalysisFold(uint32_t h, const char16_t* folder);
int32_t GetValiableVTSList(uint32_t h, int32_t* sets, int32_t* count);
int32_t GetValiableTitleListInVTS(uint32_t h, int32_t set, int32_t* titles, int32_t* count);
// Sets whose menus exist (0 stands for the disc's main menu).
int32_t GetValiableMenuList(uint32_t h, int32_t* menus, int32_t* count);
}
