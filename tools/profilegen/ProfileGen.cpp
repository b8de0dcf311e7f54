// Writes the shipped output-format catalogue: "profile.dat", "format.dat" and the "Formats" and
// "Profiles" names of a language file. Every format is checked against the format table of the
// media libraries, so nothing is offered that this FFmpeg cannot write; the run fails otherwise.
//
//   profilegen <output folder> <language file>
#include "media/ffcommon/FFCommon.h"
#include "media/ffcommon/FourCCTable.h"
#include "workspace/profiles/ProfileCatalogue.h"

#include "foundation/WideFileUtils.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

using namespace workspace;
using media::ff::MakeFourCC;

namespace {

struct TCategorySpec {
    int32_t ID;
    const char* Title;
    TCategoryType Type;
    const char* Icon;
};

// Categories in picker order.
const TCategorySpec Categories[] = {
    {1, "Recent", TCategoryType::Recent, "Recent"},
    {2, "General Video", TCategoryType::Ordinary, "GeneralVideo"},
    {3, "HD Video", TCategoryType::Ordinary, "HDVideo"},
    {4, "Phones and Tablets", TCategoryType::Ordinary, "Devices"},
    {5, "Web Video", TCategoryType::Ordinary, "WebVideo"},
    {6, "DVD and VCD", TCategoryType::Ordinary, "DVD"},
    {7, "Audio", TCategoryType::Ordinary, "Audio"},
    {98, "Custom", TCategoryType::Custom, "Custom"},
    {99, "All Formats", TCategoryType::All, "All"},
};

struct TFormatSpec {
    int32_t ID;
    int32_t Category;
    const char* Name;
    const char* Description;
    const char* FourCC; // container
    const char* Video;  // nullptr: audio only
    const char* Audio;
    int32_t Width, Height;
    double FrameRate;
    int32_t VideoKbps, AudioKbps, SampleRate, Channels;
    int32_t Norm; // DVD: 1 PAL, 2 NTSC
    const char* Icon;
};

const TFormatSpec Formats[] = {
    // General video
    {1, 2, "MP4 Video (H.264)", "MPEG-4 video with H.264 and AAC, plays almost everywhere", "MMP4", "H264", "AAC ",
     640, 480, 25, 1500, 128, 44100, 2, 0, "MP4"},
    {2, 2, "MKV Video (H.264)", "Matroska video with H.264 and AAC", "MKV ", "H264", "AAC ", 640, 480, 25, 1500, 128,
     44100, 2, 0, "MKV"},
    {3, 2, "AVI Video (MPEG-4)", "AVI video with MPEG-4 and MP3", "AVI ", "Xvid", "MP3 ", 640, 480, 25, 1500, 128,
     44100, 2, 0, "AVI"},
    {4, 2, "WMV Video", "Windows Media video and audio", "WMV ", "WMV2", "WMA2", 640, 480, 25, 1500, 128, 44100, 2, 0,
     "WMV"},
    {5, 2, "MOV Video (H.264)", "QuickTime movie with H.264 and AAC", "MOV ", "H264", "AAC ", 640, 480, 25, 1500,
     128, 44100, 2, 0, "MOV"},
    {6, 2, "MPEG-2 Video", "MPEG-2 program stream with MPEG-2 video and MPEG audio", "MPG2", "MP2V", "MP2 ", 720,
     576, 25, 4000, 192, 48000, 2, 0, "MPEG"},
    {7, 2, "MPEG-2 TS Video", "MPEG transport stream with MPEG-2 video and AC-3 sound", "TS  ", "MP2V", "AC3 ", 720,
     576, 25, 4000, 192, 48000, 2, 0, "TS"},
    {8, 2, "MPEG-1 Video", "MPEG-1 video with MPEG audio", "MPG1", "MP1V", "MP2 ", 352, 288, 25, 1150, 224, 44100, 2,
     0, "MPEG"},
    // HD video
    {20, 3, "HD MP4 Video 720p", "H.264 and AAC in MP4 at 1280x720", "MMP4", "HAVC", "AAC ", 1280, 720, 25, 4000, 160,
     48000, 2, 0, "HD"},
    {21, 3, "HD MP4 Video 1080p", "H.264 and AAC in MP4 at 1920x1080", "MMP4", "HAVC", "AAC ", 1920, 1080, 25, 8000,
     192, 48000, 2, 0, "HD"},
    {22, 3, "HD MKV Video 720p", "H.264 and AAC in Matroska at 1280x720", "MKV ", "HAVC", "AAC ", 1280, 720, 25, 4000,
     160, 48000, 2, 0, "HD"},
    {23, 3, "HD TS Video 1080i", "MPEG-2 and AC-3 in a transport stream at 1920x1080", "TS  ", "HMP2", "AC3 ", 1920,
     1080, 25, 12000, 384, 48000, 2, 0, "HD"},
    {24, 3, "HD WMV Video 720p", "Windows Media video at 1280x720", "WMV ", "HVC1", "WMA2", 1280, 720, 25, 4000, 192,
     48000, 2, 0, "HD"},
    // Phones and tablets
    {30, 4, "Smartphone Video", "H.264 and AAC in MP4 at 640x360 for phones", "MMP4", "MAVC", "AAC ", 640, 360, 30,
     800, 128, 44100, 2, 0, "Phone"},
    {31, 4, "Tablet Video", "H.264 and AAC in MP4 at 1024x576 for tablets", "MMP4", "H264", "AAC ", 1024, 576, 30,
     1800, 160, 44100, 2, 0, "Tablet"},
    {32, 4, "Mobile Phone 3GP", "H.263 and AAC in 3GP at 176x144 for basic phones", "3GP ", "H263", "AAC ", 176, 144,
     15, 200, 32, 22050, 1, 0, "3GP"},
    {33, 4, "Mobile Phone 3G2", "H.263 and AAC in 3G2 at 176x144", "3G2 ", "H263", "AAC ", 176, 144, 15, 200, 32,
     22050, 1, 0, "3GP"},
    {34, 4, "Portable Player AVI", "MPEG-4 and MP3 in AVI at 320x240", "AVI ", "Xvid", "MP3 ", 320, 240, 25, 600,
     128, 44100, 2, 0, "Player"},
    // Web video
    {40, 5, "FLV Video", "Flash video at 480x360", "flv ", "FLV1", "MP3 ", 480, 360, 25, 800, 96, 44100, 2, 0,
     "FLV"},
    {41, 5, "FLV Video (H.264)", "H.264 and AAC in a Flash video file", "flv ", "H264", "AAC ", 640, 360, 25, 1000,
     128, 44100, 2, 0, "FLV"},
    {42, 5, "WebM Video (VP9)", "VP9 and Opus in WebM for web pages", "WEBM", "VP90", "OPUS", 640, 360, 25, 1000, 128,
     48000, 2, 0, "WebM"},
    {43, 5, "WebM Video (VP8)", "VP8 and Vorbis in WebM", "WEBM", "VP80", "VORB", 640, 360, 25, 1000, 128, 44100, 2,
     0, "WebM"},
    // DVD and VCD
    {50, 6, "DVD Video PAL", "MPEG-2 and AC-3 for DVD players, PAL 720x576", "mpg2", "MP2V", "AC3 ", 720, 576, 25,
     6000, 192, 48000, 2, 1, "DVD"},
    {51, 6, "DVD Video NTSC", "MPEG-2 and AC-3 for DVD players, NTSC 720x480", "mpg2", "MP2V", "AC3 ", 720, 480,
     29.97, 6000, 192, 48000, 2, 2, "DVD"},
    {52, 6, "VCD Video PAL", "MPEG-1 for video CD players, PAL 352x288", "MPG1", "mpg1", "MP2 ", 352, 288, 25, 1150,
     224, 44100, 2, 1, "VCD"},
    // Audio
    {60, 7, "MP3 Audio", "MPEG layer 3 sound", "MP3 ", nullptr, "MP3 ", 0, 0, 0, 0, 192, 44100, 2, 0, "MP3"},
    {61, 7, "M4A Audio (AAC)", "AAC sound in an MPEG-4 file", "M4A ", nullptr, "AAC ", 0, 0, 0, 0, 160, 44100, 2, 0,
     "M4A"},
    {62, 7, "AAC Audio", "AAC sound in an ADTS stream", "AAC ", nullptr, "AAC ", 0, 0, 0, 0, 160, 44100, 2, 0, "AAC"},
    {63, 7, "WAV Audio", "Uncompressed PCM sound", "WAV ", nullptr, "PCM ", 0, 0, 0, 0, 1411, 44100, 2, 0, "WAV"},
    {64, 7, "OGG Audio (Vorbis)", "Vorbis sound in an Ogg file", "OGG ", nullptr, "VORB", 0, 0, 0, 0, 160, 44100, 2,
     0, "OGG"},
    {65, 7, "FLAC Audio", "Lossless FLAC sound", "FLAC", nullptr, "FLAC", 0, 0, 0, 0, 0, 44100, 2, 0, "FLAC"},
    {66, 7, "WMA Audio", "Windows Media audio", "WMA ", nullptr, "WMA2", 0, 0, 0, 0, 160, 44100, 2, 0, "WMA"},
    {67, 7, "AC3 Audio", "Dolby Digital compatible AC-3 sound", "AC3 ", nullptr, "AC3 ", 0, 0, 0, 0, 192, 48000, 2,
     0, "AC3"},
    {68, 7, "MP2 Audio", "MPEG layer 2 sound", "MP2 ", nullptr, "MP2 ", 0, 0, 0, 0, 192, 48000, 2, 0, "MP2"},
};

const TOptionList VideoResolutions = {"320*240", "480*360", "640*360", "640*480", "720*480", "720*576",
                                      "1024*576", "1280*720", "1920*1080"};
const TOptionList FrameRates = {"15", "23.976", "24", "25", "29.97", "30", "50", "59.94", "60"};
const TOptionList VideoBitrates = {"200", "400", "600", "800", "1000", "1500", "2000", "3000", "4000", "6000", "8000",
                                   "12000"};
const TOptionList AudioBitrates = {"32", "64", "96", "128", "160", "192", "224", "256", "320", "384"};
const TOptionList SampleRates = {"22050", "32000", "44100", "48000"};
const TOptionList ChannelsList = {"1 (Mono)", "2 (Stereo)"};

std::string Text4(const char* code) {
    std::string s(code);
    s.resize(4, ' ');
    return s;
}

// The format's codec list: its codecs this FFmpeg really writes into it, in table order.
TCodecOptionList WritableCodecs(const media::ff::TFormatMap& f, media::ff::TCodecKind kind) {
    TCodecOptionList out;
    for (const char* code : kind == media::ff::TCodecKind::Video ? f.VideoCodecs : f.AudioCodecs) {
        const media::ff::TCodecMap* c = media::ff::FindCodec(MakeFourCC(code), kind);
        if (c && media::ff::CanWrite(f, *c)) out.push_back({Text4(code), MakeFourCC(code)});
    }
    return out;
}

bool Contains(const TCodecOptionList& list, uint32_t code) {
    for (const TCodecOption& c : list)
        if (c.FourCC == code) return true;
    return false;
}

std::string FormatRate(double rate) {
    TProfileItem i;
    i.FrameRate = rate;
    std::string t = i.GetFrameRateText();
    return t.substr(0, t.size() - 4);
}

// The names of the catalogue as a language file holds them.
std::string LanguageNodes() {
    std::ostringstream out;
    auto escape = [](const std::string& s) {
        std::string r;
        for (char c : s) {
            if (c == '&') r += "&amp;";
            else if (c == '<') r += "&lt;";
            else if (c == '>') r += "&gt;";
            else if (c == '"') r += "&quot;";
            else r += c;
        }
        return r;
    };
    out << "  <Formats>\n";
    for (const TFormatSpec& f : Formats)
        out << "    <FormatInfo ID=\"" << f.ID << "\">\n      <name>" << escape(f.Name) << "</name>\n      <description>"
            << escape(f.Description) << "</description>\n    </FormatInfo>\n";
    out << "  </Formats>\n  <Profiles>\n";
    for (const TCategorySpec& c : Categories)
        out << "    <category ID=\"" << c.ID << "\" title=\"" << escape(c.Title) << "\"/>\n";
    out << "  </Profiles>\n";
    return out.str();
}

// Replaces the "Formats" and "Profiles" nodes of a language file (or adds them before its end).
bool UpdateLanguageFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream buf;
    buf << in.rdbuf();
    std::string text = buf.str();
    for (const char* node : {"Formats", "Profiles"}) {
        std::string open = std::string("  <") + node + ">", close = std::string("</") + node + ">\n";
        size_t a = text.find(open), b = a == std::string::npos ? a : text.find(close, a);
        if (a != std::string::npos && b != std::string::npos) text.erase(a, b + close.size() - a);
    }
    size_t end = text.rfind("</LanguageResource>");
    if (end == std::string::npos) return false;
    text.insert(end, LanguageNodes());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: profilegen <output folder> <language file>\n");
        return 2;
    }
    std::string folder = argv[1];
    TProfileCatalogue catalogue;
    for (const TCategorySpec& c : Categories) {
        auto cat = std::make_unique<TProfileCategory>(&catalogue);
        cat->ID = c.ID;
        cat->Title = c.Title;
        cat->CateType = c.Type;
        cat->Icon = c.Icon;
        catalogue.Categories()->Add(std::move(cat));
    }
    int failures = 0;
    for (const TFormatSpec& s : Formats) {
        const media::ff::TFormatMap* map = media::ff::FindFormat(MakeFourCC(s.FourCC));
        if (!map) {
            std::fprintf(stderr, "profilegen: %s: container %s is not in the format table\n", s.Name, s.FourCC);
            ++failures;
            continue;
        }
        auto* f = new TProfileItem();
        f->ID = s.ID;
        f->CategoryID = s.Category;
        f->FourCC = MakeFourCC(s.FourCC);
        f->Icon = s.Icon;
        f->Name = s.Name;
        f->Description = s.Description;
        f->Format = std::string(".") + map->Extension;
        f->VideoEncList = WritableCodecs(*map, media::ff::TCodecKind::Video);
        f->AudioEncList = WritableCodecs(*map, media::ff::TCodecKind::Audio);
        f->VideoEncoder = s.Video ? MakeFourCC(s.Video) : 0;
        f->AudioEncoder = MakeFourCC(s.Audio);
        if ((s.Video && !Contains(f->VideoEncList, f->VideoEncoder)) || !Contains(f->AudioEncList, f->AudioEncoder)) {
            std::fprintf(stderr, "profilegen: %s: this FFmpeg cannot write %s/%s into %s\n", s.Name,
                         s.Video ? s.Video : "-", s.Audio, s.FourCC);
            ++failures;
            delete f;
            continue;
        }
        f->Width = s.Width;
        f->Height = s.Height;
        f->FrameRate = s.FrameRate;
        f->VideoBitrate = s.VideoKbps * 1000;
        f->AudioBitrate = s.AudioKbps * 1000;
        f->SampleRate = s.SampleRate;
        f->Channels = s.Channels;
        f->Norm = s.Norm;
        f->Formate = 0;
        f->ResizeStyle = 1;
        f->Interpolation = 1;
        if (s.Video) {
            f->ResolutionList = VideoResolutions;
            f->FrameRateList = FrameRates;
            f->VideoBitrateList = VideoBitrates;
            std::string own = IntToStr(s.Width) + "*" + IntToStr(s.Height);
            if (std::find(f->ResolutionList.begin(), f->ResolutionList.end(), own) == f->ResolutionList.end())
                f->ResolutionList.insert(f->ResolutionList.begin(), own);
            std::string rate = FormatRate(s.FrameRate);
            if (std::find(f->FrameRateList.begin(), f->FrameRateList.end(), rate) == f->FrameRateList.end())
                f->FrameRateList.insert(f->FrameRateList.begin(), rate);
        } else {
            f->VideoBitrateList = {"0"};
        }
        f->AudioBitrateList = AudioBitrates;
        f->SampleRateList = SampleRates;
        f->ChannelList = ChannelsList;
        catalogue.Formats()->Add(f);
    }
    if (failures) return 1;
    try {
        SaveCategoryFile(*catalogue.Categories(), folder + "/profile.dat");
        SaveFormatFile(*catalogue.Formats(), folder + "/format.dat");
    } catch (const Exception& e) {
        std::fprintf(stderr, "profilegen: %s\n", e.Message().c_str());
        return 1;
    }
    if (!UpdateLanguageFile(argv[2])) {
        std::fprintf(stderr, "profilegen: cannot update %s\n", argv[2]);
        return 1;
    }
    return 0;
}
