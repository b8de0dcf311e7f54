#include "PacketShare.h"

#include <atomic>
#include <thread>

namespace media::ff {

namespace {

// What may wait for a reader that does not read: past it the reader is sent away. A conversion
// takes pictures and sound in time order, so its queue holds about one interleaving step.
constexpr size_t DefaultQueuedBytes = 16 << 20;
std::atomic<size_t> MaxQueuedBytes{DefaultQueuedBytes};
constexpr size_t MaxQueuedPackets = 4096;

struct TOffer {
    std::mutex Lock;
    std::string FileName;
    std::thread::id Thread;
    std::weak_ptr<TPacketShare> Share;
};

TOffer& Offer() {
    static TOffer offer;
    return offer;
}

} // namespace

TPacketShare::TPacketShare(TSharedInput input, int hostStream) : FInput(std::move(input)) {
    FReaders[Host].Stream = hostStream;
    FReaders[Host].Gone = false;
}

bool TPacketShare::Join(int stream) {
    std::lock_guard<std::mutex> held(FLock);
    if (FRead || FReaders[Host].Gone || !FReaders[Guest].Gone || stream == FReaders[Host].Stream ||
        stream < 0 || stream >= static_cast<int>(FInput->nb_streams))
        return false;
    FReaders[Guest].Stream = stream;
    FReaders[Guest].Gone = false;
    FInput->streams[stream]->discard = AVDISCARD_DEFAULT;
    return true;
}

void TPacketShare::Drop(TSlot slot) {
    TReader& r = FReaders[slot];
    if (r.Gone) return;
    r.Gone = true;
    r.Queue.clear();
    r.Bytes = 0;
    if (r.Stream >= 0) FInput->streams[r.Stream]->discard = AVDISCARD_ALL;
}

void TPacketShare::Leave(TSlot slot) {
    std::lock_guard<std::mutex> held(FLock);
    Drop(slot);
}

bool TPacketShare::KeepAlone(TSlot slot) {
    std::lock_guard<std::mutex> held(FLock);
    TReader& me = FReaders[slot];
    if (me.Gone) return false;
    Drop(slot == Host ? Guest : Host);
    me.Gone = true;
    me.Queue.clear();
    me.Bytes = 0;
    return true;
}

int64_t TPacketShare::Delivered(TSlot slot) {
    std::lock_guard<std::mutex> held(FLock);
    return FReaders[slot].Delivered;
}

bool TPacketShare::Holds(TSlot slot) {
    std::lock_guard<std::mutex> held(FLock);
    return !FReaders[slot].Gone;
}

int TPacketShare::Read(TSlot slot, AVPacket* out, TInputDeadline* deadline) {
    std::lock_guard<std::mutex> held(FLock);
    TReader& me = FReaders[slot];
    if (me.Gone) return SentAway;
    if (!me.Queue.empty()) {
        av_packet_move_ref(out, me.Queue.front().get());
        me.Bytes -= static_cast<size_t>(out->size);
        me.Queue.pop_front();
        ++me.Delivered;
        return 0;
    }
    TReader& other = FReaders[slot == Host ? Guest : Host];
    for (;;) {
        WatchDeadline(FInput.get(), deadline);
        const int r = av_read_frame(FInput.get(), out);
        if (r < 0) return r; // the other reader meets it once its queue runs dry
        FRead = true;
        if (out->stream_index == me.Stream) {
            ++me.Delivered;
            return 0;
        }
        if (!other.Gone && out->stream_index == other.Stream) {
            if (other.Bytes + static_cast<size_t>(out->size) > MaxQueuedBytes ||
                other.Queue.size() >= MaxQueuedPackets) {
                Drop(&other == &FReaders[Host] ? Host : Guest);
            } else {
                TPacketPtr kept = NewPacket();
                if (kept) {
                    av_packet_move_ref(kept.get(), out);
                    other.Bytes += static_cast<size_t>(kept->size);
                    other.Queue.push_back(std::move(kept));
                    continue;
                }
                Drop(&other == &FReaders[Host] ? Host : Guest);
            }
        }
        av_packet_unref(out);
    }
}

void SetQueuedBytesLimit(size_t bytes) {
    MaxQueuedBytes = bytes ? bytes : DefaultQueuedBytes;
}

void OfferInput(const std::string& fileName, const std::shared_ptr<TPacketShare>& share) {
    TOffer& o = Offer();
    std::lock_guard<std::mutex> held(o.Lock);
    o.FileName = fileName;
    o.Thread = std::this_thread::get_id();
    o.Share = share;
}

std::shared_ptr<TPacketShare> TakeOffer(const std::string& fileName) {
    TOffer& o = Offer();
    std::lock_guard<std::mutex> held(o.Lock);
    if (o.FileName != fileName || o.Thread != std::this_thread::get_id()) return nullptr;
    std::shared_ptr<TPacketShare> share = o.Share.lock();
    o.Share.reset();
    o.FileName.clear();
    return share;
}

} // namespace media::ff
