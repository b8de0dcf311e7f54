#include "media/ffcommon/AudioProcessor.h"
#include "media/ffcommon/FileDecoder.h"
#include "media/ffcommon/MediaInfo.h"
#include "media/ffcommon/PacketShare.h"
#include "tests/platform/media/common/MediaEntries.h"
#include "tests/platform/media/common/MediaFixtures.h"
#include "tests/platform/rtl/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <random>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace media;
using namespace media::ff;
using namespace media::test;

namespace {

struct TExpect {
    TFixture Kind;
    int Video, Audio;
};

class DecMgr : public ::testing::TestWithParam<TExpect> {};

} // namespace

TEST_P(DecMgr, InformationMatchesTheDemuxer) {
    const TExpect e = GetParam();
    std::string path = FixturePath(e.Kind);
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(QZDecMgrInit(), 1);
    const uint32_t* rec = QZGetMediaInfo(path.c_str(), 0);
    ASSERT_NE(rec, nullptr);

    AVFormatContext* ctx = nullptr;
    ASSERT_EQ(avformat_open_input(&ctx, path.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(ctx, nullptr), 0);
    EXPECT_NEAR(GetDouble(rec, miDuration), ctx->duration / 1e6, 1e-6);
    ASSERT_EQ(rec[miProgramCount], 1u);
    auto* prog = static_cast<const uint32_t*>(BlockData(rec[miPrograms]));
    ASSERT_NE(prog, nullptr);
    EXPECT_EQ(prog[prID], 1u);
    EXPECT_NEAR(GetDouble(prog, prDuration), ctx->duration / 1e6, 1e-6);
    EXPECT_EQ(static_cast<int>(prog[prVideoCount]), e.Video);
    EXPECT_EQ(static_cast<int>(prog[prAudioCount]), e.Audio);
    if (e.Video) {
        auto* vs = static_cast<const uint32_t*>(BlockData(prog[prVideoStreams]));
        ASSERT_NE(vs, nullptr);
        const AVStream* st = ctx->streams[vs[srIndex]];
        EXPECT_EQ(st->codecpar->codec_type, AVMEDIA_TYPE_VIDEO);
        const uint32_t* props = vs + srVideoProps;
        EXPECT_EQ(props[viWidth], static_cast<uint32_t>(st->codecpar->width));
        EXPECT_EQ(props[viHeight], static_cast<uint32_t>(st->codecpar->height));
        TVideoInfo vi;
        std::memcpy(vi.data(), props, sizeof vi);
        EXPECT_NEAR(InfoFrameRate(vi), av_q2d(st->avg_frame_rate), 1e-6);
        EXPECT_EQ(vs[srStreamID], vs[srIndex] + 1);
    }
    if (e.Audio) {
        auto* as = static_cast<const uint32_t*>(BlockData(prog[prAudioStreams]));
        ASSERT_NE(as, nullptr);
        const AVStream* st = ctx->streams[as[srIndex]];
        EXPECT_EQ(st->codecpar->codec_type, AVMEDIA_TYPE_AUDIO);
        EXPECT_EQ(as[int(srAudioProps) + int(aiSampleRate)],
                  static_cast<uint32_t>(st->codecpar->sample_rate));
        EXPECT_EQ(as[int(srAudioProps) + int(aiChannels)],
                  static_cast<uint32_t>(st->codecpar->ch_layout.nb_channels));
        EXPECT_EQ(as[srTrackID], as[srIndex] + 1);
    }
    avformat_close_input(&ctx);
    size_t before = LiveHandleCount();
    QZFreeMediaInfo(rec);
    EXPECT_LT(LiveHandleCount(), before); // the record's blocks went with it
}

// Right after a file's information was read, the decoders take the input it was read from:
// every picture and the whole sound still come, from the start.
TEST_P(DecMgr, DecodersGivePicturesAndSound) {
    const TExpect e = GetParam();
    std::string path = FixturePath(e.Kind);
    for (bool afterInformation : {false, true}) {
        SCOPED_TRACE(afterInformation ? "right after the information" : "opened afresh");
        if (afterInformation) {
            const uint32_t* rec = QZGetMediaInfo(path.c_str(), 0);
            ASSERT_NE(rec, nullptr);
            QZFreeMediaInfo(rec);
        }
        uint32_t params[9] = {0, 1, 0, 0, 0, 0, 0, 0, 0};
        uint32_t vinfo[10] = {}, ainfo[8] = {};
        uint32_t v = QVDCreate(path.c_str(), 0, vinfo, params);
        uint32_t a = QADCreate(path.c_str(), 0, ainfo, params);
        EXPECT_EQ(v != 0, e.Video > 0);
        EXPECT_EQ(a != 0, e.Audio > 0);
        if (v) {
            EXPECT_EQ(vinfo[viWidth], 320u);
            EXPECT_EQ(QVDGetVideoInfo(v)[viHeight], 240u);
            TBitmapInfoHeader h{};
            const uint8_t* bits = nullptr;
            double t = -1, first = -1;
            int frames = 0;
            while (QVDGetNextFrame(v, 32, &h, &bits, &t))
                if (frames++ == 0) first = t;
            EXPECT_EQ(frames, 50);
            EXPECT_NEAR(first, 0.0, 0.01);
            EXPECT_EQ(h.biWidth, 320);
            EXPECT_EQ(h.biHeight, 240);
            EXPECT_GE(t, 1.95);
            EXPECT_LE(t, 2.0);
        }
        if (a) {
            EXPECT_EQ(ainfo[aiSampleRate], 44100u);
            const uint8_t* data = nullptr;
            double t = 0;
            uint64_t bytes = 0;
            while (uint32_t n = QADGetNextSamples(a, &data, &t))
                bytes += n;
            EXPECT_NEAR(bytes / 4.0 / 44100.0, 2.0, 0.1);
        }
        QVDDestroy(v);
        QADDestroy(a);
    }
}

// The sound decoder probes without the pictures; what it reports must still be what a probe of
// every stream finds.
TEST_P(DecMgr, SoundDecoderReportsWhatAFullProbeFinds) {
    const TExpect e = GetParam();
    if (!e.Audio) GTEST_SKIP() << "no sound";
    const std::string path = FixturePath(e.Kind);
    uint32_t params[9] = {0, 1, 0, 0, 0, 0, 0, 0, 0};
    TAudioInfo decoded{};
    uint32_t a = QADCreate(path.c_str(), 0, decoded.data(), params);
    ASSERT_NE(a, 0u);
    QADDestroy(a);

    TInputDeadline deadline;
    TFormatInput full = OpenInput(path, &deadline, TProbeStreams::All);
    ASSERT_TRUE(full);
    const int si = ChooseStream(full.get(), AVMEDIA_TYPE_AUDIO, 0, 0);
    ASSERT_GE(si, 0);
    TAudioInfo probed{};
    FillAudioInfo(full.get(), full->streams[si], probed);
    EXPECT_EQ(decoded, probed);
}

INSTANTIATE_TEST_SUITE_P(Files, DecMgr,
                         ::testing::Values(TExpect{TFixture::Mp4, 1, 1}, TExpect{TFixture::Avi, 1, 1},
                                           TExpect{TFixture::Mkv, 1, 1}, TExpect{TFixture::Wav, 0, 1},
                                           TExpect{TFixture::Mp3, 0, 1}, TExpect{TFixture::VideoOnly, 1, 0},
                                           TExpect{TFixture::AudioOnly, 0, 1}));

TEST(DecMgrBadInput, NotMediaTruncatedAbsurdAndRatelessFilesFailCleanly) {
    std::string dir = MakeTempFolder("decmgr");
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    std::string text = "this is not a media file\n";
    files.push_back({"text.mp4", {text.begin(), text.end()}});
    auto mp4 = ReadFileBytes(FixturePath(TFixture::Mp4));
    files.push_back({"cut.mp4", {mp4.begin(), mp4.begin() + 2000}}); // the index is at the end
    std::string huge = "YUV4MPEG2 W100000 H100000 F25:1 Ip A1:1 C420jpeg\nFRAME\n";
    files.push_back({"huge.y4m", {huge.begin(), huge.end()}});
    files.push_back({"empty.avi", {}});
    for (const auto& [name, bytes] : files) {
        std::string path = dir + "/" + name;
        WriteFileBytes(path, bytes);
        EXPECT_EQ(QZGetMediaInfo(path.c_str(), 0), nullptr) << name;
        uint32_t info[10] = {};
        EXPECT_EQ(QVDCreate(path.c_str(), 0, info, nullptr), 0u) << name;
    }
    EXPECT_EQ(QZGetMediaInfo(nullptr, 0), nullptr);
    EXPECT_EQ(QZGetMediaInfo((dir + "/missing.mp4").c_str(), 0), nullptr);
    QZFreeMediaInfo(nullptr); // nothing happens
    QVDDestroy(0);
    EXPECT_EQ(QVDGetVideoInfo(0), nullptr);
    EXPECT_EQ(QZCreateDVDDecoder("/nowhere", nullptr, nullptr, nullptr), 0u);
    RemoveFolder(dir);
}

TEST(DecMgrFlags, UnknownLengthIsFlagged) {
    for (auto [kind, flags] :
         {std::pair{TFixture::RawH264, InfoFlagUnknownLength}, std::pair{TFixture::Mp4, 0u}}) {
        uint32_t info[10] = {};
        uint32_t v = QVDCreate(FixturePath(kind).c_str(), 0, info, nullptr);
        ASSERT_NE(v, 0u);
        EXPECT_EQ(info[viFlags], flags);
        EXPECT_EQ(info[viWidth], 320u);
        QVDDestroy(v);
    }
}

// FFmpeg's demuxers always guess some rate, so a stream without one is built by hand.
TEST(DecMgrBadInput, StreamsWithoutFrameRateOrWithAbsurdSizeAreUnusable) {
    AVFormatContext* ctx = avformat_alloc_context();
    AVStream* st = avformat_new_stream(ctx, nullptr);
    st->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    st->codecpar->codec_id = AV_CODEC_ID_MPEG4;
    st->codecpar->width = 320;
    st->codecpar->height = 240;
    st->avg_frame_rate = st->r_frame_rate = {25, 1};
    EXPECT_TRUE(StreamUsable(st));
    st->avg_frame_rate = st->r_frame_rate = {0, 1};
    EXPECT_FALSE(StreamUsable(st));
    st->avg_frame_rate = {25, 1};
    st->codecpar->width = 100000;
    EXPECT_FALSE(StreamUsable(st));
    avformat_free_context(ctx);
}

// Corrupt containers: bytes of real files flipped, cut and repeated by a fixed-seed generator.
// Every call must end (a bounded effort per file) without crashing.
TEST(DecMgrBadInput, CorruptContainersNeverCrashOrHang) {
    std::string dir = MakeTempFolder("decfuzz");
    std::mt19937 rng(1234);
    const TFixture seeds[] = {TFixture::Mp4, TFixture::Avi, TFixture::Mkv, TFixture::Mp3, TFixture::Wav};
    int iterations = 0;
    for (int round = 0; round < 8; ++round) {
        for (TFixture seed : seeds) {
            auto bytes = ReadFileBytes(FixturePath(seed));
            ASSERT_FALSE(bytes.empty());
            int flips = 1 + static_cast<int>(rng() % 40);
            for (int i = 0; i < flips; ++i) {
                size_t at = rng() % std::min<size_t>(bytes.size(), i % 2 ? bytes.size() : 4096);
                bytes[at] = static_cast<uint8_t>(rng());
            }
            if (rng() % 3 == 0) bytes.resize(rng() % bytes.size());
            std::string path = dir + "/fuzz" + std::to_string(iterations++) +
                               FixturePath(seed).substr(FixturePath(seed).rfind('.'));
            WriteFileBytes(path, bytes);
            if (const uint32_t* rec = QZGetMediaInfo(path.c_str(), 0)) QZFreeMediaInfo(rec);
            uint32_t vi[10], ai[8];
            uint32_t v = QVDCreate(path.c_str(), 0, vi, nullptr);
            uint32_t a = QADCreate(path.c_str(), 0, ai, nullptr);
            TBitmapInfoHeader h;
            const uint8_t* bits;
            double t;
            for (int n = 0; n < 200 && QVDGetNextFrame(v, 24, &h, &bits, &t); ++n) {
                EXPECT_GT(h.biWidth, 0);
            }
            const uint8_t* data;
            for (int n = 0; n < 400 && QADGetNextSamples(a, &data, &t); ++n) {
            }
            QVDDestroy(v);
            QADDestroy(a);
            std::remove(path.c_str());
        }
    }
    EXPECT_EQ(iterations, 40);
    RemoveFolder(dir);
}

// The volume filter works in floats: the processor's output must still be the sample format
// its information words promise, with and without a volume change.
TEST(AudioProcessorFormat, VolumeKeepsThePromisedSampleFormat) {
    for (int32_t volume : {100, 50, 0}) {
        for (int32_t bits : {16, 0}) {
            auto decoder = std::make_shared<media::ff::TFileAudioDecoder>();
            ASSERT_TRUE(decoder->Open(FixturePath(TFixture::Wav), nullptr));
            media::ff::TFramePtr probe = media::ff::NewFrame();
            auto source = std::make_shared<media::ff::TFileAudioDecoder>();
            ASSERT_TRUE(source->Open(FixturePath(TFixture::Wav), nullptr));
            ASSERT_TRUE(source->NextFrame(probe));
            media::ff::TAudioProcessor p(decoder, 0, 0, bits, false);
            p.SetVolume(volume);
            media::ff::TFramePtr frame;
            ASSERT_TRUE(p.NextFrame(frame)) << volume << "/" << bits;
            int want = bits == 16 ? AV_SAMPLE_FMT_S16 : probe->format;
            EXPECT_EQ(frame->format, want) << "volume " << volume << ", bits " << bits;
        }
    }
}

// The input kept after a file's information was read serves only the next open of that very
// file for all its streams; a file changed or replaced since is opened afresh.
TEST(KeptInput, ServesOnlyTheNextOpenOfTheSameUnchangedFile) {
    const std::string dir = MakeTempFolder("kept-input");
    const std::string clip = dir + "/clip.mp4", other = dir + "/other.mp4";
    const auto twoSeconds = ReadFileBytes(FixturePath(TFixture::Mp4));
    const auto sixSeconds = ReadFileBytes(FixturePath(TFixture::Long));
    WriteFileBytes(other, twoSeconds);
    int marker = 0;
    // Keeps an input of the clip marked as ours.
    auto keep = [&] {
        TInputDeadline deadline;
        TFormatInput in = OpenInput(clip, &deadline);
        ASSERT_TRUE(in);
        in->opaque = &marker;
        KeepProbedInput(clip, std::move(in));
    };
    auto taken = [&](const TFormatInput& in) { return in && in->opaque == &marker; };
    struct TCase {
        const char* Name;
        std::function<void()> Change;
        double Seconds; // the clip's length as opened after the change (0: cannot be opened)
    };
    const TCase cases[] = {
        {"rewritten in place", [&] { WriteFileBytes(clip, twoSeconds); }, 2},
        {"replaced by a rename",
         [&] {
             WriteFileBytes(dir + "/new.mp4", twoSeconds);
             ASSERT_EQ(std::rename((dir + "/new.mp4").c_str(), clip.c_str()), 0);
         },
         2},
        {"touched",
         [&] {
             timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
             ASSERT_EQ(utimensat(AT_FDCWD, clip.c_str(), times, 0), 0);
         },
         6},
        {"removed", [&] { std::remove(clip.c_str()); }, 0},
    };
    TInputDeadline deadline;
    // Unchanged: taken once, by an open of every stream of that file only.
    WriteFileBytes(clip, sixSeconds);
    keep();
    EXPECT_FALSE(taken(OpenInput(other, &deadline)));
    EXPECT_FALSE(taken(OpenInput(clip, &deadline, TProbeStreams::SoundOnly)));
    TFormatInput first = OpenInput(clip, &deadline);
    EXPECT_TRUE(taken(first));
    EXPECT_FALSE(taken(OpenInput(clip, &deadline)));
    // Its reads answer to the new opener's deadline, not to the one it was probed under.
    ASSERT_TRUE(first);
    deadline.Until = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    TPacketPtr packet = NewPacket();
    int read = 0;
    while ((read = av_read_frame(first.get(), packet.get())) >= 0)
        av_packet_unref(packet.get());
    EXPECT_EQ(read, AVERROR_EXIT) << "the reads went on past the opener's deadline";
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFileBytes(clip, sixSeconds);
        keep();
        c.Change();
        TFormatInput in = OpenInput(clip, &deadline);
        EXPECT_FALSE(taken(in));
        if (c.Seconds == 0) {
            EXPECT_FALSE(in);
        } else {
            ASSERT_TRUE(in);
            EXPECT_NEAR(in->duration / 1e6, c.Seconds, 0.2);
        }
    }
    RemoveFolder(dir);
}

namespace {

// Everything a picture and a sound decoder of a file give, hashed, as read in one order.
struct TDecoded {
    int Pictures = 0;
    double LastPicture = -1;
    uint64_t PictureHash = 1469598103934665603ull, SoundHash = 1469598103934665603ull;
    uint64_t SoundBytes = 0;
};

void HashInto(uint64_t& h, const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 1099511628211ull;
}

// Opens of one file, read off an inotify watch after every step: the watch merges an open
// into one still unread just before it.
struct TOpenCount {
    int Watch = -1;
    int Opens = 0;
    void Drain() {
        alignas(inotify_event) char events[4096];
        for (ssize_t n; Watch >= 0 && (n = read(Watch, events, sizeof events)) > 0;)
            for (char* p = events; p < events + n;
                 p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
                Opens += (reinterpret_cast<inotify_event*>(p)->mask & IN_OPEN) ? 1 : 0;
    }
};

enum class TOrder { InTurns, PicturesFirst, SoundFirst, SeekFirst, SomeSoundThenPictures };

// Opens the decoders (the pictures' first, as a task does, or the sound's first, so that nothing
// is shared) and reads them to their ends in the order given.
TDecoded DecodeBoth(const std::string& path, TOrder order, bool soundOpenedFirst,
                    TOpenCount* count = nullptr) {
    auto step = [&] {
        if (count) count->Drain();
    };
    uint32_t params[9] = {0, 1, 0, 0, 0, 0, 0, 0, 0};
    uint32_t vinfo[10] = {}, ainfo[8] = {};
    uint32_t v = 0, a = 0;
    if (soundOpenedFirst) a = QADCreate(path.c_str(), 0, ainfo, params);
    step();
    v = QVDCreate(path.c_str(), 0, vinfo, params);
    step();
    if (!soundOpenedFirst) a = QADCreate(path.c_str(), 0, ainfo, params);
    step();
    TDecoded d;
    EXPECT_NE(v, 0u);
    EXPECT_NE(a, 0u);
    if (!v || !a) return d;
    if (order == TOrder::SeekFirst) {
        EXPECT_EQ(QVDSeek(v, 0.5), 1);
        step();
        EXPECT_EQ(QADSeek(a, 0.5), 1);
        step();
    }
    auto picture = [&] {
        TBitmapInfoHeader h{};
        const uint8_t* bits = nullptr;
        double t = -1;
        const bool got = QVDGetNextFrame(v, 32, &h, &bits, &t);
        step();
        if (!got) return false;
        ++d.Pictures;
        d.LastPicture = t;
        HashInto(d.PictureHash, bits, static_cast<size_t>(h.biWidth) * std::abs(h.biHeight) * 4);
        return true;
    };
    auto sound = [&] {
        const uint8_t* data = nullptr;
        double t = 0;
        const uint32_t n = QADGetNextSamples(a, &data, &t);
        step();
        if (!n) return false;
        d.SoundBytes += n;
        HashInto(d.SoundHash, data, n);
        return true;
    };
    if (order == TOrder::SomeSoundThenPictures) {
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(sound());
        while (picture()) {
        }
        while (sound()) {
        }
    } else if (order == TOrder::SoundFirst) {
        while (sound()) {
        }
        while (picture()) {
        }
    } else if (order == TOrder::PicturesFirst) {
        while (picture()) {
        }
        while (sound()) {
        }
    } else {
        bool morePictures = true, moreSound = true;
        while (morePictures || moreSound) {
            if (morePictures) morePictures = picture();
            for (int i = 0; i < 2 && moreSound; ++i)
                moreSound = sound();
        }
    }
    QVDDestroy(v);
    QADDestroy(a);
    return d;
}

} // namespace

// A task reads its source once: the file's information, then its pictures and its sound from
// that one open, in whatever order the two are read. A seek gives the sound an input of its own,
// and so does falling too far behind the pictures (the pictures likewise behind the sound): it
// goes on from where it was. Either way each decoder gives what it gives when opened alone.
TEST(OneOpen, PicturesAndSoundComeFromTheInputTheInformationWasReadFrom) {
    const std::string dir = MakeTempFolder("one-open");
    struct TCase {
        const char* Name;
        TOrder Order;
        int Opens;
        size_t QueueBound = 0; // bytes that may wait for a reader (0: the default)
    };
    const TCase cases[] = {{"in turns", TOrder::InTurns, 1},
                           {"pictures first", TOrder::PicturesFirst, 1},
                           {"sound first", TOrder::SoundFirst, 1},
                           {"both seek first", TOrder::SeekFirst, 2},
                           {"sound left behind", TOrder::SomeSoundThenPictures, 2, 4096},
                           {"pictures left behind", TOrder::SoundFirst, 2, 4096}};
    for (TFixture kind : {TFixture::Mp4, TFixture::Mkv, TFixture::Avi, TFixture::Long}) {
        const std::string source = FixturePath(kind);
        const std::string clip = dir + "/clip" + source.substr(source.rfind('.'));
        WriteFileBytes(clip, ReadFileBytes(source));
        for (const TCase& c : cases) {
            SCOPED_TRACE(source + ", " + c.Name);
            SetQueuedBytesLimit(c.QueueBound);
            const TDecoded alone = DecodeBoth(clip, c.Order, true);
            TOpenCount count;
            count.Watch = inotify_init1(IN_NONBLOCK);
            ASSERT_GE(count.Watch, 0);
            ASSERT_GE(inotify_add_watch(count.Watch, clip.c_str(), IN_OPEN), 0);
            const uint32_t* rec = QZGetMediaInfo(clip.c_str(), 0);
            ASSERT_NE(rec, nullptr);
            QZFreeMediaInfo(rec);
            count.Drain();
            const TDecoded shared = DecodeBoth(clip, c.Order, false, &count);
            close(count.Watch);
            EXPECT_EQ(count.Opens, c.Opens);
            EXPECT_GT(shared.Pictures, 0);
            EXPECT_GT(shared.SoundBytes, 0u);
            EXPECT_EQ(shared.Pictures, alone.Pictures);
            EXPECT_EQ(shared.LastPicture, alone.LastPicture);
            EXPECT_EQ(shared.PictureHash, alone.PictureHash);
            EXPECT_EQ(shared.SoundBytes, alone.SoundBytes);
            EXPECT_EQ(shared.SoundHash, alone.SoundHash);
        }
    }
    SetQueuedBytesLimit(0);
    RemoveFolder(dir);
}
