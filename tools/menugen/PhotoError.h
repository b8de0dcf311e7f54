#pragma once
// The thumbnail view's picture for a file it cannot show ("PhotoError"): a grey landscape
// picture crossed out by a red badge, 64 x 64 on a transparent ground.
#include <filesystem>

bool WritePhotoError(const std::filesystem::path& Path);
