#pragma once
// The rules of the format settings window that need no window: the HD preset tables, the split
// limits, reading a resolution, and what each codec can take.
#include <cstdint>
#include <string>
#include <vector>

namespace workspace {

// One row of the HD video table; lists are ";"-separated, bit rates in kbit/s.
struct THDVideoPreset {
    const char* Format;
    const char* Codec;
    const char* Resolution;
    const char* FrameRates;
    const char* VideoBitrates;
    const char* DefaultRate;
    const char* DefaultBitrate;
};
// One row of the HD audio table.
struct THDAudioPreset {
    const char* Encoder;
    const char* SampleRates;
    int Channels;
    const char* Bitrates;
    const char* Default;
};

bool IsHDCodec(const std::string& VideoEncoder);
// The row whose format FourCC, codec and resolution equal the trimmed texts (case ignored).
const THDVideoPreset* FindHDVideoPreset(const std::string& Format, const std::string& Codec,
                                        const std::string& Resolution);
const THDAudioPreset* FindHDAudioPreset(const std::string& Encoder, int SampleRate, int Channels);
std::vector<std::string> SplitAt(const std::string& Text, char Separator);

// The largest split size of a container, in MB, and the text that names it ("" for none).
struct TSplitLimit {
    std::string Text;
    int LargestMB = 999999;
    bool Limited() const { return !Text.empty(); }
};
TSplitLimit SplitLimitOf(const std::string& FormatFourCC);

// "W*H": the leading digits, then the text after the one separator that follows.
void ParseResolution(const std::string& Text, int& Width, int& Height);

// What a codec can take; a codec not listed takes anything.
bool CodecTakesSampleRate(uint32_t AudioCodec, int Rate);
bool CodecTakesChannels(uint32_t AudioCodec, int Channels);
bool CodecTakesAudioBitrate(uint32_t AudioCodec, int Kbps);
bool CodecTakesFrameRate(uint32_t VideoCodec, double Rate);
bool CodecTakesPictureSize(uint32_t VideoCodec, int Width, int Height);

// Why a picture size cannot be made: smaller than the smallest, past the largest, or not one
// of the few sizes a codec has. Width and Height are the bound passed; Sizes lists the few.
enum class TSizeFault { None, TooSmall, TooLarge, NotOffered };
struct TPictureSizeCheck {
    TSizeFault Fault = TSizeFault::None;
    int Width = 0, Height = 0;
    std::string Sizes;
};
// The size rules of the settings window: 80*80 at the least; H.264 up to the engine's largest
// edge, the others up to 1920*1280; then what the codec itself makes.
enum class TH264 { No, Yes };
TPictureSizeCheck CheckPictureSize(uint32_t VideoCodec, TH264 H264, int Width, int Height);

// "6 Channels" as the window shows it, and back.
std::string ShownChannelText(const std::string& Text);
// The channel count of a channel text ("5.1 Channels" is 6); 1 when it has none.
int ChannelsOfText(const std::string& Text);

} // namespace workspace
