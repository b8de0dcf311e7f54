#include "DvdDecoder.h"

#include "DvdQuietOpen.h"
#include "DvdStructure.h"
#include "media/ffcommon/FileDecoder.h"

#include <dvdread/dvd_reader.h>

#include <algorithm>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavutil/mem.h>
}

namespace media::dvd {

using namespace media::ff;

namespace {

constexpr int BlockBytes = DVD_VIDEO_LB_LEN;
constexpr int ChunkBlocks = 32;
// An audio frame may start this much after a seek target.
constexpr int64_t AudioSlackUs = 100000;

// The title's cells, in play order, as one byte stream read through libdvdread.
class TTitleReader {
public:
    ~TTitleReader() {
        if (FFile) DVDCloseFile(FFile);
        if (FDvd) DVDClose(FDvd);
    }

    bool Open(const std::string& root, int set, const std::vector<TCellRange>& cells) {
        FDvd = OpenQuietReader(root);
        if (!FDvd) return false;
        FFile = DVDOpenFile(FDvd, set, DVD_READ_TITLE_VOBS);
        if (!FFile) return false;
        ssize_t blocks = DVDFileSize(FFile);
        for (const auto& c : cells) {
            if (c.FirstSector > c.LastSector || static_cast<ssize_t>(c.LastSector) >= blocks) return false;
            FCells.push_back({c.FirstSector, c.LastSector, FTotal});
            FTotal += int64_t(c.LastSector - c.FirstSector + 1) * BlockBytes;
        }
        return FTotal > 0;
    }

    int Read(uint8_t* buf, int size) {
        int done = 0;
        while (done < size && FPos < FTotal) {
            // The block holding FPos and the blocks after it inside the same cell.
            auto it = std::upper_bound(FCells.begin(), FCells.end(), FPos,
                                       [](int64_t pos, const TCell& c) { return pos < c.Offset; });
            const TCell& cell = *(it - 1);
            int64_t inCell = FPos - cell.Offset;
            uint32_t block = cell.First + static_cast<uint32_t>(inCell / BlockBytes);
            int skip = static_cast<int>(inCell % BlockBytes);
            int count = static_cast<int>(std::min<int64_t>(ChunkBlocks, cell.Last - block + 1));
            if (DVDReadBlocks(FFile, static_cast<int>(block), count, FChunk) != count) break;
            int bytes = std::min(count * BlockBytes - skip, size - done);
            std::memcpy(buf + done, FChunk + skip, bytes);
            done += bytes;
            FPos += bytes;
        }
        return done > 0 ? done : AVERROR_EOF;
    }

    int64_t Seek(int64_t offset, int whence) {
        whence &= ~AVSEEK_FORCE;
        if (whence == AVSEEK_SIZE) return FTotal;
        int64_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? FPos + offset : FTotal + offset;
        if (to < 0 || to > FTotal) return AVERROR(EINVAL);
        FPos = to;
        return FPos;
    }

private:
    struct TCell {
        uint32_t First, Last;
        int64_t Offset; // of the cell's first byte in the stream
    };
    dvd_reader_t* FDvd = nullptr;
    dvd_file_t* FFile = nullptr;
    std::vector<TCell> FCells;
    int64_t FTotal = 0, FPos = 0;
    uint8_t FChunk[ChunkBlocks * BlockBytes];
};

int ReadPacket(void* opaque, uint8_t* buf, int size) {
    return static_cast<TTitleReader*>(opaque)->Read(buf, size);
}
int64_t SeekStream(void* opaque, int64_t offset, int whence) {
    return static_cast<TTitleReader*>(opaque)->Seek(offset, whence);
}

// One stream of a title through the MPEG program-stream demuxer (no other demuxer is tried
// on the disc's data), decoded by the shared file-decoder logic.
class TTitleStream : protected TFileDecoder {
protected:
    ~TTitleStream() {
        FCodec.reset();
        FInput.reset(); // before the reader and its I/O context go
        if (FIO) {
            av_freep(&FIO->buffer);
            avio_context_free(&FIO);
        }
    }

    bool OpenTitle(const TDvdStructure& dvd, const TTitle& title, AVMediaType type, uint32_t trackID) {
        QuietLogs();
        FTitle = title;
        if (!FReader.Open(dvd.Root, title.TitleSet, title.Cells)) return false;
        constexpr int IOBytes = ChunkBlocks * BlockBytes;
        auto* buffer = static_cast<uint8_t*>(av_malloc(IOBytes));
        if (!buffer) return false;
        FIO = avio_alloc_context(buffer, IOBytes, 0, &FReader, ReadPacket, nullptr, SeekStream);
        if (!FIO) {
            av_free(buffer);
            return false;
        }
        AVFormatContext* ctx = avformat_alloc_context();
        if (!ctx) return false;
        ctx->pb = FIO;
        ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
        const AVInputFormat* mpeg = av_find_input_format("mpeg");
        AVDictionary* opts = nullptr;
        av_dict_set(&opts, "probesize", "10000000", 0);
        av_dict_set(&opts, "analyzeduration", "10000000", 0);
        int r = avformat_open_input(&ctx, nullptr, mpeg, &opts);
        av_dict_free(&opts);
        if (r < 0) return false; // ctx freed
        FInput.reset(ctx);
        if (avformat_find_stream_info(ctx, nullptr) < 0) return false;
        return ChooseTrack(type, trackID);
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
        FillVideoInfo(FInput.get(), FStream, FInfo);
        FInfo[viDurationMs] = static_cast<uint32_t>(title.Length * 1000.0);
        return true;
    }
    bool NextFrame(TFramePtr& frame) override {
        std::lock_guard<std::mutex> g(FLock);
        return NextTitleFrame(frame);
    }
    const uint32_t* Info() override { return FInfo.data(); }
    bool Seek(double seconds) override {
        std::lock_guard<std::mutex> g(FLock);
        return SeekTitle(seconds, FFrameStepUs);
    }
    double Duration() override { return FTitle.Length; }

private:
    TVideoInfo FInfo{};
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
    std::shared_ptr<TDvdAudioStage> Audio;
    int32_t SubtitleID = 0; // kept for the caller; subtitles are not drawn into the pictures
};

} // namespace

QZHandle CreateDvdDecoder(const char* path, const uint32_t* videoParams, const uint32_t* audioParams,
                          uint32_t* info) {
    if (!path || !videoParams) return 0;
    TDvdStructure dvd;
    if (!ReadDvdStructure(path, dvd)) return 0;
    uint32_t program = videoParams[dpProgramID];
    if (program < 1 || program > dvd.Titles.size()) return 0;
    const TTitle& title = dvd.Titles[program - 1];
    if (!title.Available) return 0;

    auto video = std::make_shared<TDvdVideoStage>();
    if (!video->Open(dvd, title)) return 0;
    auto dec = std::make_shared<TDvdDecoder>();
    uint32_t track = audioParams ? audioParams[dpAudioTrackID] : 0;
    if (!track && !title.Audio.empty()) track = title.Audio[0].ID;
    auto audio = std::make_shared<TDvdAudioStage>();
    if (!title.Audio.empty() && audio->Open(dvd, title, track)) {
        dec->Audio = audio;
        dec->AudioHandle = RegisterHandle(audio);
    }
    if (info) std::memcpy(info, video->Info(), sizeof(TVideoInfo));
    dec->VideoHandle = RegisterHandle(video);
    dec->SubtitleID = audioParams ? static_cast<int32_t>(audioParams[dpSubtitleID]) : 0;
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
        dec->SubtitleID = value;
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
