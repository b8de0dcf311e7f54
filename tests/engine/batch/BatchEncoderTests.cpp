// The batch library through its binding: every field of the record honoured, joined outputs,
// progress and the one end message, output safety, pause, abort and destruction during a run.
#include "BatchTestUtil.h"
#include "media/core/HandleRegistry.h"
#include "media/ffcommon/Dib.h"
#include "rtl/SysUtils.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

using namespace engine;
using namespace batchtest;
using media::test::FixturePath;
using media::test::TFixture;

namespace {

struct TEventLog {
    std::vector<int32_t> States, Positions;
    bool Ended() const { return !States.empty() && States.back() != bsProgress; }
    void OnProgress(TMediaBatchEncoder*, int32_t state, int32_t position, int32_t max, int32_t reserved) {
        EXPECT_EQ(reserved, 0);
        EXPECT_EQ(max, state == bsProgress ? BatchProgressMax : 0);
        States.push_back(state);
        Positions.push_back(position);
    }
};

class BatchEncoder : public BatchTest {
protected:
    // Runs the records as one batch through the message loop; the end state.
    int32_t RunBatch(const std::vector<TBatchTaskItem>& items, TEventLog& log) {
        TMediaBatchEncoder enc;
        EXPECT_NE(enc.Handle(), 0u);
        enc.OnProgress = MakeEvent<&TEventLog::OnProgress>(&log);
        for (const auto& item : items)
            enc.AddTaskItem(item);
        EXPECT_EQ(enc.GetTaskCount(), static_cast<int32_t>(items.size()));
        if (!enc.Run(items.size() > 1 ? TBatchRunKind::Several : TBatchRunKind::Single)) return 0;
        PumpUntil([&] { return log.Ended(); });
        return log.States.back();
    }
    int32_t RunOne(const TBatchTaskItem& item) {
        TEventLog log;
        return RunBatch({item}, log);
    }
};

TEST_F(BatchEncoder, ConvertsWithTheEncodeRecordAndReportsRisingProgressThenOneEnd) {
    std::string out = Dir + "/out.mp4";
    TEncodeSpec e;
    e.Width = 160;
    e.Height = 120;
    e.FrameRate = 15;
    e.VideoBitrate = 300000;
    e.SampleRate = 22050;
    e.Channels = 1;
    e.AudioBitrate = 64000;
    TEventLog log;
    ASSERT_EQ(RunBatch({MakeItem(FixturePath(TFixture::Mp4), out, e)}, log), bsDone);
    ASSERT_GE(log.States.size(), 2u);
    for (size_t i = 0; i + 1 < log.States.size(); ++i) {
        EXPECT_EQ(log.States[i], bsProgress);
        if (i > 0) {
            EXPECT_GT(log.Positions[i], log.Positions[i - 1]);
        }
    }
    EXPECT_EQ(log.Positions[log.Positions.size() - 2], 10000);
    TProbe p = Probe(out);
    ASSERT_TRUE(p.Opened);
    EXPECT_EQ(p.VideoCodec, "h264");
    EXPECT_EQ(p.AudioCodec, "aac");
    EXPECT_EQ(p.Width, 160);
    EXPECT_EQ(p.Height, 120);
    EXPECT_NEAR(p.FrameRate, 15, 0.01);
    EXPECT_EQ(p.SampleRate, 22050);
    EXPECT_EQ(p.Channels, 1);
    EXPECT_NEAR(p.Duration, 2.0, 0.07);
}

struct TFormatCase {
    TFixture Source;
    const char* File;
    TEncodeSpec Encode;
    const char* VideoCodec;
    const char* AudioCodec;
    double Tolerance = 0.05; // MP3 files count the encoder's delay and padding too
};

TEST_F(BatchEncoder, WritesTheContainersAndCodecsItIsAskedFor) {
    const TFormatCase cases[] = {
        {TFixture::Mp4,
         "avi.avi",
         {"AVI ", "FMP4", "MP3 ", 176, 144, 25, 400000, 128000, 44100, 2},
         "mpeg4",
         "mp3",
         0.1},
        {TFixture::Avi, "mkv.mkv", {"MKV ", "H264", "VORB", 320, 240, 25, 0, 0, 44100, 2}, "h264", "vorbis"},
        {TFixture::Mp4, "sound.mp3", {"MP3 ", nullptr, "MP3 ", 0, 0, 0, 0, 96000, 22050, 1}, "", "mp3", 0.1},
        {TFixture::Wav, "sound.m4a", {"M4A ", nullptr, "AAC ", 0, 0, 0, 0, 0, 48000, 2}, "", "aac"},
    };
    for (const TFormatCase& c : cases) {
        SCOPED_TRACE(c.File);
        std::string out = Dir + "/" + c.File;
        ASSERT_EQ(RunOne(MakeItem(FixturePath(c.Source), out, c.Encode)), bsDone);
        TProbe p = Probe(out);
        ASSERT_TRUE(p.Opened);
        EXPECT_EQ(p.VideoCodec, c.VideoCodec);
        EXPECT_EQ(p.AudioCodec, c.AudioCodec);
        if (c.Encode.Width) {
            EXPECT_EQ(p.Width, static_cast<int>(c.Encode.Width));
            EXPECT_EQ(p.Height, static_cast<int>(c.Encode.Height));
        }
        EXPECT_EQ(p.SampleRate, static_cast<int>(c.Encode.SampleRate));
        EXPECT_EQ(p.Channels, static_cast<int>(c.Encode.Channels));
        EXPECT_NEAR(p.Duration, Probe(FixturePath(c.Source)).Duration, c.Tolerance);
    }
}

TEST_F(BatchEncoder, TakesTheRangeOfTheSource) {
    std::string out = Dir + "/range.mp4";
    TBatchTaskItem item = MakeItem(FixturePath(TFixture::Mp4), out, {});
    item.RangeStart = item.RangeStart2 = 0.5;
    item.RangeEnd = item.RangeEnd2 = 1.5;
    ASSERT_EQ(RunOne(item), bsDone);
    EXPECT_NEAR(Probe(out).Duration, 1.0, 0.05);
}

TEST_F(BatchEncoder, JoinsRecordsNamingOneOutputIntoOneFile) {
    std::string out = Dir + "/joined.mp4";
    TEncodeSpec e;
    e.Width = 160;
    e.Height = 120;
    e.FrameRate = 25;
    e.SampleRate = 44100;
    e.Channels = 2;
    std::vector<TBatchTaskItem> items = {MakeItem(FixturePath(TFixture::Mp4), out, e),
                                         MakeItem(FixturePath(TFixture::Avi), out, e),
                                         MakeItem(FixturePath(TFixture::Mkv), out, e)};
    for (auto& item : items)
        item.JoinGroup = 1;
    items[1].RangeStart = 0.5; // members keep their own ranges
    items[2].RangeEnd = 1.0;
    double expected =
        Probe(FixturePath(TFixture::Mp4)).Duration + Probe(FixturePath(TFixture::Avi)).Duration - 0.5 + 1.0;
    TEventLog log;
    ASSERT_EQ(RunBatch(items, log), bsDone);
    TProbe p = Probe(out);
    EXPECT_EQ(p.VideoCodec, "h264");
    EXPECT_EQ(p.Width, 160);
    EXPECT_NEAR(p.Duration, expected, 0.05);
    for (size_t i = 1; i + 1 < log.Positions.size(); ++i)
        EXPECT_GT(log.Positions[i], log.Positions[i - 1]);
}

TEST_F(BatchEncoder, RecordsNamingOneOutputAreJoinedOnlyWithinAJoinGroup) {
    // Two unrelated records with one output name are converted each on its own, the second
    // replacing the first: the file holds one clip, not both joined.
    std::string out = Dir + "/same.mp4";
    TEventLog log;
    ASSERT_EQ(RunBatch({MakeItem(FixturePath(TFixture::Mp4), out, {}),
                        MakeItem(FixturePath(TFixture::Avi), out, {})},
                       log),
              bsDone);
    EXPECT_NEAR(Probe(out).Duration, Probe(FixturePath(TFixture::Avi)).Duration, 0.05);
}

TEST_F(BatchEncoder, CopiesStreamsUnchanged) {
    std::string out = Dir + "/copy.mkv";
    TEncodeSpec e;
    e.Format = "COPY";
    e.Video = e.Audio = nullptr;
    TBatchTaskItem item = MakeItem(FixturePath(TFixture::Mp4), out, e);
    item.VideoDecParams[media::dpwStreamCopy] = item.AudioDecParams[media::dpwStreamCopy] =
        media::StreamCopyParam;
    ASSERT_EQ(RunOne(item), bsDone);
    TProbe p = Probe(out);
    EXPECT_EQ(p.VideoCodec, "h264");
    EXPECT_EQ(p.AudioCodec, "aac");
    EXPECT_EQ(p.Width, 320);
    EXPECT_NEAR(p.Duration, 2.0, 0.08);
}

TEST_F(BatchEncoder, CropsAndDrawsTheWatermarkInItsPlace) {
    // A red mark over the left half of the top rows of a crop of the middle of the picture.
    auto mark = std::make_shared<media::ff::TDib>(16, 16, 32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* px = mark->Row(y) + x * 4;
            px[0] = 0, px[1] = 0, px[2] = 255, px[3] = 255;
        }
    uint32_t handle = media::RegisterHandle(mark);
    std::string out = Dir + "/mark.mp4";
    TBatchTaskItem item = MakeItem(FixturePath(TFixture::Mp4), out, {});
    item.Crop[0] = 80, item.Crop[1] = 60, item.Crop[2] = 240, item.Crop[3] = 180;
    item.Watermark = {handle, 0, 0.0f, 0.0f, 0.5f, 0.25f, 100};
    TMediaBatchEncoder enc;
    enc.AddTaskItem(item);
    media::ReleaseHandle(handle); // the library copied the picture
    mark.reset();
    TEventLog log;
    enc.OnProgress = MakeEvent<&TEventLog::OnProgress>(&log);
    ASSERT_TRUE(enc.Run(TBatchRunKind::Single));
    PumpUntil([&] { return log.Ended(); });
    ASSERT_EQ(log.States.back(), bsDone);
    TProbe p = Probe(out);
    EXPECT_EQ(p.Width, 160);
    EXPECT_EQ(p.Height, 120);
    int32_t red = FirstPicturePixel(out, 20, 10);
    EXPECT_GT((red >> 16) & 0xFF, 200);
    EXPECT_LT((red >> 8) & 0xFF, 60);
    int32_t below = FirstPicturePixel(out, 20, 100);
    EXPECT_NE(below, red);
}

TEST_F(BatchEncoder, SplitsByTimeOrSizeIntoNumberedFiles) {
    // By size the pieces are cut by the bytes written: the sound alone gives about 16 kB a
    // second, so 16 kB pieces make at least two.
    const struct {
        int32_t Mode, Value;
    } cases[] = {{media::batch::smByTime, 1000}, {media::batch::smBySize, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mode);
        std::string dir = Dir + "/" + std::to_string(c.Mode);
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        TEncodeSpec e;
        e.VideoBitrate = 400000;
        e.AudioBitrate = 128000;
        TBatchTaskItem item = MakeItem(FixturePath(TFixture::Mp4), dir + "/split.mp4", e);
        item.SplitMode = c.Mode;
        item.SplitValue = c.Value;
        ASSERT_EQ(RunOne(item), bsDone);
        double total = 0;
        int pieces = 0;
        for (; media::test::FileExists(dir + "/split_" + std::to_string(pieces + 1) + ".mp4"); ++pieces)
            total += Probe(dir + "/split_" + std::to_string(pieces + 1) + ".mp4").Duration;
        EXPECT_GE(pieces, 2);
        EXPECT_NEAR(total, 2.0, 0.1);
        EXPECT_GT(Probe(dir + "/split_1.mp4").Duration, 0.3);
        EXPECT_FALSE(media::test::FileExists(dir + "/split.mp4"));
    }
}

TEST_F(BatchEncoder, AFailedRunLeavesAnExistingOutputUntouchedAndNoTemporaryFile) {
    std::string out = Dir + "/kept.mp4";
    std::ofstream(out) << "old";
    TBatchTaskItem item = MakeItem(Dir + "/missing.mp4", out, {});
    EXPECT_EQ(RunOne(item), bsFailed);
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "old");
    EXPECT_FALSE(media::test::RunProgram({"sh", "-c", "ls \"$0\"/*.part", Dir}));
}

TEST_F(BatchEncoder, RefusesAPathWithoutTerminator) {
    TBatchTaskItem item = MakeItem(FixturePath(TFixture::Mp4), Dir + "/cut.mp4", {});
    std::fill(std::begin(item.SourceFile), std::end(item.SourceFile), u'a');
    EXPECT_EQ(RunOne(item), bsFailed);
    EXPECT_FALSE(media::test::FileExists(Dir + "/cut.mp4"));
}

TEST_F(BatchEncoder, AnAbortedRunEndsFailedAndLeavesNoOutput) {
    std::string out = Dir + "/aborted.mp4";
    TMediaBatchEncoder enc;
    TEventLog log;
    enc.OnProgress = MakeEvent<&TEventLog::OnProgress>(&log);
    enc.AddTaskItem(MakeItem(FixturePath(TFixture::Long), out, {}));
    ASSERT_TRUE(enc.Run(TBatchRunKind::Single));
    enc.Pause(); // held until the abort, so the run cannot finish first
    enc.Abort();
    EXPECT_EQ(enc.LastResult(), 0);
    PumpUntil([&] { return log.Ended(); });
    EXPECT_EQ(log.States.back(), bsFailed);
    EXPECT_EQ(std::count(log.States.begin(), log.States.end(), bsFailed), 1);
    EXPECT_FALSE(media::test::FileExists(out));
    EXPECT_FALSE(media::test::RunProgram({"sh", "-c", "ls \"$0\"/*.part", Dir}));
}

TEST_F(BatchEncoder, DestroyingDuringARunStopsItAndNoMessageArrivesAfterwards) {
    std::string out = Dir + "/destroyed.mp4";
    TEventLog log;
    {
        auto enc = std::make_unique<TMediaBatchEncoder>();
        enc->OnProgress = MakeEvent<&TEventLog::OnProgress>(&log);
        enc->AddTaskItem(MakeItem(FixturePath(TFixture::Long), out, {}));
        ASSERT_TRUE(enc->Run(TBatchRunKind::Single));
        PumpUntil([&] { return !log.States.empty(); });
    } // messages posted meanwhile stay queued for the freed window
    size_t seen = log.States.size();
    PumpPending();
    EXPECT_EQ(log.States.size(), seen);
    EXPECT_FALSE(media::test::FileExists(out));
}

TEST_F(BatchEncoder, ForwardsEveryMessageUnchanged) {
    struct TForward {
        std::vector<UINT> Messages;
        void Proc(TMessage& m) {
            Messages.push_back(m.Msg);
            m.Result = 0;
        }
    } forward;
    HWND target = AllocateHWnd(MakeEvent<&TForward::Proc>(&forward));
    TEventLog log;
    {
        TMediaBatchEncoder enc;
        enc.ForwardWindow = target;
        enc.OnProgress = MakeEvent<&TEventLog::OnProgress>(&log);
        enc.AddTaskItem(MakeItem(FixturePath(TFixture::Wav), Dir + "/f.mp3", {"MP3 ", nullptr, "MP3 "}));
        ASSERT_TRUE(enc.Run(TBatchRunKind::Single));
        PumpUntil([&] { return log.Ended(); });
    }
    DeallocateHWnd(target);
    ASSERT_EQ(forward.Messages.size(), log.States.size());
    EXPECT_EQ(forward.Messages.back(), media::batch::BCM_DONE);
}

TEST_F(BatchEncoder, AnEmptyBatchDoesNotStart) {
    TMediaBatchEncoder enc;
    EXPECT_FALSE(enc.Run(TBatchRunKind::Single));
    EXPECT_EQ(enc.LastResult(), 0);
}

} // namespace

#include "DvdFixture.h"

namespace {

TEST_F(BatchEncoder, ConvertsATitleOfADvdFolder) {
    const dvdtest::TDvdFixture& dvd = dvdtest::DvdFixture();
    ASSERT_FALSE(dvd.Titles.empty());
    std::string out = Dir + "/title.mp4";
    TEncodeSpec e;
    e.Width = 160;
    e.Height = 120;
    TBatchTaskItem item = MakeItem(dvd.Root, out, e);
    item.VideoDecParams[1] = item.AudioDecParams[1] = 1; // the first title
    ASSERT_EQ(RunOne(item), bsDone);
    TProbe p = Probe(out);
    EXPECT_EQ(p.VideoCodec, "h264");
    EXPECT_EQ(p.AudioCodec, "aac");
    EXPECT_EQ(p.Width, 160);
    EXPECT_NEAR(p.Duration, dvd.Titles[0].Seconds, 0.1);
}

// The subtitle chosen in the video block is burnt into the converted title; "none" leaves it out.
TEST_F(BatchEncoder, BurnsTheChosenDvdSubtitleIntoTheTitle) {
    const dvdtest::TDvdFixture& dvd = dvdtest::DvdFixture();
    ASSERT_FALSE(dvd.Titles.empty());
    ASSERT_FALSE(dvd.Titles[0].SubPictures.empty());
    const dvdtest::TAuthoredSubPicture& box = dvd.Titles[0].SubPictures[0];
    TEncodeSpec e;
    e.Width = 360;
    e.Height = 288;
    TPicture shown[2];
    for (int withSubtitle = 0; withSubtitle < 2; ++withSubtitle) {
        std::string out = Dir + "/sub" + std::to_string(withSubtitle) + ".mp4";
        TBatchTaskItem item = MakeItem(dvd.Root, out, e);
        item.VideoDecParams[1] = item.AudioDecParams[1] = 1;
        item.VideoDecParams[3] = withSubtitle ? 0x20 : 0;
        item.AudioDecParams[3] = 0x20; // the title's first subtitle: not the one that counts
        item.RangeStart = (box.Start + box.End) / 2;
        item.RangeEnd = item.RangeStart + 0.3;
        ASSERT_EQ(RunOne(item), bsDone);
        shown[withSubtitle] = FirstPicture(out);
        ASSERT_EQ(shown[withSubtitle].Width, 360);
    }
    // The box's middle (the canvas is 720 x 576, the output half of it) turns white.
    int cx = (box.X + box.W / 2) / 2, cy = (box.Y + box.H / 2) / 2;
    auto bright = [](int32_t rgb) {
        return ((rgb >> 16) & 255) > 200 && ((rgb >> 8) & 255) > 200 && (rgb & 255) > 200;
    };
    EXPECT_TRUE(bright(shown[1].Pixel(cx, cy)));
    EXPECT_NE(shown[0].Pixel(cx, cy), shown[1].Pixel(cx, cy));
    // Far from the box the pictures agree (up to coding noise).
    int far = shown[0].Pixel(5, 5), farSub = shown[1].Pixel(5, 5);
    for (int shift : {16, 8, 0})
        EXPECT_NEAR((far >> shift) & 255, (farSub >> shift) & 255, 12);
}

} // namespace

namespace {

// Loudest sample of a 16-bit WAV file written by the library (data after the chunk "data").
int PeakOfWav(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t data = bytes.find("data");
    if (data == std::string::npos) return -1;
    int peak = 0;
    for (size_t i = data + 8; i + 1 < bytes.size(); i += 2) {
        int16_t v =
            static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    return peak;
}

TEST_F(BatchEncoder, TheVolumeScalesTheSoundAndZeroSilencesIt) {
    TEncodeSpec wav{"WAV ", nullptr, "PCM ", 0, 0, 0, 0, 0, 44100, 2};
    int peaks[3] = {};
    const int32_t volumes[3] = {100, 50, 0};
    for (int i = 0; i < 3; ++i) {
        std::string out = Dir + "/v" + std::to_string(i) + ".wav";
        TBatchTaskItem item = MakeItem(FixturePath(TFixture::Wav), out, wav);
        item.Volume = volumes[i];
        ASSERT_EQ(RunOne(item), bsDone);
        peaks[i] = PeakOfWav(out);
    }
    EXPECT_GT(peaks[0], 2000); // the generated sine is quiet
    EXPECT_NEAR(peaks[1], peaks[0] / 2, peaks[0] / 20);
    EXPECT_EQ(peaks[2], 0);
}

// A subtitle file in its own style stands at the bottom; in the record's style (white, at
// the record's place in output pixels) it stands there, as the editor's preview draws it.
TEST_F(BatchEncoder, DrawsTheSubtitleFileOfTheTextLayerInItsStyleOrAtTheRecordsPlace) {
    std::string srt = Dir + "/words.srt";
    std::ofstream(srt) << "1\n00:00:00,000 --> 00:00:05,000\nHELLO BATCH WORLD\n";
    TEncodeSpec e;
    e.Width = 320;
    e.Height = 240;
    TBatchTaskItem plain = MakeItem(FixturePath(TFixture::Mp4), Dir + "/plain.mp4", e);
    ASSERT_EQ(RunOne(plain), bsDone);
    const TPicture a = FirstPicture(Dir + "/plain.mp4");
    struct TCase {
        const char* Name;
        bool RecordStyle;
        int X, Y;                     // the record's place
        int Left, Top, Right, Bottom; // where the words must be
    } cases[] = {{"own", false, 0, 0, 0, 160, 320, 240}, {"placed", true, 20, 30, 14, 24, 320, 80}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string out = Dir + "/text-" + c.Name + ".mp4";
        TBatchTaskItem text = MakeItem(FixturePath(TFixture::Mp4), out, e);
        text.TextLayerOn = media::batch::TextLayerOnMark;
        text.SubtitleID = 1;
        text.TextOpacity = 100;
        // Bytes 4 to 319 of the sub-picture record: the style word, then font, size and colour
        // and the place.
        auto put = [&](size_t recordOffset, int32_t v) {
            std::memcpy(text.SubPicture + recordOffset - 4, &v, 4);
        };
        put(4, c.RecordStyle ? 0 : -1);
        if (c.RecordStyle) {
            put(264, 20);
            put(272, 0xFFFFFF);
            put(312, c.X);
            put(316, c.Y);
        }
        SetText(text.SubtitleFile, media::batch::SubtitleFileUnits, srt);
        ASSERT_EQ(RunOne(text), bsDone);
        const TPicture b = FirstPicture(out);
        ASSERT_EQ(a.Width, b.Width);
        int inside = 0, outside = 0;
        for (int y = 0; y < a.Height; ++y)
            for (int x = 0; x < a.Width; ++x) {
                int32_t p = a.Pixel(x, y), q = b.Pixel(x, y);
                int diff = 0;
                for (int shift : {0, 8, 16})
                    diff = std::max(diff, std::abs(((p >> shift) & 0xFF) - ((q >> shift) & 0xFF)));
                if (diff > 80)
                    (x >= c.Left && x < c.Right && y >= c.Top && y < c.Bottom ? inside : outside)++;
            }
        EXPECT_GT(inside, 200) << "the words where they belong";
        EXPECT_LT(outside, 50) << "nothing elsewhere";
    }
}

} // namespace

namespace {

double MeanLevel(const TPicture& p) {
    double sum = 0;
    for (uint8_t v : p.Rgb)
        sum += v;
    return p.Rgb.empty() ? 0 : sum / static_cast<double>(p.Rgb.size());
}

// Largest difference between red, green and blue over the picture, averaged.
double MeanColourfulness(const TPicture& p) {
    double sum = 0;
    for (size_t i = 0; i + 2 < p.Rgb.size(); i += 3)
        sum += std::max({p.Rgb[i], p.Rgb[i + 1], p.Rgb[i + 2]}) -
               std::min({p.Rgb[i], p.Rgb[i + 1], p.Rgb[i + 2]});
    return p.Rgb.empty() ? 0 : sum / static_cast<double>(p.Rgb.size() / 3);
}

TEST_F(BatchEncoder, AppliesThePictureEditsOfTheRecord) {
    std::string plainFile = Dir + "/plain.mp4";
    ASSERT_EQ(RunOne(MakeItem(FixturePath(TFixture::Mp4), plainFile, {})), bsDone);
    TPicture plain = FirstPicture(plainFile);
    struct TCase {
        const char* Name;
        void (*Edit)(TBatchTaskItem&);
        bool (*Check)(const TPicture& plain, const TPicture& edited);
    };
    const TCase cases[] = {
        {"brightness", [](TBatchTaskItem& r) { r.Brightness = 60; },
         [](const TPicture& a, const TPicture& b) { return MeanLevel(b) > MeanLevel(a) + 20; }},
        {"saturation", [](TBatchTaskItem& r) { r.Saturation = -100; },
         [](const TPicture& a, const TPicture& b) {
             return MeanColourfulness(b) < MeanColourfulness(a) / 3;
         }},
        {"grey filter", [](TBatchTaskItem& r) { r.Filter = 1; },
         [](const TPicture& a, const TPicture& b) {
             return MeanColourfulness(b) < MeanColourfulness(a) / 3;
         }},
        {"mirror", [](TBatchTaskItem& r) { r.Flip = 1; },
         [](const TPicture& a, const TPicture& b) {
             int same = 0;
             for (int y = 10; y < a.Height; y += 20)
                 for (int x = 10; x < a.Width; x += 20)
                     same += std::abs(((a.Pixel(x, y) >> 8) & 0xFF) -
                                      ((b.Pixel(a.Width - 1 - x, y) >> 8) & 0xFF)) < 40;
             return same > (a.Width / 20) * (a.Height / 20) * 8 / 10;
         }},
        {"rotation", [](TBatchTaskItem& r) { r.Rotation = 90; },
         [](const TPicture& a, const TPicture& b) { return b.Width == a.Height && b.Height == a.Width; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string out = Dir + "/" + c.Name + ".mp4";
        TBatchTaskItem item = MakeItem(FixturePath(TFixture::Mp4), out, {});
        c.Edit(item);
        ASSERT_EQ(RunOne(item), bsDone);
        TPicture edited = FirstPicture(out);
        ASSERT_FALSE(edited.Rgb.empty());
        EXPECT_TRUE(c.Check(plain, edited));
    }
}

} // namespace

namespace {

TEST_F(BatchEncoder, AMissingLibraryRaisesAtCreate) {
    UnloadBatchConvProc();
    SetMediaLibraryFolder(Dir); // holds no library
    EXPECT_THROW({ TMediaBatchEncoder missing; }, EOSError);
    SetMediaLibraryFolder(VC_PROGRAM_DIR);
    TMediaBatchEncoder loaded;
    EXPECT_NE(loaded.Handle(), 0u);
}

} // namespace

namespace {

TEST_F(BatchEncoder, JoinsCopiedStreamsOfFilesCodedAlikeAndRefusesOthers) {
    TEncodeSpec copy;
    copy.Format = "COPY";
    copy.Video = copy.Audio = nullptr;
    auto member = [&](TFixture f, const std::string& out) {
        TBatchTaskItem item = MakeItem(FixturePath(f), out, copy);
        item.VideoDecParams[media::dpwStreamCopy] = item.AudioDecParams[media::dpwStreamCopy] =
            media::StreamCopyParam;
        item.JoinGroup = 1;
        return item;
    };
    std::string alike = Dir + "/alike.mp4";
    TEventLog log;
    ASSERT_EQ(RunBatch({member(TFixture::Mp4, alike), member(TFixture::Mp4, alike)}, log), bsDone);
    TProbe p = Probe(alike);
    EXPECT_EQ(p.VideoCodec, "h264");
    EXPECT_EQ(p.AudioCodec, "aac");
    EXPECT_NEAR(p.Duration, 2 * Probe(FixturePath(TFixture::Mp4)).Duration, 0.05);

    std::string unlike = Dir + "/unlike.mkv";
    TEventLog failed;
    EXPECT_EQ(RunBatch({member(TFixture::Mp4, unlike), member(TFixture::Avi, unlike)}, failed), bsFailed);
    EXPECT_FALSE(media::test::FileExists(unlike));
}

} // namespace
