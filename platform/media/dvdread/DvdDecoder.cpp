#include "DvdDecoder.h"

#include "DvdStructure.h"
#include "DvdSubtitles.h"
#include "DvdTitleInput.h"
#include "media/ffcommon/FileDecoder.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace media::dvd {

using namespace media::ff;

namespace {

// An audio frame may start this much after a seek target.
constexpr int64_t AudioSlackUs = 100000;

// One stream of a title through the program-stream demuxer, decoded by the shared file-decoder
// logic.
class TTitleStream : protected TFileDecoder {
protected:
    ~TTitleStream() {
        FCodec.reset();
        FInput.reset(); // before the reader and its I/O context go
        FreeTitleIO(FIO);
    }

    bool OpenTitle(const TDvdStructure& dvd, const TTitle& title, AVMediaType type, uint32_t trackID) {
        FTitle = title;
        FInput = OpenTitleDemuxer(dvd.Root, title, FReader, FIO, TProbeDepth::Full);
        return FInput && ChooseTrack(type, trackID);
    }

    // The stream whose MPEG id is trackID (0 or none such: the first usable one of the kind).
    bool ChooseTrack(AVMediaType type, uint32_t trackID) {
        int chosen = -1;
        for (unsigned i = 0; i < FInput->nb_streams; ++i) {
            const AVStream* st = FInput->streams[i];
            if (st->codecpar->codec_type != type || !StreamUsable(st)) continue;
            if (chosen < 0) chosen = static_cast<int>(i);
            if (trackID && static_cast<uint32_t>(st->id) == trackID) {
                chosen = static_cast<int>(i);
                break;
            }
        }
        if (chosen < 0) return false;
        FStream = FInput->streams[chosen];
        for (unsigned i = 0; i < FInput->nb_streams; ++i)
            FInput->streams[i]->discard = static_cast<int>(i) == chosen ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        if (!OpenCodec(type)) return false;
        if (!FPacket) FPacket = NewPacket();
        return true;
    }

    // The program-stream demuxer seeks by byte position and can land past the time asked
    // for; then it starts from further back until the first frame is not late.
    bool SeekTitle(double seconds, int64_t slackUs) {
        if (seconds < 0) seconds = 0;
        const int64_t target = SecondsToUs(seconds);
        FPending.reset();
        for (double back : {0.0, 0.5, 1.0, 2.0, 4.0, 8.0}) {
            double from = std::max(0.0, seconds - back);
            if (!SeekTo(from)) return false;
            FSkipUntilUs = target;
            TFramePtr f;
            if (!ReadDecoded(f)) return from == 0.0; // nothing after the target
            if (f->pts <= target + slackUs || from == 0.0) {
                FPending = std::move(f);
                return true;
            }
        }
        return true;
    }

    bool NextTitleFrame(TFramePtr& frame) {
        if (FPending) {
            frame = std::move(FPending);
            return true;
        }
        return ReadDecoded(frame);
    }

    TFramePtr FPending;
    TTitle FTitle;
    TTitleReader FReader;
    AVIOContext* FIO = nullptr;
    std::mutex FLock;
};

class TDvdVideoStage : public TVideoStage, private TTitleStream {
public:
    bool Open(const TDvdStructure& dvd, const TTitle& title) {
        if (!OpenTitle(dvd, title, AVMEDIA_TYPE_VIDEO, 0)) return false;
        FRoot = dvd.Root;
        FillVideoInfo(FInput.get(), FStream, FInfo);
        FInfo[viDurationMs] = static_cast<uint32_t>(title.Length * 1000.0);
        return true;
    }
    bool NextFrame(TFramePtr& frame) override {
        std::lock_guard<std::mutex> g(FLock);
        if (!NextTitleFrame(frame)) return false;
        if (FSubtitles) FSubtitles->Draw(frame.get(), frame->pts);
        return true;
    }
    const uint32_t* Info() override { return FInfo.data(); }
    bool Seek(double seconds) override {
        std::lock_guard<std::mutex> g(FLock);
        bool ok = SeekTitle(seconds, FFrameStepUs);
        FSeekUs = SecondsToUs(std::max(0.0, seconds));
        ++FSeeks;
        if (FSubtitles) FSubtitles->Seek(FSeekUs);
        return ok;
    }
    double Duration() override { return FTitle.Length; }

    // Draws the sub-picture stream with that ID from the next picture on; 0 or an ID the title
    // does not have draws none.
    void SelectSubtitle(uint32_t id) {
        int64_t at = 0;
        unsigned seeks = 0;
        {
            std::lock_guard<std::mutex> g(FLock);
            if (FSubtitles ? FSubtitles->StreamID() == id : id == 0) return;
            at = FLastUs >= 0 ? FLastUs : FSeekUs;
            seeks = FSeeks;
        }
        std::unique_ptr<TDvdSubtitleTrack> track;
        bool present = std::any_of(FTitle.Subtitles.begin(), FTitle.Subtitles.end(),
                                   [&](const TSubtitleTrack& s) { return s.ID == id; });
        if (id && present) {
            track = std::make_unique<TDvdSubtitleTrack>();
            if (track->Open(FRoot, FTitle, id, StartUs()))
                track->Seek(at);
            else
                track.reset();
        }
        std::lock_guard<std::mutex> g(FLock);
        if (track && seeks != FSeeks) track->Seek(FSeekUs); // the pictures moved meanwhile
        FSubtitles = std::move(track);
    }

private:
    // The time the stage's clock counts from, on the demuxer's clock.
    int64_t StartUs() const {
        return FInput && FInput->start_time != AV_NOPTS_VALUE ? FInput->start_time : 0;
    }

    TVideoInfo FInfo{};
    std::string FRoot;
    std::unique_ptr<TDvdSubtitleTrack> FSubtitles;
    int64_t FSeekUs = 0; // where the last seek went
    unsigned FSeeks = 0; // seeks so far
};

class TDvdAudioStage : public TAudioStage, private TTitleStream {
public:
    bool Open(const TDvdStructure& dvd, const TTitle& title, uint32_t trackID) {
        if (!OpenTitle(dvd, title, AVMEDIA_TYPE_AUDIO, trackID)) return false;
        FillAudioInfo(FInput.get(), FStream, FInfo);
        FInfo[aiDurationMs] = static_cast<uint32_t>(title.Length * 1000.0);
        return true;
    }
    bool NextFrame(TFramePtr& frame) override {
        std::lock_guard<std::mutex> g(FLock);
        return NextTitleFrame(frame);
    }
    const uint32_t* Info() override { return FInfo.data(); }
    bool Seek(double seconds) override {
        std::lock_guard<std::mutex> g(FLock);
        return SeekTitle(seconds, AudioSlackUs);
    }
    double Duration() override { return FTitle.Length; }

    // Another track of the same title, from where the stream stands.
    bool SelectTrack(uint32_t trackID) {
        std::lock_guard<std::mutex> g(FLock);
        if (FStream && static_cast<uint32_t>(FStream->id) == trackID) return true;
        bool present = false;
        for (const auto& a : FTitle.Audio)
            present = present || a.ID == trackID;
        double at = FLastUs > 0 ? UsToSeconds(FLastUs) : 0;
        if (!present || !ChooseTrack(AVMEDIA_TYPE_AUDIO, trackID)) return false;
        FillAudioInfo(FInput.get(), FStream, FInfo);
        FInfo[aiDurationMs] = static_cast<uint32_t>(FTitle.Length * 1000.0);
        return SeekTitle(at, AudioSlackUs);
    }
    uint32_t TrackID() const { return FStream ? static_cast<uint32_t>(FStream->id) : 0; }

private:
    TAudioInfo FInfo{};
};

class TDvdDecoder : public THandleObject {
public:
    ~TDvdDecoder() override {
        if (VideoHandle) ReleaseHandle(VideoHandle);
        if (AudioHandle) ReleaseHandle(AudioHandle);
    }
    QZHandle VideoHandle = 0;
    QZHandle AudioHandle = 0;
    std::shared_ptr<TDvdVideoStage> Video;
    std::shared_ptr<TDvdAudioStage> Audio;
};

} // namespace

QZHandle CreateDvdDecoder(const char* path, const uint32_t* videoParams, const uint32_t* audioParams,
                          uint32_t* info) {
    if (!path || !videoParams) return 0;
    TDvdStructure dvd;
    if (!ReadDvdStructure(path, dvd)) return 0;
    uint32_t program = videoParams[dpwProgramID];
    if (program < 1 || program > dvd.Titles.size()) return 0;
    const TTitle& title = dvd.Titles[program - 1];
    if (!title.Available) return 0;

    auto video = std::make_shared<TDvdVideoStage>();
    if (!video->Open(dvd, title)) return 0;
    auto dec = std::make_shared<TDvdDecoder>();
    uint32_t track = audioParams ? audioParams[dpwAudioTrack] : 0;
    if (!track && !title.Audio.empty()) track = title.Audio[0].ID;
    auto audio = std::make_shared<TDvdAudioStage>();
    if (!title.Audio.empty() && audio->Open(dvd, title, track)) {
        dec->Audio = audio;
        dec->AudioHandle = RegisterHandle(audio);
    }
    if (info) std::memcpy(info, video->Info(), sizeof(TVideoInfo));
    // The chosen subtitle is the video block's; the audio block holds the title's first one.
    video->SelectSubtitle(videoParams[dpwSubtitle]);
    dec->Video = video;
    dec->VideoHandle = RegisterHandle(video);
    return RegisterHandle(dec);
}

void DestroyDvdDecoder(QZHandle h) {
    if (LookupAs<TDvdDecoder>(h)) ReleaseHandle(h);
}

int32_t SetDvdDecoderParam(QZHandle h, int32_t param, int32_t value) {
    auto dec = LookupAs<TDvdDecoder>(h);
    if (!dec) return 0;
    if (param == DvdParamAudioTrack)
        return dec->Audio && dec->Audio->SelectTrack(static_cast<uint32_t>(value)) ? 1 : 0;
    if (param == DvdParamSubtitle) {
        dec->Video->SelectSubtitle(static_cast<uint32_t>(value));
        return 1;
    }
    return 0;
}

QZHandle DvdVideoDecoder(QZHandle h) {
    auto dec = LookupAs<TDvdDecoder>(h);
    return dec ? dec->VideoHandle : 0;
}

QZHandle DvdAudioDecoder(QZHandle h) {
    auto dec = LookupAs<TDvdDecoder>(h);
    return dec ? dec->AudioHandle : 0;
}

} // namespace media::dvd
