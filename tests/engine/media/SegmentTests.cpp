#include "engine/MediaDecoders.h"
#include "engine/MediaEncoders.h"
#include "engine/MediaProcessors.h"
#include "engine/MediaTables.h"
#include "tests/platform/media/common/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>

using namespace engine;
using namespace media::test;

namespace {

// A stand-in for a task: its source file, and the processor it makes on demand and caches
// the way tasks do (one reference per make, dropped on release).
struct TFakeTask {
    std::string File;
    double Duration = 2.0;
    TVideoMediaProcessor* Video = nullptr;
    TAudioMediaProcessor* Audio = nullptr;
    int Makes = 0, Releases = 0;

    static uint32_t MakeVideo(void* task, TVideoSlideDecoderEx* decoder, int32_t mode) {
        auto* t = static_cast<TFakeTask*>(task);
        if (mode == 0) {
            ++t->Releases;
            if (t->Video && t->Video->_Release() == 0) t->Video = nullptr;
            return 0;
        }
        ++t->Makes;
        if (!t->Video) {
            TIntf<TVideoDecoder> dec(new TVideoDecoder(t->File, 0, nullptr));
            TVideoSizeRecord size{decoder->OutputWidth(), decoder->OutputHeight(), 1, 1};
            t->Video = new TVideoMediaProcessor(dec.Get(), &size, 0.0);
        }
        t->Video->_AddRef();
        return t->Video->GetHandle();
    }
    static uint32_t MakeAudio(void* task, TAudioSlideDecoderEx* decoder, int32_t mode) {
        auto* t = static_cast<TFakeTask*>(task);
        if (mode == 0) {
            ++t->Releases;
            if (t->Audio && t->Audio->_Release() == 0) t->Audio = nullptr;
            return 0;
        }
        ++t->Makes;
        if (!t->Audio) {
            TIntf<TAudioDecoder> dec(new TAudioDecoder(t->File, 0, nullptr));
            const uint32_t* p = decoder->Params();
            t->Audio =
                new TAudioMediaProcessor(dec.Get(), static_cast<int32_t>(p[0]), static_cast<int32_t>(p[1]),
                                         static_cast<int32_t>(p[2]), TSoundSync::KeepSync);
        }
        t->Audio->_AddRef();
        return t->Audio->GetHandle();
    }
};

} // namespace

TEST(SegmentDecoders, JoinSourcesIntoOneOutput) {
    SetMediaLibraryFolder(VC_PROGRAM_DIR);
    std::string dir = MakeTempFolder("join");
    TFakeTask first{FixturePath(TFixture::Mp4)}, second{FixturePath(TFixture::Avi)},
        third{FixturePath(TFixture::VideoOnly)};
    std::string out = dir + "/joined.mp4";
    {
        uint8_t params[1088] = {};
        int32_t size[2] = {160, 120};
        double fps = 25.0;
        uint32_t format = StrToFourCC("YV12"), bits = 12;
        std::memcpy(params, size, 8);
        std::memcpy(params + 8, &fps, 8);
        std::memcpy(params + 16, &format, 4);
        std::memcpy(params + 20, &bits, 4);
        uint32_t audioParams[4] = {44100, 2, 16, 0};
        TIntf<TVideoSlideDecoderEx> video(new TVideoSlideDecoderEx(params, &TFakeTask::MakeVideo));
        TIntf<TAudioSlideDecoderEx> audio(new TAudioSlideDecoderEx(audioParams, &TFakeTask::MakeAudio));
        ASSERT_NE(video->GetHandle(), 0u);
        EXPECT_EQ(video->GetInfo()[0], 160u);
        double offset = 0;
        for (TFakeTask* t : {&first, &second, &third}) {
            TSegmentRange range{offset, offset + t->Duration, 0.0, t->Duration};
            EXPECT_TRUE(video->AddVideoSegment(nullptr, range, t));
            EXPECT_TRUE(audio->AddAudioSegment(nullptr, range, t));
            offset += t->Duration;
        }
        EXPECT_EQ(first.Makes, 2);
        EXPECT_EQ(third.Makes, 2); // asked, though it has no sound: silence stands in
        TEncodeRecord rec{};
        rec[27] = StrToFourCC("MMP4");
        rec[24] = 16;
        ASSERT_TRUE(FillMissingCodecs(rec.data()));
        auto enc = TMediaProcessEncoder::CreateOver(video.Get(), audio.Get());
        ASSERT_TRUE(enc->Created());
        enc->SetOutputFile(out);
        enc->SetEncodeParam(FixUpEncodeRecord(rec.data(), 25.0, 160, 120).data());
        auto start = ConverterTable.Entry<int32_t (*)(uint32_t)>(ceStart);
        auto wait = reinterpret_cast<int32_t (*)(uint32_t)>(dlsym(ConverterTable.Handle.load(), "QEWait"));
        ASSERT_TRUE(start && wait);
        ASSERT_EQ(start(enc->Handle()), 1);
        EXPECT_EQ(wait(enc->Handle()), 2);
    }
    // Every segment's processor was given back.
    EXPECT_EQ(first.Releases, 2);
    EXPECT_EQ(first.Video, nullptr);
    EXPECT_EQ(third.Audio, nullptr);

    TIntf<TVideoDecoder> check(new TVideoDecoder(out, 0, nullptr));
    EXPECT_EQ(check->GetInfo()[0], 160u);
    EXPECT_NEAR(check->GetInfo()[5] / 1000.0, 6.0, 0.2); // three sources of 2 s
    TIntf<TAudioDecoder> sound(new TAudioDecoder(out, 0, nullptr));
    EXPECT_NE(sound->GetHandle(), 0u);
    RemoveFolder(dir);
    SetMediaLibraryFolder("");
}
