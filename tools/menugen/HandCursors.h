#pragma once
// The picture view's panning cursors: an open hand over a picture that can be dragged
// ("ImageHandleUp") and a closed hand while it is ("ImageHandleDown").
#include <filesystem>

// Writes the two cursor files into the folder.
bool WriteImageCursors(const std::filesystem::path& Folder);
