#pragma once
// Streams whose times jump: recordings joined into one transport stream, a recorder whose clock
// was reset. Their pictures and sound are followed as the file holds them, one after another.
#include "FFCommon.h"

namespace media::ff {

// Sets the length of an input whose format allows time jumps (transport and program streams)
// to the length of what it holds when its times jump; the length read off its first and last
// times means nothing then. Leaves other inputs alone. The input is put back at its start.
void MeasureJumpedLength(AVFormatContext* ctx);

// Shifts the times of one stream's packets across a jump so they run on from the packet before
// (a jump: more than 10 s forward, or back by more than a tenth of a second).
class TTimeJoin {
public:
    // Packets from a seek on: where they stand after a jump before it is unknown.
    void Reset() {
        FOffset = 0;
        FNextDts = AV_NOPTS_VALUE;
    }
    void Follow(AVPacket* p, AVRational timeBase);

private:
    int64_t FOffset = 0;               // added to the stream's own times
    int64_t FNextDts = AV_NOPTS_VALUE; // the decode time the next packet should have, shifted
};

} // namespace media::ff
