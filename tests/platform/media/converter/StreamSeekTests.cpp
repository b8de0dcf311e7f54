// Seeks and cut conversions in sources as cameras and recorders write them: transport streams
// without an index, B-frames (so a key frame's decode time lies before its picture's), key
// frames seconds apart and times that start at 1.4 s. The picture after a seek is checked
// against the same picture decoded from the start. And streams whose times jump, as recordings
// joined into one file are.
#include "media/ffcommon/EncodeJob.h"
#include "media/ffcommon/FileDecoder.h"
#include "media/ffcommon/FourCCTable.h"
#include "media/ffcommon/MediaInfo.h"
#include "media/ffcommon/VideoProcessor.h"
#include "tests/platform/media/common/EncodeRecords.h"
#include "tests/platform/media/common/MediaEntries.h"
#include "tests/platform/media/common/MediaFixtures.h"
#include "tests/platform/rtl/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace media;
using namespace media::ff;
using namespace media::test;

// Named: the test programs compile their sources as one unit.
namespace streamseek {

// One decoded picture: its time and its brightness plane, packed.
struct TSeenPicture {
    int64_t Us = 0;
    std::vector<uint8_t> Luma;
};

TSeenPicture Picture(const AVFrame* f) {
    TSeenPicture p;
    p.Us = f->pts;
    p.Luma.resize(static_cast<size_t>(f->width) * f->height);
    for (int y = 0; y < f->height; ++y)
        std::memcpy(p.Luma.data() + static_cast<size_t>(y) * f->width, f->data[0] + y * f->linesize[0],
                    f->width);
    return p;
}

// Every picture of a file, decoded from its start without a seek.
std::vector<TSeenPicture> AllPictures(const std::string& file) {
    std::vector<TSeenPicture> all;
    TFileVideoDecoder video;
    if (!video.Open(file, nullptr)) return all;
    TFramePtr f = NewFrame();
    while (video.NextFrame(f)) {
        all.push_back(Picture(f.get()));
        av_frame_unref(f.get());
    }
    return all;
}

// The mean difference of two brightness planes of the same size.
double Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 255;
    long sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(a[i] - b[i]);
    return static_cast<double>(sum) / static_cast<double>(a.size());
}

// The time of the source picture most like the one given.
double NearestSourceTime(const std::vector<TSeenPicture>& source, const std::vector<uint8_t>& luma) {
    double best = 1e9, at = -1;
    for (const auto& p : source) {
        const double d = Difference(p.Luma, luma);
        if (d < best) {
            best = d;
            at = p.Us / 1e6;
        }
    }
    return at;
}

// The encoder's default preset (B-frames), key frames every gop pictures, 25 a second.
std::vector<std::string> CameraClip(int seconds, const std::string& gop, bool sound,
                                    const std::vector<std::string>& codec,
                                    const std::vector<std::string>& out) {
    const std::string d = std::to_string(seconds);
    std::vector<std::string> args = {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=" + d};
    if (sound) {
        for (const char* a : {"-f", "lavfi", "-i"})
            args.emplace_back(a);
        args.push_back("sine=frequency=440:sample_rate=48000:duration=" + d);
    }
    args.insert(args.end(), codec.begin(), codec.end());
    for (const std::string& a : {std::string("-g"), gop, std::string("-pix_fmt"), std::string("yuv420p")})
        args.push_back(a);
    if (sound)
        for (const char* a : {"-c:a", "aac"})
            args.emplace_back(a);
    args.insert(args.end(), out.begin(), out.end());
    return args;
}

const std::vector<std::string> X264 = {"-c:v", "libx264"};
const std::vector<std::string> X264Fastest = {"-c:v", "libx264", "-preset", "ultrafast"};
const std::vector<std::string> Mpeg2 = {"-c:v", "mpeg2video", "-bf", "2", "-q:v", "4"};
const std::vector<std::string> Ts = {"-f", "mpegts"}; // times from 1.4 s
const std::vector<std::string> TsFromZero = {"-muxdelay", "0", "-muxpreload", "0", "-f", "mpegts"};

struct TSeekClip {
    const char* Name;
    std::vector<std::string> Args;
};

std::vector<TSeekClip> SeekClips() {
    return {
        {"seek-x264-gop250-sound.ts", CameraClip(30, "250", true, X264, Ts)},
        {"seek-x264-gop250.ts", CameraClip(30, "250", false, X264, Ts)},
        {"seek-x264-gop250-sound-from0.ts", CameraClip(30, "250", true, X264, TsFromZero)},
        {"seek-x264-gop250-from0.ts", CameraClip(30, "250", false, X264, TsFromZero)},
        {"seek-x264-gop50-sound.ts", CameraClip(30, "50", true, X264, Ts)},
        {"seek-x264fastest-gop250-sound.ts", CameraClip(30, "250", true, X264Fastest, Ts)},
        {"seek-x264fastest-gop250-from0.ts", CameraClip(30, "250", false, X264Fastest, TsFromZero)},
        {"seek-mpeg2-gop12-sound.ts", CameraClip(30, "12", true, Mpeg2, Ts)},
        {"seek-mpeg2-gop12-from0.ts", CameraClip(30, "12", false, Mpeg2, TsFromZero)},
        {"seek-mpeg2-gop12-sound.mpg", CameraClip(30, "12", true, Mpeg2, {"-c:a", "mp2", "-f", "vob"})},
        {"seek-x264-gop250.mp4", CameraClip(30, "250", true, X264, {})},
    };
}

} // namespace streamseek

using namespace streamseek;

// After a seek the decoder gives the picture at the time asked for, the same picture decoded
// from the start gives there; forwards and back, to the start and near the end.
TEST(SeekInSource, GivesThePictureAtTheTimeAskedFor) {
    for (const TSeekClip& clip : SeekClips()) {
        SCOPED_TRACE(clip.Name);
        const std::string file = GeneratedFile(clip.Name, clip.Args);
        ASSERT_FALSE(file.empty());
        const std::vector<TSeenPicture> all = AllPictures(file);
        ASSERT_GT(all.size(), 700u);
        EXPECT_LT(all.front().Us, 40000) << "decoded from the start, the first picture is at 0";
        TFileVideoDecoder video;
        ASSERT_TRUE(video.Open(file, nullptr));
        for (double at : {0.0, 2.0, 12.4, 7.0, 25.0, 0.0, 10.0}) {
            ASSERT_TRUE(video.Seek(at)) << at;
            TFramePtr f = NewFrame();
            ASSERT_TRUE(video.NextFrame(f)) << at;
            // The first picture from the start whose time reaches the one asked for (within half
            // a picture's time).
            const TSeenPicture* want = nullptr;
            for (const auto& p : all)
                if (!want && p.Us + 20000 >= static_cast<int64_t>(at * 1e6)) want = &p;
            ASSERT_NE(want, nullptr);
            const TSeenPicture got = Picture(f.get());
            EXPECT_EQ(got.Us, want->Us) << "the time of the picture shown for " << at << " s";
            EXPECT_EQ(Difference(got.Luma, want->Luma), 0.0)
                << "the picture shown for " << at << " s is the one of " << NearestSourceTime(all, got.Luma)
                << " s";
        }
    }
}

// A conversion of a camera's stream from 3 s on starts with the source's picture at 3 s and
// goes on with the source's pictures, none frozen.
TEST(SeekInSource, ACutConversionStartsWithThePictureAtTheCut) {
    for (const TSeekClip& clip : SeekClips()) {
        if (std::string(clip.Name).find("gop250-sound.ts") == std::string::npos) continue;
        SCOPED_TRACE(clip.Name);
        const std::string file = GeneratedFile(clip.Name, clip.Args);
        ASSERT_FALSE(file.empty());
        const std::vector<TSeenPicture> source = AllPictures(file);
        ASSERT_GT(source.size(), 700u);
        const std::string dir = MakeTempFolder("cutstart");
        const std::string out = dir + "/cut.mp4";
        {
            auto video = std::make_shared<TFileVideoDecoder>();
            auto audio = std::make_shared<TFileAudioDecoder>();
            ASSERT_TRUE(video->Open(file, nullptr));
            ASSERT_TRUE(audio->Open(file, nullptr));
            TEncodeJob job(std::make_shared<TVideoProcessor>(video, nullptr, -1.0), audio);
            job.SetOutputFile(out);
            const TEncodeRecord r = Mp4Record();
            job.SetRecord(r.data());
            job.SetRange(3.0, 11.0);
            ASSERT_TRUE(job.Run()) << job.LastError();
        }
        const std::vector<TSeenPicture> output = AllPictures(out);
        ASSERT_GT(output.size(), 150u);
        for (size_t i : {size_t{0}, size_t{1}, size_t{12}, size_t{25}, size_t{100}, size_t{175}}) {
            ASSERT_LT(i, output.size());
            EXPECT_NEAR(NearestSourceTime(source, output[i].Luma), 3.0 + i / 25.0, 0.03)
                << "the output's picture " << i << " is the source's at that time";
        }
        RemoveFolder(dir);
    }
}

// Two recordings joined into one transport stream, the first with times from 100 s and the
// second from 0 s: the file is listed and converted as the 20 s it holds, the second
// recording's pictures after the first's.
TEST(TimeJump, AJoinedStreamLastsAsLongAsItsContent) {
    std::vector<uint8_t> joined;
    for (const char* offset : {"100", "0"}) {
        const std::string part =
            GeneratedFile(std::string("joined-part-from") + offset + ".ts",
                          CameraClip(10, "250", true, X264, {"-output_ts_offset", offset, "-f", "mpegts"}));
        ASSERT_FALSE(part.empty());
        const std::vector<uint8_t> bytes = ReadFileBytes(part);
        joined.insert(joined.end(), bytes.begin(), bytes.end());
    }
    const std::string dir = MakeTempFolder("joined");
    const std::string file = dir + "/joined.ts";
    WriteFileBytes(file, joined);

    ASSERT_EQ(QZDecMgrInit(), 1);
    const uint32_t* rec = QZGetMediaInfo(file.c_str(), 0);
    ASSERT_NE(rec, nullptr);
    EXPECT_NEAR(GetDouble(rec, miDuration), 20.0, 1.5) << "the length listed";
    QZFreeMediaInfo(rec);

    const std::string out = dir + "/joined.mp4";
    {
        auto video = std::make_shared<TFileVideoDecoder>();
        auto audio = std::make_shared<TFileAudioDecoder>();
        ASSERT_TRUE(video->Open(file, nullptr));
        ASSERT_TRUE(audio->Open(file, nullptr));
        EXPECT_NEAR(video->Duration(), 20.0, 1.5);
        TEncodeJob job(std::make_shared<TVideoProcessor>(video, nullptr, -1.0), audio);
        job.SetOutputFile(out);
        const TEncodeRecord r = Mp4Record();
        job.SetRecord(r.data());
        ASSERT_TRUE(job.Run()) << job.LastError();
    }
    const std::vector<TSeenPicture> pictures = AllPictures(out);
    EXPECT_NEAR(pictures.size(), 500.0, 10.0) << "the output holds both recordings' pictures";
    ASSERT_FALSE(pictures.empty());
    EXPECT_NEAR(pictures.back().Us / 1e6, 20.0, 0.5) << "and lasts as long";
    TFileAudioDecoder sound;
    ASSERT_TRUE(sound.Open(out, nullptr));
    EXPECT_NEAR(sound.Duration(), 20.0, 0.5) << "the sound lasts as long as the pictures";
    RemoveFolder(dir);
}
