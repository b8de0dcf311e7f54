#include "DVDReader.h"
#include "../../rtl/TestFiles.h"
#include "DvdFixture.h"
#include "DvdStructure.h"
#include "tests/common/ToolRun.h"
#include "media/ffcommon/FFCommon.h"
#include "media/ffcommon/MediaInfo.h"
#include "rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;
using namespace dvdtest;

namespace {

// Chapter points fall on VOBU starts, about half a second apart.
constexpr double VobuSlack = 0.5;

std::u16string U(const std::string& s) {
    return Utf8ToUtf16(s);
}
std::string S(const char16_t* s) {
    return s ? Utf16ToUtf8(s) : std::string("<null>");
}

class DVDReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!DvdFixture().Ok) GTEST_FAIL() << DvdFixture().Error;
    }
};

// What a handle opened on a whole disc must report.
void ExpectWholeDisc(uint32_t h) {
    const auto& fx = DvdFixture();
    ASSERT_NE(h, 0u);
    ASSERT_EQ(IFOGetTitleCount(h), static_cast<int>(fx.Titles.size()));
    EXPECT_EQ(IFOGetHaveCSSProtect(h), 0);
    for (int t = 0; t < static_cast<int>(fx.Titles.size()); ++t) {
        const auto& want = fx.Titles[t];
        SCOPED_TRACE("title " + std::to_string(t));
        EXPECT_EQ(IFOTitleAvailable(h, t), 1);
        EXPECT_EQ(IFOGetTitleBeginTime(h, t), 0.0);
        EXPECT_NEAR(IFOGetTitleLength(h, t), want.Seconds, VobuSlack);
        ASSERT_EQ(IFOGetChapterCount(h, t), static_cast<int>(want.Chapters.size()));
        double sum = 0;
        for (int c = 0; c < static_cast<int>(want.Chapters.size()); ++c) {
            EXPECT_NEAR(IFOGetChapterBeginTime(h, t, c), want.Chapters[c], VobuSlack) << "chapter " << c;
            EXPECT_NEAR(IFOGetChapterBeginTime(h, t, c), sum, 1e-6);
            sum += IFOGetChapterLength(h, t, c);
        }
        EXPECT_NEAR(sum, IFOGetTitleLength(h, t), 1e-6);
        ASSERT_EQ(IFOGetTitleAudioTrackCount(h, t), static_cast<int>(want.Audio.size()));
        for (int a = 0; a < static_cast<int>(want.Audio.size()); ++a) {
            EXPECT_EQ(S(IFOGetAudioTrackLang(h, t, a)), want.Audio[a]);
            EXPECT_EQ(IFOGetAudioChannel(h, t, a), 2);
            EXPECT_EQ(IFOGetAudioTrackID(h, t, a), want.AC3 ? 0x80 + a : 0x1C0 + a);
            EXPECT_EQ(S(IFOGetAudioFormatDesc(h, t, a)), want.AC3 ? "AC3" : "MPEG-1");
        }
        ASSERT_EQ(IFOGetTitleSubTitleCount(h, t), static_cast<int>(want.Subtitles.size()));
        for (int k = 0; k < static_cast<int>(want.Subtitles.size()); ++k) {
            EXPECT_EQ(S(IFOGetSubLangCode(h, t, k)), want.Subtitles[k]);
            EXPECT_EQ(IFOGetSubTitleTrackID(h, t, k), 0x20 + k);
        }
    }
    EXPECT_EQ(S(IFOGetSubTitleDesc(h, 0, 0)), "English");
    EXPECT_EQ(S(IFOGetAudioTrackDesc(h, 0, 0)), "English AC3 2ch");
    EXPECT_EQ(S(IFOGetAudioTrackDesc(h, 0, 1)), "German AC3 2ch");
    EXPECT_EQ(S(IFOGetAudioTrackDesc(h, 1, 0)), "French MPEG-1 2ch");
}

} // namespace

TEST_F(DVDReaderTest, FolderFormsAgreeWithWhatWasAuthored) {
    const auto& fx = DvdFixture();
    for (const std::string& path : {fx.Root, fx.VideoTs, fx.VideoTs + "/VIDEO_TS.IFO"}) {
        SCOPED_TRACE(path);
        uint32_t h = IFOOpen(U(path).c_str());
        ExpectWholeDisc(h);
        IFOClose(h);
    }
}

TEST_F(DVDReaderTest, ImageAgreesWithFolder) {
    const std::string& image = DvdFixtureImage();
    ASSERT_FALSE(image.empty());
    uint32_t h = IFOOpen(U(image).c_str());
    ExpectWholeDisc(h);
    IFOClose(h);
    EXPECT_EQ(ISOGetIFOCount(U(image).c_str()), DvdFixture().TitleSets);
    EXPECT_EQ(S(ISOGetISOVolumeName(U(image).c_str())), "FIXTURE");
}

TEST_F(DVDReaderTest, TitleSetFormsListTheSetsTitles) {
    const auto& fx = DvdFixture();
    const std::string& image = DvdFixtureImage();
    ASSERT_FALSE(image.empty());
    struct Case {
        std::string Path;
        int Set;
    } cases[] = {{fx.VideoTs + "/VTS_01_0.IFO", 1},
                 {fx.VideoTs + "/VTS_02_0.IFO", 2},
                 {image + ":1", 1},
                 {image + ":2", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        uint32_t h = IFOOpen(U(c.Path).c_str());
        ASSERT_NE(h, 0u);
        std::vector<TAuthoredTitle> want;
        for (const auto& t : fx.Titles)
            if (t.TitleSet == c.Set) want.push_back(t);
        ASSERT_EQ(IFOGetTitleCount(h), static_cast<int>(want.size()));
        for (int t = 0; t < static_cast<int>(want.size()); ++t) {
            EXPECT_EQ(IFOGetChapterCount(h, t), static_cast<int>(want[t].Chapters.size()));
            EXPECT_NEAR(IFOGetTitleLength(h, t), want[t].Seconds, VobuSlack);
        }
        IFOClose(h);
    }
    EXPECT_EQ(IFOOpen(U(image + ":3").c_str()), 0u);
}

TEST_F(DVDReaderTest, FileInfoHasOneProgramPerTitle) {
    using namespace media;
    using namespace media::ff;
    const auto& fx = DvdFixture();
    uint32_t h = IFOOpen(U(fx.Root).c_str());
    ASSERT_NE(h, 0u);
    auto* words = static_cast<const uint32_t*>(IFOGetFileInfo(h));
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(IFOGetFileInfo(h), words);
    ASSERT_EQ(words[miProgramCount], fx.Titles.size());
    size_t size = 0;
    auto* programs = static_cast<const uint32_t*>(media::BlockData(words[miPrograms], &size));
    ASSERT_NE(programs, nullptr);
    ASSERT_EQ(size, fx.Titles.size() * ProgramRecordWords * 4);
    for (size_t t = 0; t < fx.Titles.size(); ++t) {
        const uint32_t* p = programs + t * ProgramRecordWords;
        EXPECT_EQ(p[prID], t + 1);
        EXPECT_NEAR(GetDouble(p, prDuration), fx.Titles[t].Seconds, VobuSlack);
        EXPECT_EQ(p[prVideoCount], 1u);
        EXPECT_EQ(p[prAudioCount], fx.Titles[t].Audio.size());
        EXPECT_EQ(p[prSubtitleCount], fx.Titles[t].Subtitles.size());
        if (!fx.Titles[t].Subtitles.empty()) {
            auto* sub = static_cast<const uint32_t*>(media::BlockData(p[prSubtitles]));
            ASSERT_NE(sub, nullptr);
            EXPECT_EQ(sub[suID], 0x20u);
            EXPECT_EQ(GetUtf16(&sub[suName], SubtitleNameUnits), "English");
        }
        auto* video = static_cast<const uint32_t*>(media::BlockData(p[prVideoStreams]));
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video[srVideoProps + 0], 720u);
        EXPECT_EQ(video[srVideoProps + 1], 576u);
        EXPECT_DOUBLE_EQ(GetDouble(video + srVideoProps, 2), 25.0);
        auto* audio = static_cast<const uint32_t*>(media::BlockData(p[prAudioStreams]));
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio[srTrackID], static_cast<uint32_t>(IFOGetAudioTrackID(h, static_cast<int>(t), 0)));
        EXPECT_EQ(audio[srAudioProps + 0], 48000u);
    }
    const uint32_t programsHandle = words[miPrograms];
    IFOClose(h);
    EXPECT_EQ(media::BlockData(programsHandle), nullptr) << "blocks are released with the handle";
}

TEST(DVDReaderBadInput, HandleZeroAndBadIndexesAnswerNothing) {
    uint32_t handles[] = {0, 0x7fffffff};
    for (uint32_t h : handles) {
        EXPECT_EQ(IFOGetTitleCount(h), 0);
        EXPECT_EQ(IFOGetHaveCSSProtect(h), 0);
        EXPECT_EQ(IFOGetChapterCount(h, 0), 0);
        EXPECT_EQ(IFOGetTitleLength(h, 0), 0.0);
        EXPECT_EQ(IFOGetChapterLength(h, 0, 0), 0.0);
        EXPECT_EQ(IFOGetTitleAudioTrackCount(h, 0), 0);
        EXPECT_EQ(S(IFOGetAudioTrackDesc(h, 0, 0)), "");
        EXPECT_EQ(S(IFOGetSubTitleDesc(h, 0, 0)), "");
        EXPECT_EQ(IFOGetAudioTrackID(h, 0, 0), 0);
        EXPECT_EQ(IFOTitleAvailable(h, 0), 0);
        EXPECT_EQ(IFOGetFileInfo(h), nullptr);
        IFOClose(h);
    }
    EXPECT_EQ(IFOOpen(nullptr), 0u);
    EXPECT_EQ(IFOOpen(u""), 0u);
    EXPECT_EQ(IFOOpen(u"/nonexistent/VIDEO_TS"), 0u);
    EXPECT_EQ(ISOGetIFOCount(nullptr), 0);
}

TEST_F(DVDReaderTest, IndexesOutOfRangeAnswerNothing) {
    uint32_t h = IFOOpen(U(DvdFixture().Root).c_str());
    ASSERT_NE(h, 0u);
    for (int t : {-1, 3, 1000, INT32_MIN}) {
        EXPECT_EQ(IFOGetChapterCount(h, t), 0);
        EXPECT_EQ(IFOTitleAvailable(h, t), 0);
        EXPECT_EQ(IFOGetTitleLength(h, t), 0.0);
    }
    for (int i : {-1, 2, 99}) {
        EXPECT_EQ(IFOGetChapterBeginTime(h, 0, i), 0.0);
        EXPECT_EQ(IFOGetAudioTrackID(h, 0, i), 0);
        EXPECT_EQ(S(IFOGetAudioTrackDesc(h, 0, i)), "");
        EXPECT_EQ(IFOGetSubTitleTrackID(h, 0, i), 0);
    }
    IFOClose(h);
}

TEST_F(DVDReaderTest, FilesWithoutDvdGiveNoCount) {
    std::string dir = NewTempFolder("nodvd");
    std::string plain = dir + "/plain.iso";
    std::ofstream(plain) << std::string(64 * 1024, 'x');
    EXPECT_EQ(ISOGetIFOCount(U(plain).c_str()), 0);
    EXPECT_EQ(IFOOpen(U(plain).c_str()), 0u);
    EXPECT_EQ(IFOOpen(U(plain + ":1").c_str()), 0u);
    EXPECT_EQ(ISOGetIFOCount(U(DvdFixture().Root).c_str()), 0) << "a folder is no image";
}

TEST_F(DVDReaderTest, ScrambledPacksAreReportedAsProtection) {
    std::string copy = NewTempFolder("css") + "/disc";
    ASSERT_TRUE(CopyTree(DvdFixture().Root, copy));
    std::string vob = copy + "/VIDEO_TS/VTS_01_1.VOB";
    std::fstream f(vob, std::ios::in | std::ios::out | std::ios::binary);
    std::vector<unsigned char> sector(2048);
    int marked = 0;
    for (std::streamoff at = 0; f.read(reinterpret_cast<char*>(sector.data()), 2048); at += 2048) {
        // Mark video packs of the first sectors the way an encrypted disc carries them.
        size_t off = 14 + (sector[13] & 7);
        if (sector[3] == 0xBA && sector[off + 3] == 0xE0 && marked < 8) {
            sector[off + 6] |= 0x10;
            f.seekp(at);
            f.write(reinterpret_cast<char*>(sector.data()), 2048);
            f.seekg(at + 2048);
            ++marked;
        }
    }
    f.close();
    ASSERT_GT(marked, 0);
    uint32_t h = IFOOpen(U(copy).c_str());
    ASSERT_NE(h, 0u);
    EXPECT_EQ(IFOGetHaveCSSProtect(h), 1);
    IFOClose(h);
}

namespace {

// Opens a damaged copy and runs every query; what matters is a clean answer.
void Exercise(const std::string& path) {
    uint32_t h = IFOOpen(Utf8ToUtf16(path).c_str());
    int n = IFOGetTitleCount(h);
    EXPECT_LE(n, 99);
    for (int t = -1; t <= n; ++t) {
        int chapters = IFOGetChapterCount(h, t);
        EXPECT_LE(chapters, 999);
        for (int c = 0; c < std::min(chapters, 4); ++c)
            IFOGetChapterLength(h, t, c);
        int audio = IFOGetTitleAudioTrackCount(h, t);
        EXPECT_LE(audio, 8);
        for (int a = 0; a < audio; ++a)
            IFOGetAudioTrackDesc(h, t, a);
        int subs = IFOGetTitleSubTitleCount(h, t);
        EXPECT_LE(subs, 32);
        for (int s = 0; s < subs; ++s)
            IFOGetSubTitleDesc(h, t, s);
        IFOTitleAvailable(h, t);
    }
    IFOGetFileInfo(h);
    IFOClose(h);
}

} // namespace

TEST_F(DVDReaderTest, DamagedIfoFilesFailCleanly) {
    std::string disc = NewTempFolder("bad") + "/disc";
    ASSERT_TRUE(CopyTree(DvdFixture().Root, disc));
    std::string vts = disc + "/VIDEO_TS/VTS_01_0.IFO", vtsBup = disc + "/VIDEO_TS/VTS_01_0.BUP";
    const auto good = ReadFileBytes(vts);
    ASSERT_GT(good.size(), 2048u);

    struct Damage {
        const char* Name;
        void (*Apply)(std::vector<unsigned char>&);
        bool Refused; // the set cannot be read at all
    } damages[] = {
        {"truncated", [](std::vector<unsigned char>& b) { b.resize(100); }, true},
        {"empty", [](std::vector<unsigned char>& b) { b.clear(); }, true},
        {"wrong magic", [](std::vector<unsigned char>& b) { std::memcpy(b.data(), "XXXXXXXXXXXX", 12); },
         true},
        // Title and audio counts far beyond the format's limits.
        {"absurd counts",
         [](std::vector<unsigned char>& b) {
             b[0x203] = 0xff; // audio streams
             b[0x255] = 0xff; // subpicture streams
         },
         false},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.Name);
        auto bad = good;
        d.Apply(bad);
        WriteFileBytes(vts, bad);
        WriteFileBytes(vtsBup, bad);
        uint32_t h = IFOOpen(Utf8ToUtf16(vts).c_str());
        if (d.Refused) {
            EXPECT_EQ(IFOGetTitleCount(h), 0);
        }
        IFOClose(h);
        Exercise(disc);
    }
}

// Fuzz-style: random byte changes to a real IFO (and its backup), a fixed seed, bounded rounds.
TEST_F(DVDReaderTest, MutatedIfoFilesNeverCrash) {
    std::string disc = NewTempFolder("fuzz") + "/disc";
    ASSERT_TRUE(CopyTree(DvdFixture().Root, disc));
    const std::string names[] = {"VTS_02_0", "VIDEO_TS"};
    std::mt19937 rng(20261212);
    for (const auto& name : names) {
        std::string ifo = disc + "/VIDEO_TS/" + name + ".IFO", bup = disc + "/VIDEO_TS/" + name + ".BUP";
        const auto good = ReadFileBytes(ifo);
        for (int round = 0; round < 150; ++round) {
            auto bad = good;
            int edits = 1 + static_cast<int>(rng() % 16);
            for (int e = 0; e < edits; ++e) {
                // Most edits land in the tables (first sectors), where counts and offsets live.
                size_t at = rng() % 4 ? rng() % std::min<size_t>(bad.size(), 4096) : rng() % bad.size();
                bad[at] = static_cast<unsigned char>(rng() % 3 == 0 ? 0xff : rng());
            }
            if (round % 25 == 0) bad.resize(rng() % bad.size());
            WriteFileBytes(ifo, bad);
            WriteFileBytes(bup, bad);
            Exercise(disc);
            Exercise(ifo);
        }
        WriteFileBytes(ifo, good);
        WriteFileBytes(bup, good);
    }
}

TEST_F(DVDReaderTest, OverlongPathsAreRefusedNotCut) {
    std::string path = DvdFixture().Root + "/" + std::string(5000, 'x');
    EXPECT_EQ(IFOOpen(U(path).c_str()), 0u);
    EXPECT_EQ(ISOGetIFOCount(U(path).c_str()), 0);
}

// Every reading of a disc starts the helper: it must load libdvdread alone, not the media
// libraries and their long tail of dependencies (a tenth of a second each start).
TEST(DvdProbeProgram, LoadsTheDiscLibraryAlone) {
    const std::string probe = std::string(VC_PROGRAM_DIR) + "/DvdProbe";
    const std::string dynamic = ToolOutput({"readelf", "-d", probe});
    ASSERT_NE(dynamic.find("libdvdread"), std::string::npos) << dynamic;
    for (const char* heavy : {"libav", "libsw", "vcmedia", "libX"})
        EXPECT_EQ(dynamic.find(heavy), std::string::npos) << heavy << " is loaded by the helper:\n" << dynamic;
}

// The helper's answer is checked like any outside input.
TEST_F(DVDReaderTest, WireFormRoundTripsAndRefusesDamage) {
    using namespace media::dvd;
    TDvdStructure dvd;
    ASSERT_TRUE(ReadDvdStructureDirect(DvdFixture().Root, dvd));
    const std::string text = SerializeStructure(dvd);
    TDvdStructure back;
    ASSERT_TRUE(ParseStructure(text, back));
    ASSERT_EQ(back.Titles.size(), dvd.Titles.size());
    for (size_t t = 0; t < dvd.Titles.size(); ++t) {
        EXPECT_EQ(back.Titles[t].Chapters.size(), dvd.Titles[t].Chapters.size());
        EXPECT_NEAR(back.Titles[t].Length, dvd.Titles[t].Length, 1e-6);
        EXPECT_EQ(back.Titles[t].Audio.size(), dvd.Titles[t].Audio.size());
        EXPECT_EQ(back.Titles[t].Subtitles.size(), dvd.Titles[t].Subtitles.size());
        EXPECT_EQ(back.Titles[t].Palette, dvd.Titles[t].Palette);
    }
    EXPECT_EQ(dvd.Titles[0].Palette[0], 0xEB8080u) << "the sub-pictures' white, as the disc was authored";
    const std::string damaged[] = {
        "",
        text.substr(0, text.size() / 2),
        "DVD 0 0 1 r\nT 1 1 1000 1 720 576 25000000 4 3 2 100000 0 0 0\nEND\n",
        "DVD 0 0 1 r\nT 1 1 1000 1 720 576 25000000 4 3 2 0 0 9 0\nEND\n",
        "DVD 0 0 1 r\nT 1 1 1000 1 720 576 25000000 4 3 2 0 0 1 0\nA 128 0 77 en 2 48000 16\nEND\n",
        "DVD 0 0 1 r\nT 1 1 1000 1 720 576 25000000 4 3 2 0 0 0 1\nS 32 0 english\nEND\n",
        "DVD 0 0 999999 r\n",
        "DVD 0 0 1 r\nT 1 1 1000 1 720 576 25000000 4 3 2 0 0 0 0\nP 1 2 3\nEND\n",
        "DVD 0 0 1 r\nT 1 1 1000 1 720 576 25000000 4 3 2 0 0 0 0\nP 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
        "16777216\nEND\n",
    };
    for (const auto& d : damaged)
        EXPECT_FALSE(ParseStructure(d, back)) << d;
}
