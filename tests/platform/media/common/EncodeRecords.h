#pragma once
// Encoder records the media tests convert with.
#include "media/ffcommon/EncodeJob.h"

namespace media::test {

// H.264 and AAC in an MP4 file, the encoder's own settings otherwise.
inline media::ff::TEncodeRecord Mp4Record() {
    media::ff::TEncodeRecord r{};
    r[ewFormat] = media::ff::MakeFourCC("MMP4");
    r[ewVideoCodec] = media::ff::MakeFourCC("H264");
    r[ewAudioCodec] = media::ff::MakeFourCC("AAC ");
    r[ewBitsPerSample] = 16;
    return r;
}

} // namespace media::test
