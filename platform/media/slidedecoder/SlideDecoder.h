#pragma once
// Entry points of QZ_SlideDecoderEx.so: segment decoders that read several stages one after
// another as one stream. The stage of each segment is asked for through the callback (mode 1)
// when the segment is added and given back (mode 0) when the decoder is destroyed, on the
// thread that makes those calls. The entry points have C linkage and live in a namespace so
// that callers binding them by name keep their own names free.
#include <cstdint>

namespace media {

// Where a segment sits: its range in the joined output and in its own source, seconds.
struct TSegmentRange {
    double OutputStart, OutputEnd, SourceStart, SourceEnd;
};
static_assert(sizeof(TSegmentRange) == 32);

// The segment callback: the owner given at creation, the user data given with the segment,
// the mode (1 make the segment's stage and return its handle, 0 give it back).
using TSegmentCallback = uint32_t (*)(void* owner, void* userData, int32_t mode);

// The video decoder's 1088-byte parameter block: output width and height, the frame rate (a
// double), the picture FourCC and bits per pixel; the rest zero.
constexpr int SegmentVideoParamBytes = 1088;
enum TSegmentVideoParam : int { svpWidth = 0, svpHeight = 4, svpFrameRate = 8, svpPictureFormat = 16 };
// The audio decoder's four words: sample rate, channels, bits per sample, 0.
enum TSegmentAudioParam : int { sapSampleRate = 0, sapChannels = 1, sapBits = 2 };
constexpr int SegmentAudioParamWords = 4;

} // namespace media

namespace media::slidedecoder {
extern "C" {
// #7 and #9.
uint32_t SDCreateVideoDecoder(const uint8_t* params, void* owner, TSegmentCallback callback);
uint32_t SDCreateAudioDecoder(const uint32_t* params, void* owner, TSegmentCallback callback);
// #1 and #4: without parameters or callback.
uint32_t SDCreateVideoDecoderDefault();
uint32_t SDCreateAudioDecoderDefault();
// #3 and #6.
void SDDestroyVideoDecoder(uint32_t h);
void SDDestroyAudioDecoder(uint32_t h);
// #8 and #10: 1 when the segment was taken.
int32_t SDAddVideoSegment(uint32_t h, const uint32_t* videoInfo, const TSegmentRange* range, void* userData);
int32_t SDAddAudioSegment(uint32_t h, const uint32_t* audioInfo, const TSegmentRange* range, void* userData);
}
} // namespace media::slidedecoder
