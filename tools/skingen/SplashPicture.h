#pragma once
// The splash window's picture: a calm accent banner with the program's mark and name above the
// window's own background, where the version and copyright lines are written.
#include "../CairoImage.h"

inline constexpr int SplashWidth = 420, SplashHeight = 240;
void SplashPicture(TImage& Im);
