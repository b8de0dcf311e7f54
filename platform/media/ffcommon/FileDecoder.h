#pragma once
// Decoders over one media file: the first (or the chosen) video or audio stream of a program,
// decoded with bounded effort so a corrupt file ends the stream instead of hanging.
#include "FilterGraph.h"
#include "PacketShare.h"
#include "Stages.h"
#include "TimeJumps.h"
#include "media/decmgr/DecMgr.h"

#include <memory>
#include <string>

namespace media::ff {

// IDs handed out for tracks, subtitles and streams: the stream's index in the file plus one.
inline uint32_t StreamIndexToID(int index) {
    return static_cast<uint32_t>(index + 1);
}

// Picks the stream of the given kind for a program ID (0: any) and a track ID (0: the first).
// Attached pictures (cover art) are never video. -1 when there is none.
int ChooseStream(const AVFormatContext* ctx, AVMediaType type, uint32_t programID, uint32_t trackID);
// Whether a stream's parameters are sane enough to decode.
bool StreamUsable(const AVStream* st);
// Quarter turns clockwise that show a stream's pictures upright, from its display matrix
// (0 to 3; angles between quarter turns are not applied).
int UprightTurns(const AVStream* st);

class TFileDecoder {
protected:
    ~TFileDecoder();
    // A picture decoder offers its input to the sound decoder opened next for the file on the
    // same thread, which then reads through it (PacketShare.h) instead of opening the file again.
    bool OpenFile(const std::string& fileName, AVMediaType type, const uint32_t* params);
    // Opens the decoder of FStream (threaded, packets in the stream's time base) and, for video,
    // takes the frame step from the stream's rate.
    bool OpenCodec(AVMediaType type);
    bool ReadDecoded(TFramePtr& frame);
    bool SeekTo(double seconds);
    // Puts the input at a time (microseconds from the file's start) and empties the decoder.
    bool SeekInput(int64_t us);
    // Seeks further back before the time sought when the input landed past it; false once the
    // input was put before the file's start.
    bool SeekBack();
    bool ReadCopyPacket(AVPacket* out);
    // The next packet from the input (through the share while it holds: then only the stream's
    // own), as av_read_frame answers.
    int ReadPacket(AVPacket* out);
    // Leaves the share for an input of the decoder's own; false (and the input lost) when the
    // file cannot be opened again as it was.
    bool OwnInput();
    // The file's start time, in AV_TIME_BASE units, that the stream's times count from.
    int64_t StartTimeUs() const;
    // Shifts a packet of the stream across a jump in the file's times, so its pictures and
    // sound follow one another as the file holds them.
    void FollowTimes(AVPacket* p);
    double FileDuration() const;
    // Where the stream's own frames end in the file's time (a picture stream may end before
    // the sound beside it); the file's length when the stream states none.
    double StreamEnd() const;
    // The file's length when its header states it; 0 otherwise.
    double StatedDuration() const;
    int64_t FrameTimeUs(const AVFrame* f);
    // Ends the input on a read that kept failing; the reason stays for EndFault.
    void ReadFailed(int err);

    TInputDeadline FDeadline;
    TSharedInput FInput;
    std::shared_ptr<TPacketShare> FShare;
    TPacketShare::TSlot FSlot = TPacketShare::Host;
    AVMediaType FType = AVMEDIA_TYPE_UNKNOWN;
    int FStreamIndex = -1;
    int64_t FSkipPackets = 0; // the stream's packets already taken through the share
    bool FInputLost = false;
    // The start time of the input first read, kept when the decoder moves to an input of its
    // own, so its times go on counting from where they did.
    bool FStartKept = false;
    int64_t FStartUs = AV_NOPTS_VALUE;
    TCodecContext FCodec;
    AVStream* FStream = nullptr;
    bool FCopy = false;
    TCopySource FCopyInfo;
    TPacketPtr FPacket;
    bool FInputEnded = false;
    bool FEnded = false;
    int64_t FSkipUntilUs = 0;
    int64_t FSeekTargetUs = -1; // the time sought until its first frame is decoded; -1 none
    int64_t FSeekFromUs = 0;    // where the input was last put
    int64_t FSeekBackUs = 0;    // how far before the time sought it was put
    int64_t FLastUs = -1;
    TTimeJoin FJoin;
    int64_t FFrameStepUs = 40000;
    // The pixels of the pictures an encoder makes of this decoder's (0: the source's size); -1
    // when no encoder is known to follow.
    int64_t FEncodedPixels = -1;
    std::string FFileName;
    std::string FFault;
};

class TFileVideoDecoder : public TVideoStage, private TFileDecoder {
public:
    // False (and an unusable decoder) when the file has no usable video stream.
    bool Open(const std::string& fileName, const uint32_t* params);
    // Before Open: the pictures feed an encoder of pictures of width x height (0 x 0: the
    // source's size), so the decoder takes its part of the processors, not the whole share.
    void FeedEncoder(int32_t width, int32_t height) {
        FEncodedPixels = width > 0 && height > 0 ? int64_t{width} * height : 0;
    }
    // Pictures come upright: a stream stored turned (a portrait phone clip) is turned back as
    // its display matrix says, and the information words give the upright size.
    bool NextFrame(TFramePtr& frame) override;
    const uint32_t* Info() override { return FInfo.data(); }
    bool Seek(double seconds) override;
    double Duration() override { return StreamEnd(); }
    double DeclaredLength() override { return StatedDuration(); }
    std::string EndFault() override { return FFault; }
    bool CopyMode() override { return FCopy; }
    const TCopySource* CopyInfo() override { return FCopy ? &FCopyInfo : nullptr; }
    bool NextPacket(AVPacket* p) override { return ReadCopyPacket(p); }
    std::string SourceFileName() override { return FFileName; }
    int SubtitleOrdinal(uint32_t streamID) override;
    uint32_t SelectedSubtitleID() override { return FSubtitleID; }
    bool MarkedProgressive() override {
        return FStream && FStream->codecpar->field_order == AV_FIELD_PROGRESSIVE;
    }
    // Frame threads decode ahead; a turned stream's pictures are turned on the consumer's thread.
    bool DecodesAhead() override {
        return FCodec && (FCodec->active_thread_type & FF_THREAD_FRAME) && FTurns == 0;
    }

private:
    bool DecodePicture(TFramePtr& frame);
    bool BuildTurn(const AVFrame* like);

    TVideoInfo FInfo{};
    uint32_t FSubtitleID = 0;
    int FTurns = 0;
    std::unique_ptr<TFilterChain> FTurn;
    bool FTurnInputDone = false;
    int FTurnW = 0, FTurnH = 0, FTurnFormat = -1;
};

class TFileAudioDecoder : public TAudioStage, private TFileDecoder {
public:
    bool Open(const std::string& fileName, const uint32_t* params);
    bool NextFrame(TFramePtr& frame) override { return ReadDecoded(frame); }
    const uint32_t* Info() override { return FInfo.data(); }
    bool Seek(double seconds) override { return SeekTo(seconds); }
    double Duration() override { return FileDuration(); }
    double DeclaredLength() override { return StatedDuration(); }
    std::string EndFault() override { return FFault; }
    bool CopyMode() override { return FCopy; }
    const TCopySource* CopyInfo() override { return FCopy ? &FCopyInfo : nullptr; }
    bool NextPacket(AVPacket* p) override { return ReadCopyPacket(p); }

private:
    TAudioInfo FInfo{};
};

// Information words of a file's stream, as the decoders report them.
void FillVideoInfo(const AVFormatContext* ctx, const AVStream* st, TVideoInfo& info);
void FillAudioInfo(const AVFormatContext* ctx, const AVStream* st, TAudioInfo& info);

} // namespace media::ff
