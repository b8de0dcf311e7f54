// What the conversion chain hands the encoder of a source's sound.
#include "media/ffcommon/ChainBuilder.h"
#include "media/ffcommon/FileDecoder.h"
#include "tests/platform/media/common/EncodeRecords.h"
#include "tests/platform/media/common/MediaFixtures.h"

#include <gtest/gtest.h>

#include <vector>

using namespace media;
using namespace media::ff;
using namespace media::test;

namespace {

// Every sample of a stage, plane after plane of each frame; the frames' sample format.
std::vector<uint8_t> AllSamples(TAudioStage& stage, int& format) {
    std::vector<uint8_t> bytes;
    format = -1;
    TFramePtr f = NewFrame();
    for (;;) {
        av_frame_unref(f.get()); // stages fill an empty frame
        if (!stage.NextFrame(f)) break;
        format = f->format;
        const int planes =
            av_sample_fmt_is_planar(static_cast<AVSampleFormat>(f->format)) ? f->ch_layout.nb_channels : 1;
        const int size = av_samples_get_buffer_size(nullptr, f->ch_layout.nb_channels, f->nb_samples,
                                                    static_cast<AVSampleFormat>(f->format), 1) /
                         planes;
        for (int p = 0; p < planes; ++p)
            bytes.insert(bytes.end(), f->extended_data[p], f->extended_data[p] + size);
    }
    return bytes;
}

// A record asking 16-bit sound of the source's rate and channels: the encoder gets the
// decoder's float samples as they are, not narrowed to 16 bits first (noise a lossy encoder
// would spend its time on).
TEST(ChainSound, TheEncoderGetsTheDecodersSamplesAtTheirOwnPrecision) {
    const std::string source = FixturePath(TFixture::Mp4); // AAC: float samples
    TFileAudioDecoder bare;
    ASSERT_TRUE(bare.Open(source, nullptr));
    int decoded = -1;
    const std::vector<uint8_t> want = AllSamples(bare, decoded);
    ASSERT_EQ(decoded, AV_SAMPLE_FMT_FLTP);
    ASSERT_FALSE(want.empty());

    TEncodeRecord r = Mp4Record(); // 16 bits per sample
    r[ewSampleRate] = 44100;
    r[ewChannels] = 2;
    auto decoder = std::make_shared<TFileAudioDecoder>();
    ASSERT_TRUE(decoder->Open(source, nullptr));
    std::shared_ptr<TAudioStage> chain = BuildAudioChain(decoder, ChainTargetOf(r.data()), {});
    int handed = -1;
    const std::vector<uint8_t> got = AllSamples(*chain, handed);
    EXPECT_EQ(handed, AV_SAMPLE_FMT_FLTP);
    EXPECT_TRUE(got == want) << got.size() << " bytes against " << want.size();
}

} // namespace
