#pragma once
// Title frames that move: each clip's video plays in its rectangle of the menu, looping after
// its length, under its frame picture; the rest of the page stays as drawn.
#include "MenuVideo.h"

#include <memory>
#include <string>
#include <vector>

extern "C" {
struct AVFrame;
struct SwsContext;
}

namespace dvdbuild {

class TClipReader;

class TMenuClips {
public:
    TMenuClips();
    ~TMenuClips();
    // Clips inside a frame of width by height. False with error when a clip cannot be read.
    bool Open(const std::vector<TMenuClip>& clips, int width, int height, std::string& error);
    // Draws every clip's next picture into its rectangle of a YUV 4:2:0 frame, and nothing
    // outside it.
    void Draw(AVFrame* frame);

private:
    std::vector<TMenuClip> FClips;
    TRgbaImage FPicture;
    SwsContext* FSws = nullptr;
    AVFrame* FClipPicture; // one clip's picture in the page's layout
    std::vector<std::unique_ptr<TClipReader>> FReaders;
};

} // namespace dvdbuild
