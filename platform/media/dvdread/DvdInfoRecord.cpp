#include "DvdInfoRecord.h"

#include "media/ffcommon/FFCommon.h"
#include "media/ffcommon/Stages.h"

#include <array>
#include <cstring>
#include <numeric>

namespace media::dvd {

using namespace media::ff;

namespace {

template <size_t N>
QZHandle Register(TMediaInfoRecord& rec, const std::vector<std::array<uint32_t, N>>& items) {
    if (items.empty()) return 0;
    QZHandle h = RegisterBlock(items.data(), items.size() * sizeof(items[0]));
    if (h) rec.Blocks.push_back(h);
    return h;
}

uint32_t AudioCodec(TAudioFormat f) {
    switch (f) {
    case TAudioFormat::AC3:
        return MakeFourCC("ac3");
    case TAudioFormat::MPEG1:
    case TAudioFormat::MPEG2:
        return MakeFourCC("mp2");
    case TAudioFormat::LPCM:
        return MakeFourCC("pcm");
    case TAudioFormat::DTS:
        return MakeFourCC("dts");
    default:
        return 0;
    }
}

} // namespace

std::unique_ptr<TMediaInfoRecord> BuildInfoRecord(const TDvdStructure& dvd) {
    auto rec = std::make_unique<TMediaInfoRecord>();
    double total = 0;
    std::vector<std::array<uint32_t, ProgramRecordWords>> programs;
    for (size_t i = 0; i < dvd.Titles.size(); ++i) {
        const TTitle& t = dvd.Titles[i];
        total += t.Length;
        const uint32_t durationMs = static_cast<uint32_t>(t.Length * 1000.0);

        std::array<uint32_t, StreamRecordWords> v{};
        v[srIndex] = 0;
        v[srTrackID] = v[srStreamID] = 0x1E0;
        TVideoInfo vi{};
        vi[viWidth] = static_cast<uint32_t>(t.Video.Width);
        vi[viHeight] = static_cast<uint32_t>(t.Video.Height);
        SetInfoFrameRate(vi, t.Video.FrameRate);
        vi[viDurationMs] = durationMs;
        vi[viCodec] = MakeFourCC(t.Video.MpegVersion == 1 ? "mpeg1video" : "mpeg2video");
        // Sample aspect from the display aspect: (ax * h) : (ay * w), reduced.
        uint32_t num = static_cast<uint32_t>(t.Video.AspectX * t.Video.Height);
        uint32_t den = static_cast<uint32_t>(t.Video.AspectY * t.Video.Width);
        uint32_t g = std::gcd(num, den);
        vi[viAspectNum] = g ? num / g : 1;
        vi[viAspectDen] = g ? den / g : 1;
        std::memcpy(&v[srVideoProps], vi.data(), sizeof vi);
        std::vector<std::array<uint32_t, StreamRecordWords>> video{v};

        std::vector<std::array<uint32_t, StreamRecordWords>> audio;
        for (size_t a = 0; a < t.Audio.size(); ++a) {
            const TAudioTrack& tr = t.Audio[a];
            std::array<uint32_t, StreamRecordWords> s{};
            s[srIndex] = static_cast<uint32_t>(a);
            s[srTrackID] = s[srStreamID] = tr.ID;
            PutUtf16(&s[srName], StreamNameUnits, AudioTrackText(tr));
            TAudioInfo ai{};
            ai[aiSampleRate] = static_cast<uint32_t>(tr.SampleRate);
            ai[aiChannels] = static_cast<uint32_t>(tr.Channels);
            ai[aiBits] = static_cast<uint32_t>(tr.Bits);
            ai[aiCodec] = AudioCodec(tr.Format);
            ai[aiDurationMs] = durationMs;
            std::memcpy(&s[srAudioProps], ai.data(), sizeof ai);
            audio.push_back(s);
        }

        std::vector<std::array<uint32_t, SubtitleRecordWords>> subs;
        for (size_t k = 0; k < t.Subtitles.size(); ++k) {
            std::array<uint32_t, SubtitleRecordWords> s{};
            s[suID] = t.Subtitles[k].ID;
            PutUtf16(&s[suName], SubtitleNameUnits, SubtitleText(t.Subtitles[k], static_cast<int>(k)));
            subs.push_back(s);
        }

        std::array<uint32_t, ProgramRecordWords> p{};
        p[prIndex] = static_cast<uint32_t>(i);
        p[prID] = ProgramIDOfTitle(static_cast<int>(i));
        PutDouble(p.data(), prDuration, t.Length);
        p[prVideoCount] = 1;
        p[prAudioCount] = static_cast<uint32_t>(audio.size());
        p[prVideoStreams] = Register(*rec, video);
        p[prAudioStreams] = Register(*rec, audio);
        p[prSubtitleCount] = static_cast<uint32_t>(subs.size());
        p[prSubtitles] = Register(*rec, subs);
        programs.push_back(p);
    }
    PutDouble(rec->Words.data(), miDuration, total);
    rec->Words[miProgramCount] = static_cast<uint32_t>(programs.size());
    rec->Words[miPrograms] = Register(*rec, programs);
    return rec;
}

} // namespace media::dvd
