#pragma once
// The list views' drag cursors: several rows carried ("DragMultiIcon") and the four auto-scroll
// arrows ("AutoScrollUp", "AutoScrollDown", "AutoScrollLeft", "AutoScrollRight").
#include <filesystem>
#include <vector>

bool WriteCursorFile(const std::filesystem::path& Path, const std::vector<unsigned char>& Png, int HotX = 16,
                     int HotY = 16);
// Writes the five cursor files into the folder.
bool WriteListViewCursors(const std::filesystem::path& Folder);
