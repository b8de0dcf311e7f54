#pragma once
// A view's "system image lists": the desktop's file icons (from the icon theme through the
// shell layer) at 16 and at 32 pixels, each icon at the same index in both lists.
#include <memory>
#include <string>
#include <unordered_map>

class TImageList;

class TSystemIcons {
public:
    TSystemIcons();
    ~TSystemIcons();
    TImageList* Small() const { return FSmall.get(); }
    TImageList* Large() const { return FLarge.get(); }
    // The file's icon in both lists, added the first time a file of its kind is asked for;
    // -1 when the desktop has no icon for it.
    int IndexOf(const std::string& FileName);

private:
    std::unique_ptr<TImageList> FSmall, FLarge;
    std::unordered_map<std::string, int> FByIcon; // the icons' picture files -> index
    std::unordered_map<std::string, int> FByFile; // names asked for before -> index
};
