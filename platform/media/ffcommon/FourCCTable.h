#pragma once
// The one table that maps the program's FourCC codes of containers and codecs to FFmpeg's
// muxers and encoders. Only entries this FFmpeg can really write are offered (checked at run
// time), so the catalogue never lists a format that would fail.
#include <cstdint>
#include <string>
#include <vector>

namespace media::ff {

enum class TCodecKind { Video, Audio };

struct TCodecMap {
    const char* FourCC; // four characters, blank-padded
    TCodecKind Kind;
    const char* Encoder; // FFmpeg encoder name
    const char* Name;    // display name in the catalogue
    const char* Tag;     // codec tag for containers that take one ("XVID"), or null
};

struct TFormatMap {
    const char* FourCC;
    const char* Muxer;     // FFmpeg muxer name; empty for stream copy (muxer from the file name)
    const char* Name;      // display name
    const char* Extension; // usual extension without the dot
    std::vector<const char*> VideoCodecs; // codec FourCCs, preferred first
    std::vector<const char*> AudioCodecs;
};

const std::vector<TCodecMap>& CodecTable();
const std::vector<TFormatMap>& FormatTable();

const TCodecMap* FindCodec(uint32_t fourcc, TCodecKind kind);
const TFormatMap* FindFormat(uint32_t fourcc);
// True when this FFmpeg has the codec's encoder and the format's muxer can hold it.
bool CanWrite(const TFormatMap& format, const TCodecMap& codec);
// The "COPY" FourCC.
uint32_t CopyFourCC();

} // namespace media::ff
