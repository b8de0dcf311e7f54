// The chosen DVD subtitle drawn into the title's pictures, on the authored test disc: its
// sub-picture stream 0 shows a white box over an interval and another from a time on.
#include "DvdDecoder.h"
#include "DvdFixture.h"
#include "DvdStructure.h"
#include "media/ffcommon/FileDecoder.h"
#include "media/ffcommon/Stages.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <fstream>
#include <random>

using namespace media;
using namespace media::dvd;
using namespace media::ff;
using namespace dvdtest;

namespace {

constexpr uint32_t SubtitleID = 0x20; // stream 0
// Frames this close to a sub-picture's start or end may show it or not.
constexpr double EdgeSeconds = 0.06;

// One title decoder, destroyed with the object.
struct TTitle1 {
    QZHandle H = 0;
    std::shared_ptr<TVideoStage> Video;
    explicit TTitle1(uint32_t subtitle, const std::string& path = DvdFixture().Root) {
        uint32_t vp[9] = {}, ap[9] = {};
        vp[dpwProgramID] = ap[dpwProgramID] = 1;
        vp[dpwSubtitle] = subtitle;
        ap[dpwSubtitle] = SubtitleID; // the title's first subtitle; the choice is the video block's
        H = CreateDvdDecoder(path.c_str(), vp, ap, nullptr);
        Video = LookupAs<TVideoStage>(DvdVideoDecoder(H));
    }
    ~TTitle1() { DestroyDvdDecoder(H); }
};

const std::vector<TAuthoredSubPicture>& Pics() {
    return DvdFixture().Titles[0].SubPictures;
}

// Index of the sub-picture showing at t, -1 for none, -2 near an edge.
int ShowingAt(double t) {
    const auto& pics = Pics();
    int shown = -1;
    for (size_t i = 0; i < pics.size(); ++i) {
        double end = pics[i].End > 0 ? pics[i].End : 1e9;
        if (std::abs(t - pics[i].Start) < EdgeSeconds || std::abs(t - end) < EdgeSeconds) return -2;
        if (t >= pics[i].Start && t < end) shown = static_cast<int>(i);
    }
    return shown;
}

bool InBox(const TAuthoredSubPicture& b, int x, int y) {
    return x >= b.X && x < b.X + b.W && y >= b.Y && y < b.Y + b.H;
}

// Counts of differing samples of two pictures inside and outside a box (none: everything is
// outside), over the three planes with chroma at half size.
void Compare(const AVFrame* a, const AVFrame* b, const TAuthoredSubPicture* box, int& inside, int& outside) {
    inside = outside = 0;
    for (int p = 0; p < 3; ++p) {
        int w = p ? a->width / 2 : a->width, h = p ? a->height / 2 : a->height, s = p ? 2 : 1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                bool differs = a->data[p][y * a->linesize[p] + x] != b->data[p][y * b->linesize[p] + x];
                if (!differs) continue;
                bool in = box && InBox(*box, x * s, y * s);
                (in ? inside : outside)++;
            }
    }
}

double MeanLuma(const AVFrame* f, const TAuthoredSubPicture& b) {
    double sum = 0;
    for (int y = b.Y; y < b.Y + b.H; ++y)
        for (int x = b.X; x < b.X + b.W; ++x)
            sum += f->data[0][y * f->linesize[0] + x];
    return sum / (b.W * b.H);
}

bool BoxIsWhite(const AVFrame* f, int pic) {
    return MeanLuma(f, Pics()[pic]) > 225;
}

// The next picture at or after t.
TFramePtr FrameAt(TVideoStage& v, double t) {
    TFramePtr f;
    while (v.NextFrame(f))
        if (f->pts >= SecondsToUs(t) - 1000) return f;
    return nullptr;
}

class DvdSubtitleTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDvdProbeFolder(ProgramDir());
        if (!DvdFixture().Ok) GTEST_FAIL() << DvdFixture().Error;
        ASSERT_EQ(Pics().size(), 2u);
    }
};

} // namespace

// Every picture of the title with the subtitle against the same picture without it.
TEST_F(DvdSubtitleTest, DrawnInsideItsIntervalsAndRegionOnly) {
    TTitle1 plain(0), drawn(SubtitleID);
    ASSERT_TRUE(plain.Video && drawn.Video);
    EXPECT_EQ(std::memcmp(plain.Video->Info(), drawn.Video->Info(), sizeof(TVideoInfo)), 0);
    TFramePtr a, b;
    int frames = 0, shownFrames = 0;
    while (plain.Video->NextFrame(a)) {
        ASSERT_TRUE(drawn.Video->NextFrame(b));
        ASSERT_EQ(a->pts, b->pts) << "timing unchanged";
        ASSERT_EQ(a->format, b->format);
        ASSERT_EQ(a->width, b->width);
        ++frames;
        double t = a->pts / 1e6;
        int shown = ShowingAt(t);
        if (shown == -2) continue;
        SCOPED_TRACE(t);
        int inside = 0, outside = 0;
        Compare(a.get(), b.get(), shown >= 0 ? &Pics()[shown] : nullptr, inside, outside);
        EXPECT_EQ(outside, 0);
        if (shown >= 0) {
            ++shownFrames;
            EXPECT_GT(inside, Pics()[shown].W * Pics()[shown].H / 2);
            EXPECT_TRUE(BoxIsWhite(b.get(), shown));
            EXPECT_FALSE(BoxIsWhite(a.get(), shown));
        }
    }
    EXPECT_FALSE(drawn.Video->NextFrame(b)) << "as many pictures";
    EXPECT_NEAR(frames, 100, 3);
    EXPECT_GT(shownFrames, 50);
}

// 0, IDs the title lacks and bad values: the pictures stay as they are, nothing fails.
TEST_F(DvdSubtitleTest, AnIDTheTitleLacksDrawsNothing) {
    for (uint32_t id : {0x21u, 0x3Fu, 0x80u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(id);
        TTitle1 t(id);
        ASSERT_NE(t.H, 0u);
        for (double at : {1.0, 3.5}) {
            TFramePtr f = FrameAt(*t.Video, at);
            ASSERT_TRUE(f);
            EXPECT_FALSE(BoxIsWhite(f.get(), at < 2 ? 0 : 1)) << at;
        }
        EXPECT_EQ(SetDvdDecoderParam(t.H, DvdParamSubtitle, static_cast<int32_t>(id ^ 1)), 1);
    }
}

// The choice made while the decoder is open holds from the next picture.
TEST_F(DvdSubtitleTest, SwitchingWhileOpenTakesEffectAtTheNextPicture) {
    TTitle1 t(SubtitleID);
    TFramePtr f = FrameAt(*t.Video, 0.8);
    ASSERT_TRUE(f);
    EXPECT_TRUE(BoxIsWhite(f.get(), 0));
    EXPECT_EQ(SetDvdDecoderParam(t.H, DvdParamSubtitle, 0), 1);
    ASSERT_TRUE(t.Video->NextFrame(f));
    EXPECT_FALSE(BoxIsWhite(f.get(), 0)) << "off";
    f = FrameAt(*t.Video, 1.2);
    EXPECT_FALSE(BoxIsWhite(f.get(), 0));
    EXPECT_EQ(SetDvdDecoderParam(t.H, DvdParamSubtitle, SubtitleID), 1);
    ASSERT_TRUE(t.Video->NextFrame(f));
    EXPECT_TRUE(BoxIsWhite(f.get(), 0)) << "on again, inside the interval";
    EXPECT_EQ(SetDvdDecoderParam(t.H, DvdParamSubtitle, 0x25), 1);
    ASSERT_TRUE(t.Video->NextFrame(f));
    EXPECT_FALSE(BoxIsWhite(f.get(), 0)) << "a stream the title lacks";
}

TEST_F(DvdSubtitleTest, SeeksShowWhatShowsAtTheTarget) {
    for (const std::string& path : {DvdFixture().Root, DvdFixtureImage()}) {
        SCOPED_TRACE(path);
        TTitle1 t(SubtitleID, path);
        ASSERT_TRUE(t.Video);
        TFramePtr f = FrameAt(*t.Video, 3.5);
        ASSERT_TRUE(f);
        EXPECT_TRUE(BoxIsWhite(f.get(), 1));
        const struct {
            double To;
            bool First, Second;
        } cases[] = {{1.0, true, false},
                     {2.5, false, false},
                     {3.2, false, true},
                     {0.2, false, false},
                     {1.5, true, false}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.To);
            ASSERT_TRUE(t.Video->Seek(c.To));
            ASSERT_TRUE(t.Video->NextFrame(f));
            EXPECT_NEAR(f->pts / 1e6, c.To, 0.05);
            EXPECT_EQ(BoxIsWhite(f.get(), 0), c.First);
            EXPECT_EQ(BoxIsWhite(f.get(), 1), c.Second);
        }
    }
}

// The decoder library's DVD entries, which the preview player opens, draw the same subtitle.
TEST_F(DvdSubtitleTest, TheDecoderLibraryEntriesDrawIt) {
    void* lib = dlopen((ProgramDir() + "/QZ_DecMgr.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    using TCreate = uint32_t (*)(const char*, const uint32_t*, const uint32_t*, uint32_t*);
    using TDestroy = void (*)(uint32_t);
    using TSet = int32_t (*)(uint32_t, int32_t, int32_t, int32_t);
    using TVideo = uint32_t (*)(uint32_t);
    auto create = reinterpret_cast<TCreate>(dlsym(lib, "QZCreateDVDDecoder"));
    auto destroy = reinterpret_cast<TDestroy>(dlsym(lib, "QZDVDDecoderDestroy"));
    auto set = reinterpret_cast<TSet>(dlsym(lib, "QZDVDSetDecoderParam"));
    auto video = reinterpret_cast<TVideo>(dlsym(lib, "QZGetVideoDecoder"));
    ASSERT_TRUE(create && destroy && set && video);
    uint32_t vp[9] = {}, ap[9] = {};
    vp[dpwProgramID] = ap[dpwProgramID] = 1;
    uint32_t h = create(DvdFixture().Root.c_str(), vp, ap, nullptr);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(set(h, DvdParamSubtitle, SubtitleID, 0), 1);
    auto v = LookupAs<TVideoStage>(video(h));
    ASSERT_TRUE(v);
    TFramePtr f = FrameAt(*v, 1.0);
    ASSERT_TRUE(f);
    EXPECT_TRUE(BoxIsWhite(f.get(), 0));
    // The stage's code lives in the library, which stays loaded.
    f.reset();
    v.reset();
    destroy(h);
}

// Damaged sub-picture packets in the disc's data are skipped; the pictures keep coming.
TEST_F(DvdSubtitleTest, DamagedSubPicturePacketsAreSkipped) {
    std::string disc = NewTempFolder("badspu") + "/disc";
    ASSERT_TRUE(CopyTree(DvdFixture().Root, disc));
    const std::string vob = disc + "/VIDEO_TS/VTS_01_1.VOB";
    std::string bytes = ReadFileText(vob);
    ASSERT_FALSE(bytes.empty());
    // Payloads of private stream 1 packets of sub-picture stream 0.
    std::vector<std::pair<size_t, size_t>> payloads;
    for (size_t at = bytes.find(std::string("\0\0\1\xBD", 4));
         at != std::string::npos && at + 9 < bytes.size();
         at = bytes.find(std::string("\0\0\1\xBD", 4), at + 4)) {
        size_t len = (static_cast<uint8_t>(bytes[at + 4]) << 8) | static_cast<uint8_t>(bytes[at + 5]);
        size_t data = at + 9 + static_cast<uint8_t>(bytes[at + 8]);
        if (data + 1 < bytes.size() && static_cast<uint8_t>(bytes[data]) == SubtitleID &&
            at + 6 + len <= bytes.size())
            payloads.push_back({data + 1, at + 6 + len});
    }
    ASSERT_EQ(payloads.size(), Pics().size());
    std::mt19937 rng(4242);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::string damaged = bytes;
        for (const auto& [from, to] : payloads)
            for (int k = 0; k < 12; ++k)
                damaged[from + rng() % (to - from)] = static_cast<char>(rng());
        std::ofstream(vob, std::ios::binary | std::ios::trunc).write(damaged.data(), damaged.size());
        TTitle1 t(SubtitleID, disc);
        ASSERT_TRUE(t.Video);
        int n = 0;
        TFramePtr f;
        while (t.Video->NextFrame(f))
            ++n;
        EXPECT_NEAR(n, 100, 3);
        ASSERT_TRUE(t.Video->Seek(1.0));
        EXPECT_TRUE(t.Video->NextFrame(f));
    }
}
