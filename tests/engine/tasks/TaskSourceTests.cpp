#include "TaskTestUtils.h"

#include "DvdFixture.h"
#include "engine/DVDIFOInfo.h"
#include "engine/MediaTables.h"
#include "media/core/HandleRegistry.h"
#include "rtl/SysUtils.h"
#include "tests/platform/media/common/MediaFixtures.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

using namespace engine;
using namespace tasktest;
using media::test::FixturePath;
using media::test::TFixture;

namespace {

// Reads a hand-made information record through the source's own reader.
class TRecordSource : public TMediaTaskMediaSource {
public:
    TMediaTaskMediaSource* NewInstance() const override { return new TRecordSource; }
    bool Read(const uint32_t* info, int32_t program) { return ReadProgram(info, program); }
};

void PutText(uint32_t* words, const std::u16string& s) {
    std::memcpy(words, s.data(), s.size() * 2);
}

void PutDouble(uint32_t* words, double d) {
    std::memcpy(words, &d, 8);
}

} // namespace

TEST_F(TaskTest, FileSourcesReportDurationAndStreams) {
    struct TCase {
        TFixture Fixture;
        bool Video, Audio;
    };
    for (TCase c : {TCase{TFixture::Mp4, true, true}, TCase{TFixture::Avi, true, true},
                    TCase{TFixture::VideoOnly, true, false}, TCase{TFixture::AudioOnly, false, true},
                    TCase{TFixture::Wav, false, true}}) {
        std::string file = FixturePath(c.Fixture);
        ASSERT_FALSE(file.empty());
        SCOPED_TRACE(file);
        TMediaTaskMgr mgr;
        auto* src = new TMediaTaskVideoSource(file, 0);
        auto* task = new TMediaBaseTask(mgr.Tasks(), src, "t");
        mgr.Tasks()->Add(task);
        ASSERT_TRUE(src->Loaded);
        EXPECT_EQ(src->Kind, skFile);
        EXPECT_EQ(src->Owner, task);
        EXPECT_NEAR(task->GetDuration(), 2.0, 0.1);
        EXPECT_DOUBLE_EQ(src->EndTime, src->TotalTime);
        EXPECT_EQ(src->HasVideo, c.Video);
        EXPECT_EQ(src->HasAudio, c.Audio);
        EXPECT_EQ(src->AudioTracks.Count(), c.Audio ? 1 : 0);
        EXPECT_EQ(src->VideoDecoderParams[dpwProgramID], src->AudioDecoderParams[dpwProgramID]);
        if (c.Video) {
            EXPECT_EQ(src->VideoWidth(), 320);
            EXPECT_EQ(src->VideoHeight(), 240);
            EXPECT_NEAR(src->VideoFrameRate(), 25.0, 0.01);
            EXPECT_NE(src->VideoStreamID, 0u);
        } else {
            EXPECT_EQ(src->VideoWidth(), 0);
        }
        if (c.Audio) {
            EXPECT_EQ(src->AudioProps[0], 44100u);
        }
        EXPECT_EQ(task->OutputName, file.substr(file.rfind('/') + 1));
        int32_t w = 0, h = 0;
        task->GetOutputSize(w, h);
        EXPECT_EQ(w, c.Video ? 320 : 0);
    }
}

TEST_F(TaskTest, UnreadableFilesStayUnloaded) {
    std::string dir = media::test::MakeTempFolder("tasks");
    std::string junk = dir + "/junk.mp4";
    std::ofstream(junk) << "this is no media file";
    for (const std::string& file : {junk, dir + "/missing.avi"}) {
        TMediaTaskVideoSource src(file, 0);
        EXPECT_FALSE(src.Loaded);
        EXPECT_DOUBLE_EQ(src.GetDuration(), 0);
    }
    media::test::RemoveFolder(dir);
}

TEST_F(TaskTest, SubtitlesAndTracksAreSelectable) {
    std::string file = FixturePath(TFixture::SubtitledMkv);
    ASSERT_FALSE(file.empty());
    TMediaTaskVideoSource src(file, 0);
    ASSERT_TRUE(src.Loaded);
    EXPECT_TRUE(src.HasSubtitles);
    ASSERT_EQ(src.Subtitles.Count(), 1);
    int32_t id = ObjectToID(src.Subtitles.Objects(0));
    EXPECT_NE(id, 0);
    EXPECT_EQ(src.GetSubtitleIndex(), -1);
    src.SelectSubtitle(0);
    EXPECT_EQ(src.GetSubtitleID(), id);
    EXPECT_EQ(src.VideoDecoderParams[dpwSubtitle], static_cast<uint32_t>(id));
    EXPECT_EQ(src.GetSubtitleIndex(), 0);
    src.SelectSubtitle(5); // out of range selects none
    EXPECT_EQ(src.GetSubtitleID(), 0);
    src.SelectAudioTrack(-1);
    EXPECT_EQ(src.GetAudioTrackID(), 0);
}

// The record reader against a record laid out by hand: a zero program length takes the file
// length, unnamed tracks have no suffix, empty subtitle entries are skipped, and counts larger
// than their blocks are cut to what the blocks hold.
TEST(TaskSourceRecord, ReadsProgramsWithinTheirBlocks) {
    std::vector<uint32_t> audio(2 * 128, 0);
    audio[1] = 7;
    PutText(&audio[4], u"eng");
    audio[102] = 0x1100;
    audio[114] = 48000;
    audio[114 + 6] = 2; // stream flag 2
    audio[128 + 1] = 8; // second track: no names at all
    std::vector<uint32_t> video(128, 0);
    video[102] = 0x1000;
    video[104] = 720;
    video[105] = 576;
    PutDouble(&video[106], 25.0);
    std::vector<uint32_t> subs(2 * 99, 0);
    subs[99 + 1] = 0x20; // the first entry is empty
    PutText(&subs[99 + 35], u"Deutsch");
    uint32_t ha = media::RegisterBlock(audio.data(), audio.size() * 4);
    uint32_t hv = media::RegisterBlock(video.data(), video.size() * 4);
    uint32_t hs = media::RegisterBlock(subs.data(), subs.size() * 4);
    std::vector<uint32_t> programs(12, 0);
    programs[1] = 33;
    PutDouble(&programs[2], 0.0);
    programs[4] = 5000;
    programs[5] = 1;
    programs[6] = 9; // more than the block holds
    programs[7] = hv;
    programs[8] = ha;
    programs[10] = 2;
    programs[11] = hs;
    uint32_t hp = media::RegisterBlock(programs.data(), programs.size() * 4);
    std::vector<uint32_t> info(128, 0);
    PutDouble(&info[98], 7.5);
    info[101] = 1;
    info[102] = hp;

    TRecordSource s;
    EXPECT_FALSE(s.Read(info.data(), 1));
    EXPECT_FALSE(s.Read(info.data(), -1));
    EXPECT_FALSE(s.Read(nullptr, 0));
    ASSERT_TRUE(s.Read(info.data(), 0));
    EXPECT_TRUE(s.Loaded);
    EXPECT_DOUBLE_EQ(s.TotalTime, 7.5);
    EXPECT_DOUBLE_EQ(s.EndTime, 7.5);
    EXPECT_EQ(s.ProgramValue, 5000u);
    EXPECT_EQ(s.VideoStreamID, 0x1000u);
    EXPECT_EQ(s.AudioStreamID, 0x1100u);
    EXPECT_EQ(s.VideoWidth(), 720);
    EXPECT_DOUBLE_EQ(s.VideoFrameRate(), 25.0);
    EXPECT_EQ(s.VideoDecoderParams[dpwProgramID], 33u);
    ASSERT_EQ(s.AudioTracks.Count(), 2);
    EXPECT_EQ(s.AudioTracks[0], "eng [x7]");
    EXPECT_EQ(s.AudioTracks[1], "");
    EXPECT_EQ(ObjectToID(s.AudioTracks.Objects(1)), 8);
    ASSERT_EQ(s.Subtitles.Count(), 1);
    EXPECT_EQ(s.Subtitles[0], "Deutsch");
    EXPECT_TRUE(s.HasStreamFlag2());
    EXPECT_FALSE(s.HasStreamFlag1());
    // A program length that is not a number also takes the file length.
    PutDouble(&programs[2], std::numeric_limits<double>::quiet_NaN());
    std::memcpy(media::BlockData(hp), programs.data(), programs.size() * 4);
    TRecordSource n;
    ASSERT_TRUE(n.Read(info.data(), 0));
    EXPECT_DOUBLE_EQ(n.TotalTime, 7.5);
    for (uint32_t h : {ha, hv, hs, hp})
        media::ReleaseHandle(h);
}

TEST_F(TaskTest, MergeOfThreeFilesSumsAndDecodesAcrossMembers) {
    TMediaTaskMgr mgr;
    TMediaMergeTask* merge = nullptr;
    std::vector<TMediaBaseTask*> members;
    for (TFixture f : {TFixture::Mp4, TFixture::Avi, TFixture::Mkv}) {
        auto* t = new TMediaBaseTask(mgr.Tasks(), new TMediaTaskVideoSource(FixturePath(f), 0), "m");
        mgr.Tasks()->Add(t);
        members.push_back(t);
    }
    merge = new TMediaMergeTask(mgr.Tasks(), "all");
    mgr.Tasks()->Add(merge);
    for (auto* t : members)
        merge->MergeSource()->AddTask(t);
    EXPECT_NEAR(merge->GetDuration(), 6.0, 0.3);
    EXPECT_EQ(merge->GetSource()->VideoWidth(), 320);

    // Preview: segment decoders that take each member's pictures through its processor.
    TIntf<IAudioDecoder> audio;
    TIntf<IVideoDecoder> video;
    merge->GetEncodeParams(); // the format catalogue stays loaded
    size_t live = media::LiveHandleCount();
    ASSERT_TRUE(merge->GetSource()->OpenDecoders(nullptr, dmPreview, audio, video));
    ASSERT_TRUE(video);
    ASSERT_TRUE(audio);
    auto* slides = dynamic_cast<TVideoSlideDecoderEx*>(video.Get());
    ASSERT_NE(slides, nullptr);
    EXPECT_EQ(slides->OutputWidth(), 320); // the merged size when the record has none
    TFrame frame;
    ASSERT_TRUE(NextFrame(video->GetHandle(), frame));
    EXPECT_EQ(frame.Width, 320);
    video.Reset();
    audio.Reset();
    // The members' processors went with the segment decoders.
    EXPECT_EQ(media::LiveHandleCount(), live);

    // Encoding applies each member's edit parameters to its processor: the first member's
    // pictures come out upside down.
    members[0]->GetEditParams()->SetFlipFlags(2);
    merge->EncodeParams()->GetParams()[ewVideoCodec] = StrToFourCC("H264");
    ASSERT_TRUE(merge->GetSource()->OpenDecoders(nullptr, dmEncode, audio, video));
    TFrame flipped;
    ASSERT_TRUE(NextFrame(video->GetHandle(), flipped));
    EXPECT_TRUE(IsUpsideDown(flipped, frame));
    video.Reset();
    audio.Reset();
    EXPECT_EQ(media::LiveHandleCount(), live);
    merge->EncodeParams()->GetParams()[ewVideoCodec] = 0;

    // The merged output: one encoder over both segment decoders, sized as the members.
    std::string dir = media::test::MakeTempFolder("tasks-merge");
    mgr.OutputFolder = dir;
    merge->OutputName = "all.mp4";
    merge->EncodeParams()->GetParams()[ewFormat] = StrToFourCC("MMP4");
    merge->EncodeParams()->GetParams()[ewSampleRate] = 44100;
    merge->EncodeParams()->GetParams()[ewChannels] = 2;
    merge->EncodeParams()->GetParams()[ewBitsPerSample] = 16;
    std::unique_ptr<TMediaEncoder> enc = merge->CreateEncoder();
    ASSERT_TRUE(enc && enc->Created());
    EXPECT_NE(enc->Video(), nullptr);
    EXPECT_NE(enc->Audio(), nullptr);
    EXPECT_EQ(enc->Record()[ewWidth], 320u);
    EXPECT_NEAR(GetRecordFrameRate(enc->Record().data()), 25.0, 0.01);
    enc.reset();
    media::test::RemoveFolder(dir);

    members[1]->Delete();
    EXPECT_EQ(merge->MergeSource()->Members()->GetCount(), 2);
    EXPECT_NEAR(merge->GetDuration(), 4.0, 0.2);
}

TEST_F(TaskTest, DeletingAMemberDuringAJoinedDecodeIsSafe) {
    TMediaTaskMgr mgr;
    std::vector<TMediaBaseTask*> members;
    for (TFixture f : {TFixture::Mp4, TFixture::Avi}) {
        auto* t = new TMediaBaseTask(mgr.Tasks(), new TMediaTaskVideoSource(FixturePath(f), 0), "m");
        mgr.Tasks()->Add(t);
        members.push_back(t);
    }
    auto* merge = new TMediaMergeTask(mgr.Tasks(), "all");
    mgr.Tasks()->Add(merge);
    for (auto* t : members)
        merge->MergeSource()->AddTask(t);
    merge->GetEncodeParams();
    size_t live = media::LiveHandleCount();
    {
        TIntf<IAudioDecoder> audio;
        TIntf<IVideoDecoder> video;
        ASSERT_TRUE(merge->GetSource()->OpenDecoders(nullptr, dmPreview, audio, video));
        TFrame frame;
        ASSERT_TRUE(NextFrame(video->GetHandle(), frame));
        // The first member goes while its segment is being read; reading on crosses into the
        // second member, and closing releases both segments.
        members[0]->Delete();
        int frames = 0;
        while (frames < 80 && NextFrame(video->GetHandle(), frame))
            ++frames;
        EXPECT_GT(frames, 20);
    }
    EXPECT_EQ(media::LiveHandleCount(), live);
}

TEST(DVDSource, KnowsItsPathKinds) {
    struct TCase {
        const char* Path;
        bool Ifo, Iso;
    };
    for (TCase c : {TCase{"/d/VIDEO_TS/VTS_01_0.IFO", true, false}, TCase{"/d/x.ifo", true, false},
                    TCase{"/d/disc.ISO", false, true}, TCase{"/d/disc.iso.bak", false, false},
                    TCase{"/d/VIDEO_TS", false, false}}) {
        EXPECT_EQ(TMediaTaskDVDSource::IsIFOFile(c.Path), c.Ifo) << c.Path;
        EXPECT_EQ(TMediaTaskDVDSource::IsISOFile(c.Path), c.Iso) << c.Path;
    }
}

TEST(DVDSource, ReadsTitlesAndChaptersAndRefusesBadTitles) {
    SetMediaLibraryFolder(dvdtest::ProgramDir());
    const auto& fx = dvdtest::DvdFixture();
    ASSERT_TRUE(fx.Ok) << fx.Error;
    TDVDIFOInfo info(fx.Root);
    TMediaTaskDVDSource whole(fx.Root, &info, -1, 0, 0);
    EXPECT_TRUE(whole.Loaded);
    EXPECT_EQ(whole.Kind, skDVD);
    EXPECT_NEAR(whole.TotalTime, fx.Titles[0].Seconds, 0.5);
    EXPECT_EQ(whole.ChapterCount, static_cast<int32_t>(fx.Titles[0].Chapters.size()));
    EXPECT_DOUBLE_EQ(whole.EndTime, whole.StartTime + whole.TotalTime);
    ASSERT_EQ(whole.AudioTracks.Count(), 2);
    EXPECT_EQ(whole.AudioTracks[0], "English AC3 2ch");
    EXPECT_EQ(whole.GetAudioTrackID(), 0x80);
    EXPECT_EQ(whole.GetSubtitleID(), 0x20);
    EXPECT_EQ(whole.AudioDecoderParams[dpwSubtitle], 0x20u);
    EXPECT_EQ(whole.AudioDecoderParams[dpwProgramID], TDVDIFOInfo::GetTitleProgramID(info.GetFileInfo(), 0));
    whole.SelectAudioTrack(1);
    EXPECT_EQ(whole.GetAudioTrackID(), 0x81);

    // One chapter, with the DVD opened by the source itself.
    TMediaTaskDVDSource chapter(fx.Root, nullptr, 1, 0, 0);
    EXPECT_EQ(chapter.ChapterCount, 0);
    EXPECT_NEAR(chapter.StartTime, info.GetChapterBeginTime(0, 1), 1e-9);
    EXPECT_NEAR(chapter.EndTime, info.GetChapterBeginTime(0, 1) + info.GetChapterLength(0, 1), 1e-9);

    // Copies keep the title and chapter.
    std::unique_ptr<TMediaTaskMediaSource> copy(chapter.NewInstance());
    copy->Assign(&chapter);
    EXPECT_EQ(static_cast<TMediaTaskDVDSource*>(copy.get())->Chapter, 1);
    EXPECT_DOUBLE_EQ(copy->GetDuration(), chapter.GetDuration());

    for (int32_t title : {-1, 99}) {
        try {
            TMediaTaskDVDSource bad(fx.Root, &info, -1, title, 0);
            ADD_FAILURE() << "title " << title << " loaded";
        } catch (const TVideoDecodeException& e) {
            EXPECT_EQ(std::string(e.what()), "Fail to load file " + fx.Root);
        }
    }

    // Decoders: one DVD decoder shared between calls that pass a shared reference.
    TDVDDecoder* shared = nullptr;
    TIntf<IAudioDecoder> audio;
    TIntf<IVideoDecoder> video;
    ASSERT_TRUE(whole.OpenDecoders(&shared, dmEncode, audio, video));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->Mode, dmEncode);
    EXPECT_NE(video->GetHandle(), 0u);
    TIntf<IAudioDecoder> audio2;
    TIntf<IVideoDecoder> video2;
    ASSERT_TRUE(whole.OpenDecoders(&shared, dmPreview, audio2, video2));
    EXPECT_EQ(video2.Get(), video.Get());
    SetMediaLibraryFolder("");
}

// Records with counts, handles and texts changed at random: the reader stays inside the blocks
// it is given and never fails loudly.
TEST(TaskSourceRecord, MangledRecordsAreReadSafely) {
    std::vector<uint32_t> streams(3 * 128, 0x41414141u), subs(2 * 99, 0x42424242u), programs(2 * 12, 0);
    uint32_t hs = media::RegisterBlock(streams.data(), streams.size() * 4);
    uint32_t hu = media::RegisterBlock(subs.data(), subs.size() * 4);
    uint32_t seed = 12345;
    auto rnd = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int iter = 0; iter < 3000; ++iter) {
        for (int p = 0; p < 2; ++p) {
            uint32_t* pr = &programs[p * 12];
            for (int w = 0; w < 12; ++w)
                pr[w] = rnd() % 4 == 0 ? rnd() : static_cast<uint32_t>(w);
            pr[5] = rnd() % 6;
            pr[6] = rnd() % 2 ? rnd() : rnd() % 6;
            pr[10] = rnd() % 2 ? rnd() : rnd() % 4;
            pr[7] = pr[8] = rnd() % 3 ? hs : rnd() % 64;
            pr[11] = rnd() % 3 ? hu : rnd() % 64;
        }
        for (int k = 0; k < 8; ++k)
            streams[rnd() % streams.size()] = rnd() % 2 ? rnd() : 0;
        for (int k = 0; k < 8; ++k)
            subs[rnd() % subs.size()] = rnd() % 2 ? rnd() : 0;
        std::memcpy(media::BlockData(hs), streams.data(), streams.size() * 4);
        std::memcpy(media::BlockData(hu), subs.data(), subs.size() * 4);
        uint32_t hp = media::RegisterBlock(programs.data(), programs.size() * 4);
        std::vector<uint32_t> info(128, 0);
        info[101] = rnd() % 2 ? 2 : rnd();
        info[102] = rnd() % 4 ? hp : rnd() % 64;
        TRecordSource s;
        int32_t program = static_cast<int32_t>(rnd() % 4) - 1;
        bool read = s.Read(info.data(), program);
        EXPECT_EQ(read, s.Loaded);
        EXPECT_LE(s.AudioTracks.Count(), 3);
        EXPECT_LE(s.Subtitles.Count(), 2);
        media::ReleaseHandle(hp);
    }
    media::ReleaseHandle(hs);
    media::ReleaseHandle(hu);
}
