#include "FourCCTable.h"

#include "FFCommon.h"

namespace media::ff {

using K = TCodecKind;

const std::vector<TCodecMap>& CodecTable() {
    static const std::vector<TCodecMap> table = {
        {"H264", K::Video, "libx264", "H.264/AVC", nullptr},
        {"HAVC", K::Video, "libx264", "H.264/AVC HD", nullptr},
        {"MAVC", K::Video, "libx264", "H.264/AVC Mobile", nullptr},
        {"HEVC", K::Video, "libx265", "H.265/HEVC", nullptr},
        {"FMP4", K::Video, "mpeg4", "MPEG-4", nullptr},
        {"Xvid", K::Video, "mpeg4", "Xvid", "XVID"},
        {"DIVX", K::Video, "mpeg4", "DivX compatible", "DX50"},
        {"MP2V", K::Video, "mpeg2video", "MPEG-2 Video", nullptr},
        {"HMP2", K::Video, "mpeg2video", "MPEG-2 Video HD", nullptr},
        {"MP2A", K::Video, "mpeg2video", "MPEG-2 Video (compatible)", nullptr},
        {"MP1V", K::Video, "mpeg1video", "MPEG-1 Video", nullptr},
        {"mpg1", K::Video, "mpeg1video", "MPEG-1 Video (VCD)", nullptr},
        {"FLV1", K::Video, "flv", "Flash Video", nullptr},
        {"H263", K::Video, "h263", "H.263", nullptr},
        {"WMV1", K::Video, "wmv1", "Windows Media Video 7", nullptr},
        {"WMV2", K::Video, "wmv2", "Windows Media Video 8", nullptr},
        {"HVC1", K::Video, "wmv2", "Windows Media Video HD", nullptr},
        {"VP80", K::Video, "libvpx", "VP8", nullptr},
        {"VP90", K::Video, "libvpx-vp9", "VP9", nullptr},
        {"THEO", K::Video, "libtheora", "Theora", nullptr},
        {"MJPG", K::Video, "mjpeg", "Motion JPEG", nullptr},
        {"AAC ", K::Audio, "aac", "AAC Audio(MC)", nullptr},
        {"MP3 ", K::Audio, "libmp3lame", "MPEG Audio", nullptr},
        {"MP2 ", K::Audio, "mp2", "MPEG Layer 2 Audio", nullptr},
        {"AC3 ", K::Audio, "ac3", "AC-3 Audio", nullptr},
        {"PCM ", K::Audio, "pcm_s16le", "PCM", nullptr},
        {"WMA2", K::Audio, "wmav2", "WMA8", nullptr},
        {"WMA1", K::Audio, "wmav1", "WMA7", nullptr},
        {"VORB", K::Audio, "libvorbis", "Vorbis", nullptr},
        {"OPUS", K::Audio, "libopus", "Opus", nullptr},
        {"FLAC", K::Audio, "flac", "FLAC", nullptr},
        {"NELL", K::Audio, "nellymoser", "Nellymoser", nullptr},
        {"AMR ", K::Audio, "libopencore_amrnb", "AMR Narrow Band", nullptr},
    };
    return table;
}

const std::vector<TFormatMap>& FormatTable() {
    static const std::vector<TFormatMap> table = {
        {"COPY", "", "Stream copy", "", {}, {}},
        {"MMP4", "mp4", "MP4", "mp4", {"H264", "HAVC", "MAVC", "FMP4", "HEVC"}, {"AAC ", "MP3 ", "AC3 "}},
        {"MOV ", "mov", "QuickTime", "mov", {"H264", "HAVC", "FMP4", "MJPG"}, {"AAC ", "PCM ", "AC3 "}},
        {"MKV ",
         "matroska",
         "Matroska",
         "mkv",
         {"H264", "HAVC", "HEVC", "FMP4", "VP80", "VP90", "MP2V"},
         {"AAC ", "MP3 ", "AC3 ", "VORB", "OPUS", "FLAC"}},
        {"AVI ",
         "avi",
         "AVI",
         "avi",
         {"Xvid", "FMP4", "DIVX", "H264", "MJPG", "MP2V"},
         {"MP3 ", "AC3 ", "PCM ", "MP2 "}},
        {"WMV ", "asf", "Windows Media Video", "wmv", {"WMV2", "HVC1", "WMV1"}, {"WMA2", "WMA1"}},
        {"flv ", "flv", "Flash Video", "flv", {"FLV1", "H264"}, {"MP3 ", "AAC ", "NELL"}},
        {"avm2", "avm2", "Flash Movie", "swf", {"FLV1"}, {"MP3 "}},
        {"WEBM", "webm", "WebM", "webm", {"VP80", "VP90"}, {"VORB", "OPUS"}},
        {"MPG2", "mpeg", "MPEG-2 Program Stream", "mpg", {"MP2V", "HMP2", "MP2A"}, {"MP2 ", "AC3 "}},
        {"mpg2", "dvd", "DVD MPEG-2", "mpg", {"MP2V"}, {"AC3 ", "MP2 "}},
        {"MPG1", "mpeg", "MPEG-1", "mpg", {"MP1V", "mpg1"}, {"MP2 "}},
        {"TS  ",
         "mpegts",
         "MPEG Transport Stream",
         "ts",
         {"HMP2", "MP2V", "HAVC", "H264"},
         {"AC3 ", "MP2 ", "AAC "}},
        {"TRP ",
         "mpegts",
         "MPEG Transport Stream (TRP)",
         "trp",
         {"HMP2", "MP2V", "HAVC", "H264"},
         {"AC3 ", "MP2 ", "AAC "}},
        {"3GP ", "3gp", "3GPP", "3gp", {"H263", "FMP4", "H264"}, {"AAC ", "AMR "}},
        {"3G2 ", "3g2", "3GPP2", "3g2", {"H263", "FMP4", "H264"}, {"AAC ", "AMR "}},
        {"MP3 ", "mp3", "MP3", "mp3", {}, {"MP3 "}},
        {"M4A ", "ipod", "MPEG-4 Audio", "m4a", {}, {"AAC "}},
        {"AAC ", "adts", "AAC", "aac", {}, {"AAC "}},
        {"WAV ", "wav", "Wave", "wav", {}, {"PCM "}},
        {"OGG ", "ogg", "Ogg", "ogg", {}, {"VORB", "OPUS", "FLAC"}},
        {"FLAC", "flac", "FLAC", "flac", {}, {"FLAC"}},
        {"WMA ", "asf", "Windows Media Audio", "wma", {}, {"WMA2", "WMA1"}},
        {"AC3 ", "ac3", "AC-3", "ac3", {}, {"AC3 "}},
        {"MP2 ", "mp2", "MPEG Layer 2", "mp2", {}, {"MP2 "}},
    };
    return table;
}

const TCodecMap* FindCodec(uint32_t fourcc, TCodecKind kind) {
    for (const auto& c : CodecTable())
        if (c.Kind == kind && MakeFourCC(c.FourCC) == fourcc) return &c;
    return nullptr;
}

const TFormatMap* FindFormat(uint32_t fourcc) {
    for (const auto& f : FormatTable())
        if (MakeFourCC(f.FourCC) == fourcc) return &f;
    return nullptr;
}

uint32_t CopyFourCC() {
    return MakeFourCC("COPY");
}

bool CanWrite(const TFormatMap& format, const TCodecMap& codec) {
    const AVCodec* enc = avcodec_find_encoder_by_name(codec.Encoder);
    if (!enc) return false;
    const AVOutputFormat* mux = av_guess_format(format.Muxer, nullptr, nullptr);
    if (!mux) return false;
    // Muxers that cannot tell (no tag table) are trusted with the pairs this table lists.
    int r = avformat_query_codec(mux, enc->id, FF_COMPLIANCE_NORMAL);
    return r == 1 || (r < 0 && r != AVERROR(EINVAL));
}

} // namespace media::ff
