#include "workspace/formats/FormatRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "engine/MediaLibs.h"
#include "media/converter/Converter.h"
#include "rtl/SysUtils.h"
#include "workspace/services/PrjUtils.h"

namespace workspace {

namespace {

constexpr THDVideoPreset HDVideoPresets[] = {
    {"MMP4", "HAVC", "1280*720", "23.97;24;25;29.97;30", "8000;10000;12000;15000;18000;20000", "24", "10000"},
    {"MMP4", "HAVC", "1920*1080", "23.97;24;25;29.97;30", "15000;18000;20000;24000;27000;30000", "24",
     "20000"},
    {"MOV", "HAVC", "1280*720", "23.97;24;25;29.97;30", "8000;10000;12000;15000;18000;20000", "24", "10000"},
    {"MOV", "HAVC", "1920*1080", "23.97;24;25;29.97;30", "15000;18000;20000;24000;27000;30000", "24",
     "20000"},
    {"MPG2", "HMP2", "1280*720", "23.97;24;25;29.97;30", "15000;18000;20000;24000;27000;30000", "24",
     "20000"},
    {"MPG2", "HMP2", "1920*1080", "23.97;24;25;29.97;30", "20000;24000;27000;30000;35000;40000", "24",
     "30000"},
    {"TS", "HMP2", "1280*720", "23.97;24;25;29.97;30", "15000;18000;20000;24000;27000;30000", "24", "20000"},
    {"TS", "HMP2", "1920*1080", "23.97;24;25;29.97;30", "20000;24000;27000;30000;35000;40000", "24", "30000"},
    {"TS", "HAVC", "1280*720", "23.97;24;25;29.97;30", "8000;10000;12000;15000;18000;20000", "24", "10000"},
    {"TS", "HAVC", "1920*1080", "23.97;24;25;29.97;30", "15000;18000;20000;24000;27000;30000", "24", "20000"},
    {"TRP", "HMP2", "1280*720", "23.97;24;25;29.97;30", "15000;18000;20000;24000;27000;30000", "24", "20000"},
    {"TRP", "HMP2", "1920*1080", "23.97;24;25;29.97;30", "20000;24000;27000;30000;35000;40000", "24",
     "30000"},
    {"TRP", "HAVC", "1280*720", "23.97;24;25;29.97;30", "8000;10000;12000;15000;18000;20000", "24", "10000"},
    {"TRP", "HAVC", "1920*1080", "23.97;24;25;29.97;30", "15000;18000;20000;24000;27000;30000", "24",
     "20000"},
    {"WMV", "HVC1", "1280*720", "23.97;24;25;29.97;30", "12000;15000;18000;20000;24000;27000", "24", "15000"},
    {"WMV", "HVC1", "1920*1080", "23.97;24;25;29.97;30", "20000;25000;27000;30000;35000;40000", "24",
     "25000"},
};

constexpr THDAudioPreset HDAudioPresets[] = {
    {"AAC Audio(MC)", "22050;32000;44100;48000", 2, "96;128;160;192;224;320;512;640", "192"},
    {"MPEG Audio", "22050;32000;44100;48000", 2, "96;128;160;192;224;320;512;640", "192"},
    {"WMA8", "44100;48000", 2, "96;128;160;192;224;320;512;640", "192"},
    {"WMA9", "44100", 2, "128;160;192;224;320;512;640", "192"},
    {"WMA9", "48000", 2, "192;224", "192"},
    {"AC-3 Audio", "32000;44100;48000", 2, "192;224;256;320;512;640", "192"},
    {"AC-3 Audio", "32000", 6, "128;160", "128"},
    {"AC-3 Audio", "44100", 6, "256;320", "256"},
    {"AC-3 Audio", "48000", 6, "256;320;512;640", "256"},
    {"AAC", "22050;32000;44100;48000", 2, "128;160;192;224;320;512;640", "192"},
    {"AAC", "22050;32000;44100;48000", 6, "128;160;192;224;320;512;640", "192"},
};

// What the encoders behind each codec code accept.
struct TAudioLimits {
    const char* Codec;
    std::initializer_list<int> Rates; // empty: any up to 48000
    int MaxChannels;
    int MinKbps, MaxKbps; // 0, 0: the bit rate is not the codec's to choose
};
const TAudioLimits AudioLimits[] = {
    {"MP3 ", {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000}, 2, 8, 320},
    {"MP2 ", {16000, 22050, 24000, 32000, 44100, 48000}, 2, 32, 384},
    {"AC3 ", {32000, 44100, 48000}, 6, 32, 640},
    {"AAC ", {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000}, 8, 8, 512},
    {"OPUS", {8000, 12000, 16000, 24000, 48000}, 8, 6, 510},
    {"VORB", {}, 8, 32, 500},
    {"WMA1", {}, 2, 24, 384},
    {"WMA2", {}, 2, 24, 384},
    {"NELL", {8000, 11025, 16000, 22050, 44100}, 1, 0, 0},
    {"AMR ", {8000}, 1, 0, 13},
    {"FLAC", {}, 8, 0, 0},
    {"PCM ", {}, 8, 0, 0},
};

const TAudioLimits* AudioLimitsOf(uint32_t Codec) {
    for (const TAudioLimits& l : AudioLimits)
        if (engine::StrToFourCC(l.Codec) == Codec) return &l;
    return nullptr;
}

bool IsMpegVideo(uint32_t Codec) {
    for (const char* c : {"MP1V", "mpg1", "MP2V", "HMP2", "MP2A"})
        if (engine::StrToFourCC(c) == Codec) return true;
    return false;
}

std::string Key(const std::string& Text) {
    return UpperCase(Trim(Text));
}

} // namespace

bool IsHDCodec(const std::string& VideoEncoder) {
    const std::string v = Key(VideoEncoder);
    return v == "HAVC" || v == "HMP2" || v == "MAVC" || v == "HVC1";
}

const THDVideoPreset* FindHDVideoPreset(const std::string& Format, const std::string& Codec,
                                        const std::string& Resolution) {
    const std::string f = Key(Format), c = Key(Codec), r = Key(Resolution);
    for (const THDVideoPreset& p : HDVideoPresets)
        if (f == p.Format && c == p.Codec && r == p.Resolution) return &p;
    return nullptr;
}

const THDAudioPreset* FindHDAudioPreset(const std::string& Encoder, int SampleRate, int Channels) {
    const std::string e = Key(Encoder), rate = IntToStr(SampleRate);
    for (const THDAudioPreset& p : HDAudioPresets) {
        if (e != UpperCase(p.Encoder) || Channels != p.Channels) continue;
        const std::vector<std::string> rates = SplitAt(p.SampleRates, ';');
        if (std::find(rates.begin(), rates.end(), rate) != rates.end()) return &p;
    }
    return nullptr;
}

std::vector<std::string> SplitAt(const std::string& Text, char Separator) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= Text.size()) {
        const size_t end = Text.find(Separator, start);
        out.push_back(Text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

TSplitLimit SplitLimitOf(const std::string& FormatFourCC) {
    const std::string f = UpperCase(FormatFourCC);
    if (f == "ZAVI") return {"1GB", 1024};
    if (f == "AVI ") return {"2GB", 2048};
    if (f == "MPS3" || f == "IPOD" || f == "PSP ") return {"4GB", 4096};
    return {};
}

void ParseResolution(const std::string& Text, int& Width, int& Height) {
    const std::string t = Trim(Text);
    size_t i = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i;
    Width = i > 0 ? StrToIntDef(t.substr(0, std::min<size_t>(i, 9)), 0) : 0;
    Height = i + 1 < t.size() ? StrToIntDef(Trim(t.substr(i + 1)), 0) : 0;
}

bool CodecTakesSampleRate(uint32_t AudioCodec, int Rate) {
    const TAudioLimits* l = AudioLimitsOf(AudioCodec);
    if (!l || Rate <= 0) return true;
    if (l->Rates.size() == 0) return Rate <= 48000;
    return std::find(l->Rates.begin(), l->Rates.end(), Rate) != l->Rates.end();
}

bool CodecTakesChannels(uint32_t AudioCodec, int Channels) {
    const TAudioLimits* l = AudioLimitsOf(AudioCodec);
    return !l || Channels <= l->MaxChannels;
}

bool CodecTakesAudioBitrate(uint32_t AudioCodec, int Kbps) {
    const TAudioLimits* l = AudioLimitsOf(AudioCodec);
    if (!l || Kbps <= 0 || l->MaxKbps == 0) return true;
    return Kbps >= l->MinKbps && Kbps <= l->MaxKbps;
}

bool CodecTakesFrameRate(uint32_t VideoCodec, double Rate) {
    if (Rate <= 0 || !IsMpegVideo(VideoCodec)) return true;
    // MPEG-1 and MPEG-2 video know only their standard rates.
    for (double r : {24000.0 / 1001, 24.0, 25.0, 30000.0 / 1001, 30.0, 50.0, 60000.0 / 1001, 60.0})
        if (std::fabs(r - Rate) < 0.01) return true;
    return false;
}

namespace {
constexpr std::pair<int, int> H263Sizes[] = {{128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}};
constexpr int MpegLargestEdge = 4095; // twelve bits of size in the sequence header
} // namespace

bool CodecTakesPictureSize(uint32_t VideoCodec, int Width, int Height) {
    if (Width <= 0 && Height <= 0) return true; // the source's own size
    if (Width > media::EncodeLargestEdge || Height > media::EncodeLargestEdge) return false;
    if (VideoCodec == engine::StrToFourCC("H263")) {
        for (auto [w, h] : H263Sizes)
            if (Width == w && Height == h) return true;
        return false;
    }
    if (IsMpegVideo(VideoCodec)) return Width <= MpegLargestEdge && Height <= MpegLargestEdge;
    return true;
}

TPictureSizeCheck CheckPictureSize(uint32_t VideoCodec, TH264 H264, int Width, int Height) {
    constexpr int Smallest = 80;
    if (Width < Smallest || Height < Smallest) return {TSizeFault::TooSmall, Smallest, Smallest, {}};
    const bool h264 = H264 == TH264::Yes;
    int largestW = h264 ? media::EncodeLargestEdge : 1920, largestH = h264 ? media::EncodeLargestEdge : 1280;
    if (IsMpegVideo(VideoCodec)) {
        largestW = std::min(largestW, MpegLargestEdge);
        largestH = std::min(largestH, MpegLargestEdge);
    }
    if (VideoCodec == engine::StrToFourCC("H263") && !CodecTakesPictureSize(VideoCodec, Width, Height)) {
        std::string sizes;
        for (auto [w, h] : H263Sizes)
            sizes += (sizes.empty() ? "" : ", ") + IntToStr(w) + "*" + IntToStr(h);
        return {TSizeFault::NotOffered, 0, 0, sizes};
    }
    if (Width > largestW || Height > largestH) return {TSizeFault::TooLarge, largestW, largestH, {}};
    return {};
}

std::string ShownChannelText(const std::string& Text) {
    return SameText(Trim(Text), "6 Channels") ? "5.1 Channels" : Text;
}

int ChannelsOfText(const std::string& Text) {
    if (SameText(Trim(Text), "5.1 Channels")) return 6;
    const int n = StrToIntDef(ExtractNumberText(Trim(Text)), 0);
    return n > 0 ? n : 1;
}

} // namespace workspace
