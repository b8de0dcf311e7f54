// Every format the program ships really converts: each is applied to a generated two-second
// clip as the main window does, the whole list runs through the parallel scheduler, and each
// output is read back (container, codecs, picture size, duration).
#include "workspace/profiles/ProfileCatalogue.h"

#include "engine/MediaParallelEncode.h"
#include "media/ffcommon/FourCCTable.h"
#include "tests/engine/batch/BatchTestUtil.h"

#include <map>
#include <thread>

using namespace engine;
using namespace batchtest;
using namespace workspace;
using media::test::FixturePath;
using media::test::TFixture;

namespace {

// The demuxer that reads back what a muxer wrote.
std::string DemuxerOf(const std::string& muxer) {
    static const std::map<std::string, std::string> names = {
        {"mp4", "mp4"},  {"ipod", "mp4"},     {"3gp", "3gp"},   {"3g2", "3g2"},   {"mov", "mov"},
        {"matroska", "matroska"}, {"webm", "webm"}, {"avi", "avi"}, {"asf", "asf"}, {"mpeg", "mpeg"},
        {"dvd", "mpeg"}, {"mpegts", "mpegts"}, {"flv", "flv"},   {"mp3", "mp3"},   {"mp2", "mp3"},
        {"adts", "aac"}, {"wav", "wav"},      {"ogg", "ogg"},   {"flac", "flac"}, {"ac3", "ac3"}};
    auto it = names.find(muxer);
    return it == names.end() ? muxer : it->second;
}

std::string ContainerOf(const std::string& file) {
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, file.c_str(), nullptr, nullptr) < 0) return {};
    std::string name = ctx->iformat->name;
    avformat_close_input(&ctx);
    return name;
}

std::string CodecNameOf(uint32_t fourcc, media::ff::TCodecKind kind) {
    const media::ff::TCodecMap* c = media::ff::FindCodec(fourcc, kind);
    const AVCodec* enc = c ? avcodec_find_encoder_by_name(c->Encoder) : nullptr;
    return enc ? avcodec_get_name(enc->id) : "";
}

class ProfileConvert : public BatchTest {};

TEST_F(ProfileConvert, EveryShippedFormatConvertsAGeneratedClip) {
    TProfileCatalogue catalogue;
    catalogue.LoadProfiles(std::string(VC_PROGRAM_DIR) + "/profile.dat", std::string(VC_PROGRAM_DIR) + "/format.dat",
                           Dir + "/UserFormats.dat");
    ASSERT_GT(catalogue.Formats()->GetCount(), 30);

    TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    std::map<TMediaTask*, TProfileItem*> formatOf;
    for (TProfileItem* f : *catalogue.Formats()) {
        auto* t = new TMediaBaseTask(mgr.Tasks(), new TMediaTaskVideoSource(FixturePath(TFixture::Mp4), 0), "");
        ASSERT_TRUE(t->GetSource()->Loaded);
        ApplyProfileToTask(t, f);
        t->ProfileID = f->GetEffectiveID();
        t->OutputName = "format" + std::to_string(f->ID) + f->Format;
        mgr.Tasks()->Add(t);
        formatOf[t] = f;
    }
    TMediaParallelEncodeTaskList list(&mgr);
    list.Limit = std::max(2u, std::thread::hardware_concurrency());
    TTaskEnds ends;
    ends.List = &list;
    list.OnTaskEvent = MakeEvent<&TTaskEnds::OnTaskEvent>(&ends);
    ASSERT_TRUE(list.StartNextTasks());
    PumpUntil([&] { return list.Finished(); });

    double source = Probe(FixturePath(TFixture::Mp4)).Duration;
    for (const auto& [task, f] : formatOf) {
        SCOPED_TRACE(f->Name);
        EXPECT_EQ(ends.State[task], bsDone);
        std::string file = Dir + "/" + task->OutputName;
        TProbe p = Probe(file);
        ASSERT_TRUE(p.Opened) << file;
        const media::ff::TFormatMap* map = media::ff::FindFormat(f->FourCC);
        ASSERT_TRUE(map);
        EXPECT_NE(("," + ContainerOf(file) + ",").find("," + DemuxerOf(map->Muxer) + ","), std::string::npos)
            << ContainerOf(file);
        EXPECT_EQ(p.AudioCodec, CodecNameOf(f->AudioEncoder, media::ff::TCodecKind::Audio));
        if (f->AudioOnly) {
            EXPECT_EQ(p.VideoCodec, "");
        } else {
            EXPECT_EQ(p.VideoCodec, CodecNameOf(f->VideoEncoder, media::ff::TCodecKind::Video));
            EXPECT_EQ(p.Width, f->Width);
            EXPECT_EQ(p.Height, f->Height);
        }
        EXPECT_NEAR(p.Duration, source, source * 0.05 + 1e-6);
    }
}

} // namespace
