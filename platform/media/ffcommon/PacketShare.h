#pragma once
// One demuxer read by the two decoders of a file, its pictures' and its sound's, each taking the
// packets of its own stream: a task's source is opened and probed once, not once per decoder.
// The decoder that opens the input first offers it; the next decoder opened on the same thread
// for the same file takes it while nothing has been read from it. The share holds only while
// both read on from the start: a seek, or a reader falling far behind the other (its queued
// packets past a bound), sends a reader away, to continue on an input of its own.
#include "FFCommon.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace media::ff {

using TSharedInput = std::shared_ptr<AVFormatContext>;

class TPacketShare {
public:
    enum TSlot { Host = 0, Guest = 1 };
    // What Read answers to a reader sent away (no error code of the demuxer's).
    static constexpr int SentAway = -0x7fff0001;

    TPacketShare(TSharedInput input, int hostStream);
    const TSharedInput& Input() const { return FInput; }

    // The second decoder joins, reading the stream; false once anything was read or the host left.
    bool Join(int stream);
    // The next packet of the reader's stream, as av_read_frame answers; SentAway once the reader
    // has left or was sent away. The deadline guards the demuxer while this reader reads.
    int Read(TSlot slot, AVPacket* out, TInputDeadline* deadline);
    // The reader takes no more packets; the other reads on alone.
    void Leave(TSlot slot);
    // The reader goes on with the input alone, outside the share, and the other is sent away;
    // false when this reader was sent away itself.
    bool KeepAlone(TSlot slot);
    // Packets of its stream handed to the reader so far.
    int64_t Delivered(TSlot slot);
    // Whether the reader still reads through the share.
    bool Holds(TSlot slot);

private:
    void Drop(TSlot slot);

    struct TReader {
        int Stream = -1;
        bool Gone = true;
        int64_t Delivered = 0;
        size_t Bytes = 0;
        std::deque<TPacketPtr> Queue;
    };
    std::mutex FLock;
    TSharedInput FInput;
    TReader FReaders[2];
    bool FRead = false; // a packet was taken from the demuxer
};

// The bytes of packets that may wait for a reader before it is sent away; 0 restores the
// default (tests set a small bound to send readers away on small files).
void SetQueuedBytesLimit(size_t bytes);

// Offers a share just made by the decoder that opened the input, for the next decoder of the
// same file opened on this thread.
void OfferInput(const std::string& fileName, const std::shared_ptr<TPacketShare>& share);
// The share offered for the file on this thread, if any (the offer ends either way).
std::shared_ptr<TPacketShare> TakeOffer(const std::string& fileName);

} // namespace media::ff
