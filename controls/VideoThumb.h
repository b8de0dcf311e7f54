#pragma once
// A video file's thumbnail: its first picture, decoded with the media libraries and scaled
// into the area with the aspect kept.
#include <string>

struct TThumbResult;

// False for files without a decodable video stream (and for everything else that fails).
bool DecodeVideoThumb(const std::string& FileName, int Width, int Height, TThumbResult& Result);
