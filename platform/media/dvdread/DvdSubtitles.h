#pragma once
// DVD sub-pictures drawn into a title's pictures: one sub-picture stream demuxed beside the
// video, decoded with the title's palette and blended onto the frames whose time it covers.
// Times are microseconds on the video stage's clock.
#include "DvdStructure.h"
#include "DvdTitleInput.h"
#include "media/ffcommon/FFCommon.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace media::dvd {

// The sub-picture stream IDs of a title: 0x20 + the stream number, as the demuxer names the
// stream and the structure lists it.
constexpr uint32_t FirstSubPictureID = 0x20;
constexpr int64_t NoEndUs = INT64_MAX;

// A colour in the pictures' own terms (limited-range BT.601) with its opacity 0..255.
struct TSubColor {
    uint8_t Y = 16, U = 128, V = 128, A = 0;
};

struct TSubRect {
    int X = 0, Y = 0, W = 0, H = 0; // on the sub-picture canvas
    std::vector<uint8_t> Index;     // W * H colour indexes; one past Colors is transparent
    std::vector<TSubColor> Colors;
};

struct TSubPicture {
    int64_t StartUs = 0;
    int64_t EndUs = NoEndUs; // NoEndUs: shows until the next one
    std::vector<TSubRect> Rects;
};

// Sub-pictures in display order; each one replaces the one before it on the screen.
class TSubPictureQueue {
public:
    void Add(TSubPicture p);
    // The sub-picture showing at us, null when none. Those replaced before us are forgotten,
    // so the times asked for must not go back (a seek clears the queue).
    const TSubPicture* At(int64_t us);
    void Clear() { FItems.clear(); }
    size_t Size() const { return FItems.size(); }

private:
    std::deque<TSubPicture> FItems;
};

// The sub-picture decoder's "palette" option: a title palette of 0x00YYCrCb entries in RGB.
std::string PaletteOption(const std::array<uint32_t, 16>& palette);

// The canvas sub-pictures are placed on: 720 x 576 for 25-frame titles, else 720 x 480.
struct TSubCanvas {
    int W = 720, H = 576;
};
TSubCanvas CanvasOf(const TTitle& title);

// Blends a sub-picture into a planar 8-bit YUV picture, its rectangles scaled from the canvas to
// the picture's size. The picture is made writable first (a buffer the decoder still holds is
// copied, never written). False when nothing was drawn: no rectangle on the picture, a layout
// that is not drawn into, no memory.
bool BlendSubPicture(AVFrame* frame, const TSubPicture& pic, TSubCanvas canvas);

// The sub-picture decoder: packets of one stream in, sub-pictures on the queue out. Damaged
// packets are dropped; a sub-picture split over packets keeps the time of its first packet.
class TSubPictureDecoder {
public:
    bool Open(const std::array<uint32_t, 16>& palette);
    // ptsUs: the packet's time, or NoEndUs when it carries none (the rest of a split one).
    void Feed(AVPacket* packet, int64_t ptsUs, TSubPictureQueue& out);
    // Forgets a half-received sub-picture, after a seek.
    void Reset();

private:
    ff::TCodecContext FCodec;
    bool FPartial = false;
    int64_t FPartStartUs = 0;
};

// One sub-picture stream of a title, read by a demuxer of its own a little ahead of the
// pictures it is drawn on.
class TDvdSubtitleTrack {
public:
    TDvdSubtitleTrack() = default;
    TDvdSubtitleTrack(const TDvdSubtitleTrack&) = delete;
    TDvdSubtitleTrack& operator=(const TDvdSubtitleTrack&) = delete;
    ~TDvdSubtitleTrack();

    // videoStartUs: the video demuxer's start time, which the video stage's clock counts from.
    bool Open(const std::string& root, const TTitle& title, uint32_t streamID, int64_t videoStartUs);
    // The next pictures come from about us on.
    void Seek(int64_t us);
    // Draws what shows at us into frame.
    void Draw(AVFrame* frame, int64_t us);
    uint32_t StreamID() const { return FStreamID; }

private:
    bool Wanted(const AVStream* st) const;
    void ReadAhead(int64_t us);
    int64_t PacketUs(const AVPacket* p, const AVStream* st) const;

    TTitleReader FReader;
    AVIOContext* FIO = nullptr;
    ff::TFormatInput FInput;
    ff::TPacketPtr FPacket;
    TSubPictureDecoder FDecoder;
    TSubPictureQueue FQueue;
    TSubCanvas FCanvas;
    uint32_t FStreamID = 0;
    int64_t FVideoStartUs = 0;
    int64_t FClockUs = INT64_MIN; // how far the demuxer has read, by the other streams' times
    bool FEnded = false;
};

} // namespace media::dvd
