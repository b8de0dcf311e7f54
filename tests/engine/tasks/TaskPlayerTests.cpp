// Sources opened into the preview player: the pair of decoders, the play range, and the DVD
// decoder the source keeps while it lives.
#include "../player/PlayerTestUtil.h"

#include "DvdFixture.h"
#include "engine/DVDIFOInfo.h"
#include "engine/MediaTaskPro.h"

using namespace engine;
using namespace playertest;

TEST_F(PlayerTest, SourcesOpenIntoThePlayerWithTheirRange) {
    TMediaTaskVideoSource src(media::test::FixturePath(media::test::TFixture::Mp4), 0);
    ASSERT_TRUE(src.Loaded);
    src.StartTime = 0.5;
    src.EndTime = 1.5;
    TMediaPlayer p;
    EXPECT_FALSE(src.OpenInPlayer(nullptr, dmPlay));
    ASSERT_TRUE(src.OpenInPlayer(&p, dmPlay));
    EXPECT_EQ(p.State(), psOpened);
    EXPECT_NE(p.VideoDecoder(), nullptr);
    EXPECT_NE(p.AudioDecoder(), nullptr);
    EXPECT_DOUBLE_EQ(p.PlayStart(), 0.5);
    EXPECT_DOUBLE_EQ(p.PlayLength(), 1.0);
    EXPECT_EQ(src.OpenDVDDecoder, nullptr);
    p.Close();
}

TEST_F(PlayerTest, DVDSourcesFollowTheirOpenDecoder) {
    const auto& fx = dvdtest::DvdFixture();
    ASSERT_TRUE(fx.Ok) << fx.Error;
    TMediaTaskDVDSource src(fx.Root, nullptr, -1, 0, 0);
    {
        TMediaPlayer p;
        ASSERT_TRUE(src.OpenInPlayer(&p, dmPlay));
        ASSERT_NE(src.OpenDVDDecoder, nullptr);
        EXPECT_EQ(src.OpenDVDDecoder->Mode, dmPlay);
        src.SelectAudioTrack(1); // told to the open decoder
        EXPECT_EQ(src.AudioDecoderParams[dpwAudioTrack], 0x81u);
        p.Close();
    }
    // The decoder went with the player and said so.
    EXPECT_EQ(src.OpenDVDDecoder, nullptr);
    src.SelectAudioTrack(0);
    EXPECT_EQ(src.GetAudioTrackID(), 0x80);
}
