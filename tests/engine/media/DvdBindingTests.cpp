#include "DvdFixture.h"
#include "engine/MediaDecoders.h"
#include "engine/MediaLibs.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace engine;

// A DVD title through the decoder library's DVD entries, as the DVD sources open it.
TEST(DvdDecoderBinding, TitleStreamsAndReleaseNotice) {
    const auto& fx = dvdtest::DvdFixture();
    ASSERT_TRUE(fx.Ok) << fx.Error;
    SetMediaLibraryFolder(VC_PROGRAM_DIR);
    TDecoderParams video{}, audio{};
    video[1] = audio[1] = 1; // the first title
    struct TSource {
        int Told = 0;
        void Forget(TDVDDecoder*) { ++Told; }
    } source;
    {
        TIntf<TDVDDecoder> dvd(new TDVDDecoder(fx.Root, video.data(), audio.data()));
        ASSERT_NE(dvd->Handle(), 0u);
        dvd->OnRelease = MakeEvent<&TSource::Forget>(&source);
        IVideoDecoder* v = dvd->Video();
        IAudioDecoder* a = dvd->Audio();
        EXPECT_NE(v->GetHandle(), 0u);
        EXPECT_NE(a->GetHandle(), 0u);
        EXPECT_NE(v->GetHandle(), a->GetHandle());
        EXPECT_EQ(v->GetInfo()[0], 720u);
        EXPECT_EQ(a->GetInfo()[0], 48000u);
        dvd->SetAudioTrack(0x80);
    }
    EXPECT_EQ(source.Told, 1);
    SetMediaLibraryFolder("");
}
