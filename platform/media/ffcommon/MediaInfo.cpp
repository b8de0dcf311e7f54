#include "MediaInfo.h"

#include "FileDecoder.h"

#include <cstring>

namespace media::ff {

TMediaInfoRecord::~TMediaInfoRecord() {
    for (QZHandle h : Blocks)
        ReleaseHandle(h);
}

double GetDouble(const uint32_t* words, int at) {
    double d;
    std::memcpy(&d, words + at, 8);
    return d;
}

void PutDouble(uint32_t* words, int at, double value) {
    std::memcpy(words + at, &value, 8);
}

namespace {

std::string Tag(const AVDictionary* md, const char* key) {
    const AVDictionaryEntry* e = av_dict_get(md, key, nullptr, 0);
    return e && e->value ? e->value : "";
}

template <size_t N>
QZHandle Register(TMediaInfoRecord& rec, const std::vector<std::array<uint32_t, N>>& items) {
    if (items.empty()) return 0;
    QZHandle h = RegisterBlock(items.data(), items.size() * N * 4);
    if (h) rec.Blocks.push_back(h);
    return h;
}

} // namespace

std::unique_ptr<TMediaInfoRecord> ReadMediaInfo(const std::string& fileName, int /*streamIndex*/) {
    TInputDeadline deadline;
    TFormatInput in = OpenInput(fileName, &deadline);
    if (!in) return nullptr;
    AVFormatContext* ctx = in.get();

    // A video stream that cannot be decoded sanely (absurd size, no frame rate) marks the file
    // as corrupt; so does a file without any decodable picture or sound.
    bool any = false;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            if (!StreamUsable(st)) return nullptr;
            any = true;
        } else if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && StreamUsable(st)) {
            any = true;
        }
    }
    if (!any) return nullptr;

    auto rec = std::make_unique<TMediaInfoRecord>();
    double duration = ctx->duration > 0 ? UsToSeconds(ctx->duration) : 0;
    PutDouble(rec->Words.data(), miDuration, duration);
    rec->Words[miStreamCount] = ctx->nb_streams;

    struct TProgramStreams {
        uint32_t ID;
        std::vector<unsigned> Streams;
    };
    std::vector<TProgramStreams> programs;
    for (unsigned p = 0; p < ctx->nb_programs; ++p) {
        TProgramStreams ps{static_cast<uint32_t>(ctx->programs[p]->id), {}};
        for (unsigned i = 0; i < ctx->programs[p]->nb_stream_indexes; ++i)
            if (ctx->programs[p]->stream_index[i] < ctx->nb_streams)
                ps.Streams.push_back(ctx->programs[p]->stream_index[i]);
        if (!ps.Streams.empty()) programs.push_back(std::move(ps));
    }
    if (programs.empty()) {
        TProgramStreams all{1, {}};
        for (unsigned i = 0; i < ctx->nb_streams; ++i)
            all.Streams.push_back(i);
        programs.push_back(std::move(all));
    }

    std::vector<std::array<uint32_t, ProgramRecordWords>> progRecs;
    for (size_t p = 0; p < programs.size(); ++p) {
        std::vector<std::array<uint32_t, StreamRecordWords>> video, audio;
        std::vector<std::array<uint32_t, SubtitleRecordWords>> subs;
        for (unsigned idx : programs[p].Streams) {
            const AVStream* st = ctx->streams[idx];
            AVMediaType type = st->codecpar->codec_type;
            if (type == AVMEDIA_TYPE_SUBTITLE) {
                std::array<uint32_t, SubtitleRecordWords> s{};
                s[suID] = StreamIndexToID(static_cast<int>(idx));
                std::string name = Tag(st->metadata, "title");
                if (name.empty()) name = Tag(st->metadata, "language");
                PutUtf16(&s[suName], SubtitleNameUnits, name);
                subs.push_back(s);
                continue;
            }
            if ((type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) || !StreamUsable(st)) continue;
            std::array<uint32_t, StreamRecordWords> s{};
            s[srIndex] = idx;
            s[srTrackID] = StreamIndexToID(static_cast<int>(idx));
            s[srStreamID] = StreamIndexToID(static_cast<int>(idx));
            PutUtf16(&s[srName], StreamNameUnits, Tag(st->metadata, "language"));
            PutUtf16(&s[srName2], StreamName2Units, Tag(st->metadata, "title"));
            if (type == AVMEDIA_TYPE_VIDEO) {
                TVideoInfo vi;
                FillVideoInfo(ctx, st, vi);
                std::memcpy(&s[srVideoProps], vi.data(), sizeof vi);
                video.push_back(s);
            } else {
                TAudioInfo ai;
                FillAudioInfo(ctx, st, ai);
                std::memcpy(&s[srAudioProps], ai.data(), sizeof ai);
                audio.push_back(s);
            }
        }
        std::array<uint32_t, ProgramRecordWords> pr{};
        pr[prIndex] = static_cast<uint32_t>(p);
        pr[prID] = programs[p].ID;
        PutDouble(pr.data(), prDuration, duration);
        pr[prValue] =
            static_cast<uint32_t>(ctx->bit_rate > 0 && ctx->bit_rate < INT32_MAX ? ctx->bit_rate : 0);
        pr[prVideoCount] = static_cast<uint32_t>(video.size());
        pr[prAudioCount] = static_cast<uint32_t>(audio.size());
        pr[prVideoStreams] = Register(*rec, video);
        pr[prAudioStreams] = Register(*rec, audio);
        pr[prSubtitleCount] = static_cast<uint32_t>(subs.size());
        pr[prSubtitles] = Register(*rec, subs);
        progRecs.push_back(pr);
    }
    rec->Words[miProgramCount] = static_cast<uint32_t>(progRecs.size());
    rec->Words[miPrograms] = Register(*rec, progRecs);
    // Read no further: the next open of the file for its streams (a conversion, a preview) takes it.
    KeepProbedInput(fileName, std::move(in));
    return rec;
}

} // namespace media::ff
