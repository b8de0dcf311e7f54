#pragma once
// The stages of a conversion chain. A decoder, a processor and a segment decoder are all
// stages behind registry handles, so each library takes any of them as its input.
// Frames leave every stage with pts in microseconds from the start of the source.
#include "FFCommon.h"
#include "media/core/HandleRegistry.h"
#include "media/decmgr/DecMgr.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

namespace media::ff {

using TVideoInfo = std::array<uint32_t, 10>;
using TAudioInfo = std::array<uint32_t, 8>;

double InfoFrameRate(const TVideoInfo& info);
void SetInfoFrameRate(TVideoInfo& info, double fps);

// Packets of a stream given through unchanged (stream copy).
struct TCopySource {
    const AVCodecParameters* Params = nullptr;
    AVRational TimeBase{1, 1};
    int64_t StartPts = 0; // subtracted from every packet so the copy starts at 0
    // The stream's display matrix (nine 32-bit values), kept on the copy; null when none.
    const uint8_t* DisplayMatrix = nullptr;
};

class TMediaStage : public THandleObject {
public:
    // Positions the stage so the next frame is the first at or after seconds.
    virtual bool Seek(double seconds) = 0;
    // Length in seconds, 0 when unknown.
    virtual double Duration() = 0;
    // Stream copy: packets instead of frames.
    virtual bool CopyMode() { return false; }
    virtual const TCopySource* CopyInfo() { return nullptr; }
    virtual bool NextPacket(AVPacket*) { return false; }
    // The media file the stage reads in the end (for layers drawn from its own subtitle
    // streams); empty when there is none.
    virtual std::string SourceFileName() { return {}; }
    // The place among the source's subtitle streams of the stream with that ID; -1 if none.
    virtual int SubtitleOrdinal(uint32_t /*streamID*/) { return -1; }
    // The subtitle stream chosen when the source was opened (0: none); the first processor
    // after the source draws it.
    virtual uint32_t SelectedSubtitleID() { return 0; }
    // The length in seconds the source's header states, 0 when it states none or the length is
    // only guessed (from a bit rate): a run that ends well short of it read a damaged file.
    virtual double DeclaredLength() { return 0; }
    // Why the stage ended before the end of its source (a read error); empty when it reached
    // the end or has not ended.
    virtual std::string EndFault() { return {}; }
};

class TVideoStage : public TMediaStage {
public:
    // The next picture, or false at the end (or on an error that ends the stream).
    virtual bool NextFrame(TFramePtr& frame) = 0;
    // Current information words; the address stays valid while the stage lives.
    virtual const uint32_t* Info() = 0;
    // Whether the source marks its pictures as whole frames; unmarked ones may be interlaced.
    virtual bool MarkedProgressive() { return false; }
    // Whether the stage's own threads already make its pictures ahead of the consumer (a
    // frame-threaded decoder with nothing after it): a thread pulling for it only adds hand-offs.
    virtual bool DecodesAhead() { return false; }
};

class TAudioStage : public TMediaStage {
public:
    virtual bool NextFrame(TFramePtr& frame) = 0;
    virtual const uint32_t* Info() = 0;
};

} // namespace media::ff
