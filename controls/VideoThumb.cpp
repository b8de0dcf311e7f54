#include "controls/VideoThumb.h"

#include "controls/ThumbThread.h"
#include "media/still/Still.h"

bool DecodeVideoThumb(const std::string& FileName, int Width, int Height, TThumbResult& Result) {
    media::TStill still;
    if (!media::DecodeStill(FileName, 0, Width, Height, TStillFit::KeepAspect, still)) return false;
    Result.Pixels = std::move(still.Pixels);
    Result.Width = still.Width;
    Result.Height = still.Height;
    Result.Failed = false;
    return true;
}
