#pragma once
// The part of a DVD folder that goes on a disc or into an image: VIDEO_TS and AUDIO_TS only.
// A folder holding anything else (the converted titles of a work folder) is given as a hidden
// sibling folder of links to those two, removed again when the object goes.
#include <string>

namespace dvd {

class TDVDVideoTree {
public:
    explicit TDVDVideoTree(const std::string& Folder);
    ~TDVDVideoTree();
    TDVDVideoTree(const TDVDVideoTree&) = delete;
    TDVDVideoTree& operator=(const TDVDVideoTree&) = delete;

    // The folder to write: the one given, or the linked copy.
    const std::string& Folder() const { return FStaged.empty() ? FFolder : FStaged; }

private:
    std::string FFolder, FStaged;
};

} // namespace dvd
