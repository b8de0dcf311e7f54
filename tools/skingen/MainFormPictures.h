#pragma once
// The main window's pictures (MainFormPictures.cpp).
#include <string>

#include "../CairoImage.h"

inline constexpr int BannerWidth = 160, BannerHeight = 24;
inline constexpr int GettingStartWidth = 580, GettingStartHeight = 428;

void MainToolFaces(TImage& Im);
void MainGlyphs(TImage& Im);
void MainPlayerButtons(TImage& Im);
void StartButtonFaces(TImage& Im);
void GettingStartPicture(TImage& Im);
void PlayStartPicture(TImage& Im);
// The animated banner "GIF.gif"; false when it cannot be written.
bool WriteBannerGif(const std::string& Path);
