#pragma once
// Black pictures of a given length as a video stage: the picture of a joined member that has
// none, so the joined file keeps its pictures from start to end.
#include "media/ffcommon/Stages.h"

namespace media::batch {

class TBlackPicture : public ff::TVideoStage {
public:
    // In the size, shape and rate of the information words given (a member with pictures);
    // unusable ones take 640x480 at 25 pictures a second.
    TBlackPicture(const uint32_t* like, double seconds);
    bool NextFrame(ff::TFramePtr& frame) override;
    const uint32_t* Info() override { return FInfo.data(); }
    bool Seek(double seconds) override;
    double Duration() override { return FSeconds; }
    bool MarkedProgressive() override { return true; }

private:
    double FFps, FSeconds;
    int64_t FTotal, FNext = 0; // pictures
    ff::TVideoInfo FInfo{};
    ff::TFramePtr FBlack; // every picture shares its buffers
};

} // namespace media::batch
