#include "BuildProject.h"

#include "ChildProcess.h"
#include "MenuVideo.h"
#include "TitleRate.h"
#include "rtl/DiskRoom.h"
#include "rtl/OwnTempFile.h"

extern "C" {
#include <libavformat/avformat.h>
}
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace dvdbuild {

std::array<uint32_t, 12> DefaultPalette() {
    // Plain buttons invisible; the highlighted and selected ones tinted.
    return {0x00000000, 0xFFFFFFFF, 0xFF000000, 0xFF808080,  // plain
            0x00000000, 0xFFFFFFFF, 0x80FFFF00, 0x80FFFF00,  // highlighted
            0x00000000, 0xFFFFFFFF, 0x80FF0000, 0x80FF0000}; // selected
}

namespace {

struct TStop {};

std::string XmlEscape(const std::string& s) {
    std::string r;
    for (char c : s) {
        switch (c) {
        case '&':
            r += "&amp;";
            break;
        case '<':
            r += "&lt;";
            break;
        case '>':
            r += "&gt;";
            break;
        case '"':
            r += "&quot;";
            break;
        case '\'':
            r += "&apos;";
            break;
        default:
            r += c;
        }
    }
    return r;
}

// A user's file name stays out of everything the tools read: dvdauthor runs a name ending in
// "|" as a command, and names starting with "-" or holding quotes or line breaks are read as
// options or spoil the XML. Every user file is linked (or copied) into the work folder under a
// name made here, and the tools run inside that folder.
std::string SafeExtension(const std::string& file) {
    std::string ext = fs::path(file).extension().string();
    if (ext.size() < 2 || ext.size() > 6) return {};
    for (size_t i = 1; i < ext.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(ext[i]))) return {};
    return ext;
}

class TBuilder {
public:
    TBuilder(const TProjectSettings& s, const std::vector<TPageSpec>& pages,
             const std::vector<std::string>& titles, const TBuildProgress& progress)
        : FSettings(s), FTitles(titles), FProgress(progress) {
        // The main page is the first menu whatever the order it was made in.
        for (const auto& p : pages)
            if (p.Kind == TPageSpec::TKind::Root) FPages.push_back(&p);
        for (const auto& p : pages)
            if (p.Kind != TPageSpec::TKind::Root) FPages.push_back(&p);
    }
    TBuildResult Run(const std::string& folder);

private:
    bool Ntsc() const { return FSettings.TVStandard == tvNTSC; }
    bool Wide() const { return FSettings.Aspect == arAspect16x9; }
    void Report(int32_t stage, int64_t position, int64_t total) {
        if (FProgress && FProgress(stage, static_cast<int32_t>(position), static_cast<int32_t>(total)))
            throw TStop{};
    }
    void Fail(HRESULT code, const std::string& text) {
        FResult.Code = code;
        FResult.Error = text;
        throw FResult;
    }
    std::string Stage(const std::string& file, const std::string& name, std::string& error) const;
    void StageTitles();
    void CheckTitles();
    void CheckRate(size_t index, const std::string& staged);
    void MakeStaging(const std::string& folder);
    void MakeMenu(size_t index);
    void WriteHighlight(const TPageSpec& page, size_t index, const std::string& prefix);
    std::string ButtonCommand(size_t pageIndex, const TButtonSpec& b) const;
    std::string AuthorXml() const;
    void Author();
    void RunTool(const std::vector<std::string>& argv, const std::string& in, const std::string& out,
                 const std::function<void(const std::string&)>& onLine);
    void Publish(const std::string& folder);
    void ExplainFullDisk(const std::string& folder, bool before);

    const TProjectSettings& FSettings;
    std::vector<const TPageSpec*> FPages;
    const std::vector<std::string>& FTitles;
    const TBuildProgress& FProgress;
    std::string FStaging, FWork, FOut;
    TOwnTempNote FStagingNote;            // a killed build's folder goes at the program's next start
    std::vector<std::string> FTitleFiles; // the titles' names in the work folder
    std::vector<std::string> FMenuFiles;  // likewise
    int64_t FInputMB = 1;
    int64_t FInputBytes = 0, FMenuBytes = 0;
    int FNoRoom = 0; // the disk's answer while the half-built DVD was still there
    TBuildResult FResult;
};

std::string TBuilder::Stage(const std::string& file, const std::string& name, std::string& error) const {
    std::error_code ec;
    const fs::path source = fs::absolute(file, ec);
    if (ec || !fs::is_regular_file(source, ec)) {
        error = "no such file";
        return {};
    }
    const fs::path staged = fs::path(FWork) / name;
    fs::create_symlink(source, staged, ec);
    if (ec) fs::copy_file(source, staged, ec); // a folder that takes no links
    if (ec) {
        error = ec.message();
        return {};
    }
    return staged.string();
}

void TBuilder::StageTitles() {
    if (FTitles.empty()) Fail(E_INVALIDARG, "the DVD has no title");
    for (size_t i = 0; i < FTitles.size(); ++i) {
        std::string name = "title" + std::to_string(i + 1) + ".mpg", err;
        if (Stage(FTitles[i], name, err).empty())
            Fail(DVDB_E_BADTITLE, "the title " + FTitles[i] + " cannot be opened: " + err);
        FTitleFiles.push_back(name);
    }
}

void TBuilder::CheckTitles() {
    const int height = FrameHeight(Ntsc());
    int64_t bytes = 0;
    for (size_t i = 0; i < FTitles.size(); ++i) {
        Report(bsCheck, static_cast<int64_t>(i), static_cast<int64_t>(FTitles.size()));
        const std::string& t = FTitles[i];
        const std::string staged = FWork + "/" + FTitleFiles[i];
        AVFormatContext* fc = nullptr;
        int rc = avformat_open_input(&fc, staged.c_str(), nullptr, nullptr);
        if (rc < 0) Fail(DVDB_E_BADTITLE, "the title " + t + " cannot be opened");
        std::string why;
        if (avformat_find_stream_info(fc, nullptr) < 0 || std::strcmp(fc->iformat->name, "mpeg") != 0) {
            why = "it is no MPEG program stream";
        } else {
            int vs = av_find_best_stream(fc, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
            const AVCodecParameters* p = vs >= 0 ? fc->streams[vs]->codecpar : nullptr;
            if (!p || (p->codec_id != AV_CODEC_ID_MPEG2VIDEO && p->codec_id != AV_CODEC_ID_MPEG1VIDEO))
                why = "its video is not MPEG-2";
            else if ((p->width != 720 && p->width != 704 && p->width != 352) ||
                     (p->height != height && p->height != height / 2))
                why = "its picture is " + std::to_string(p->width) + " x " + std::to_string(p->height) +
                      ", not a " + (Ntsc() ? "NTSC" : "PAL") + " DVD size";
            else {
                double fps = av_q2d(fc->streams[vs]->avg_frame_rate.num ? fc->streams[vs]->avg_frame_rate
                                                                        : fc->streams[vs]->r_frame_rate);
                if (std::fabs(fps - (Ntsc() ? 29.97 : 25.0)) > 0.1)
                    why = "its frame rate does not suit " + std::string(Ntsc() ? "NTSC" : "PAL");
            }
        }
        avformat_close_input(&fc);
        if (!why.empty()) Fail(DVDB_E_BADTITLE, "the title " + t + " is not DVD-compliant: " + why);
        CheckRate(i, staged);
        std::error_code ec;
        bytes += static_cast<int64_t>(fs::file_size(staged, ec));
    }
    FInputBytes = bytes;
    FInputMB = std::max<int64_t>(1, bytes >> 20);
}

// An encoder cannot always hold a DVD's rate (a picture of fine noise needs more at its coarsest
// quantiser): such a title would stutter on a player, so the DVD is not made.
void TBuilder::CheckRate(size_t index, const std::string& staged) {
    const int64_t busiest = BusiestSecondBits(staged);
    if (busiest < 0) Fail(DVDB_E_BADTITLE, "the title " + FTitles[index] + " cannot be read");
    if (busiest <= DvdMuxRate) return;
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.2f", busiest / 1e6);
    FResult.NoticeValue =
        static_cast<int32_t>((index + 1) << 16 | std::min<int64_t>(busiest / 10000, 0xFFFF));
    Fail(DVDB_E_RATE, "the title " + FTitles[index] + " needs " + rate +
                          " Mbit/s in its busiest second, more than a DVD's 10.08 Mbit/s");
}

void TBuilder::MakeStaging(const std::string& folder) {
    std::error_code ec;
    fs::path target = fs::absolute(folder, ec).lexically_normal();
    if (target.filename().empty()) target = target.parent_path();
    if (fs::exists(target / "VIDEO_TS", ec))
        Fail(DVDB_E_WRITE, target.string() + " already holds a VIDEO_TS folder");
    fs::path parent = target.parent_path();
    fs::create_directories(parent, ec);
    std::string pattern = (parent / ("." + target.filename().string() + ".build-XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        Fail(DVDB_E_WRITE, "no work folder beside " + target.string() + ": " + std::strerror(errno));
    FStaging = buf.data();
    FStagingNote = TOwnTempNote(FStaging, TOwnTempKind::Folder);
    FWork = FStaging + "/work";
    FOut = FStaging + "/out";
    fs::create_directory(FWork, ec);
    fs::create_directory(FOut, ec);
    if (ec) Fail(DVDB_E_WRITE, "the work folder cannot be made: " + ec.message());
}

// prefix is the menu's name in the work folder; the files it makes carry it.
void TBuilder::WriteHighlight(const TPageSpec& page, size_t index, const std::string& prefix) {
    const int fw = FrameWidth, fh = FrameHeight(Ntsc());
    TRgbaImage hl{fw, fh, std::vector<uint8_t>(static_cast<size_t>(fw) * fh * 4, 0)};
    TRgbaImage sel = hl;
    const double sx = double(fw) / std::max(1, page.Width), sy = double(fh) / std::max(1, page.Height);
    auto paint = [](TRgbaImage& img, int x, int y, uint32_t argb) {
        uint8_t* p = img.At(x, y);
        p[0] = (argb >> 16) & 0xFF;
        p[1] = (argb >> 8) & 0xFF;
        p[2] = argb & 0xFF;
        p[3] = std::max<uint8_t>(0x10, argb >> 24);
    };
    std::ostringstream xml;
    xml << "<subpictures><stream><spu force=\"yes\" start=\"00:00:00.00\" highlight=\"" << XmlEscape(prefix)
        << "-hl.png\" select=\"" << XmlEscape(prefix) << "-sel.png\">\n";
    size_t n = 0;
    for (const auto& b : page.Buttons) {
        int x0 = std::clamp(int(std::lround(b.Rect[0] * sx)), 0, fw - 2);
        int y0 = std::clamp(int(std::lround(b.Rect[1] * sy)), 0, fh - 2) & ~1;
        int x1 = std::clamp(int(std::lround(b.Rect[2] * sx)), x0 + 1, fw - 1);
        int y1 = std::clamp(int(std::lround(b.Rect[3] * sy)), y0 + 1, fh - 1);
        TRgbaImage look, scaled;
        std::string err;
        if (!b.Png.empty() && !DecodePng(b.Png, look, err))
            Fail(DVDB_E_BADPICTURE,
                 "a button picture of menu " + std::to_string(index + 1) + " is damaged: " + err);
        if (!look.Pixels.empty()) scaled = ResizeImage(look, x1 - x0 + 1, y1 - y0 + 1);
        bool any = false;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                // The button's own shape where it has one, its whole rectangle otherwise.
                bool on = scaled.Pixels.empty() || scaled.At(x - x0, y - y0)[3] >= 128;
                if (!on) continue;
                any = true;
                paint(hl, x, y, FSettings.Palette[7]);
                paint(sel, x, y, FSettings.Palette[11]);
            }
        if (!any)
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    if (y == y0 || y == y1 || x == x0 || x == x1) {
                        paint(hl, x, y, FSettings.Palette[7]);
                        paint(sel, x, y, FSettings.Palette[11]);
                    }
        ++n;
        xml << "<button name=\"b" << n << "\" x0=\"" << x0 << "\" y0=\"" << y0 << "\" x1=\"" << x1
            << "\" y1=\"" << y1 << "\"/>\n";
    }
    xml << "</spu></stream></subpictures>\n";
    const std::string path = FWork + "/" + prefix;
    if (!WritePng(path + "-hl.png", hl) || !WritePng(path + "-sel.png", sel))
        Fail(DVDB_E_WRITE, "the button pictures cannot be written to the work folder");
    std::ofstream(path + "-spu.xml") << xml.str();
}

void TBuilder::RunTool(const std::vector<std::string>& argv, const std::string& in, const std::string& out,
                       const std::function<void(const std::string&)>& onLine) {
    TChildProcess child;
    if (!child.Start(argv, in, out, FWork)) Fail(DVDB_E_TOOL, child.Error());
    bool stopped = false;
    bool ok = child.Run(onLine, [&] {
        try {
            Report(0, 0, 0);
            return true;
        } catch (const TStop&) {
            stopped = true;
            return false;
        }
    });
    if (stopped) throw TStop{};
    if (!ok) {
        // The tool's own complaint, when it gave one, says more than its exit status.
        std::string tail = child.Tail(), said;
        std::istringstream lines(tail);
        for (std::string l; std::getline(lines, l);)
            if (l.rfind("ERR:", 0) == 0) said += (said.empty() ? "" : "\n") + l.substr(4);
        if (said.empty()) said = tail;
        Fail(DVDB_E_TOOL, argv[0] + " failed (" + child.Error() + ")" + (said.empty() ? "" : ": " + said));
    }
}

void TBuilder::MakeMenu(size_t index) {
    const TPageSpec& page = *FPages[index];
    TMenuVideoSpec spec;
    std::string err;
    if (!DecodePng(page.Picture, spec.Picture, err))
        Fail(DVDB_E_BADPICTURE,
             "the picture of menu " + std::to_string(index + 1) + " is missing or damaged: " + err);
    spec.Ntsc = Ntsc();
    spec.Wide = Wide();
    spec.Duration = page.Duration > 0 ? page.Duration : 5.0;
    const std::string prefix = "menu" + std::to_string(index + 1);
    const std::string path = FWork + "/" + prefix;
    if (!page.Music.empty()) {
        spec.Music = Stage(page.Music, prefix + "-music" + SafeExtension(page.Music), err);
        if (spec.Music.empty())
            Fail(DVDB_E_ENCODE, "the video of menu " + std::to_string(index + 1) +
                                    " cannot be made: the menu music " + page.Music +
                                    " cannot be opened: " + err);
    }
    spec.MusicDuration = page.MusicDuration;
    spec.SampleRate = FSettings.SampleRate;
    spec.Channels = FSettings.Channels;
    spec.Ac3 = FSettings.AudioFormat != afMP2;
    const double sx = double(FrameWidth) / std::max(1, page.Width),
                 sy = double(FrameHeight(Ntsc())) / std::max(1, page.Height);
    for (const auto& c : page.Clips) {
        TMenuClip clip;
        const std::string name =
            prefix + "-clip" + std::to_string(spec.Clips.size() + 1) + SafeExtension(c->File);
        clip.File = Stage(c->File, name, err);
        if (clip.File.empty())
            Fail(DVDB_E_ENCODE, "the video of menu " + std::to_string(index + 1) +
                                    " cannot be made: the frame's video " + c->File +
                                    " cannot be read: " + err);
        clip.X = int(std::lround(c->Rect[0] * sx));
        clip.Y = int(std::lround(c->Rect[1] * sy));
        clip.Width = int(std::lround(c->Rect[2] * sx));
        clip.Height = int(std::lround(c->Rect[3] * sy));
        clip.Duration = c->Duration > 0 ? c->Duration : 10.0;
        if (!c->FramePng.empty() && !DecodePng(c->FramePng, clip.Overlay, err))
            Fail(DVDB_E_BADPICTURE,
                 "a frame picture of menu " + std::to_string(index + 1) + " is damaged: " + err);
        spec.Clips.push_back(std::move(clip));
    }
    const int64_t total = static_cast<int64_t>(FPages.size()) * 100;
    if (!EncodeMenuVideo(
            spec, path + ".mpg",
            [&](double f) {
                Report(bsMenus, static_cast<int64_t>(index) * 100 + static_cast<int64_t>(f * 100), total);
                return true;
            },
            err))
        Fail(DVDB_E_ENCODE, "the video of menu " + std::to_string(index + 1) + " cannot be made: " + err);
    Report(bsSubpictures, static_cast<int64_t>(index), static_cast<int64_t>(FPages.size()));
    if (page.Buttons.empty()) { // nothing to highlight: the menu plays and loops as it is
        FMenuFiles.push_back(prefix + ".mpg");
        return;
    }
    WriteHighlight(page, index, prefix);
    RunTool({"spumux", "-s", "0", prefix + "-spu.xml"}, path + ".mpg", path + "-spu.mpg", {});
    std::error_code ec;
    fs::remove(path + ".mpg", ec);
    FMenuFiles.push_back(prefix + "-spu.mpg");
}

std::string TBuilder::ButtonCommand(size_t pageIndex, const TButtonSpec& b) const {
    // Menus are VMGM program chains: 1 is the main page (or the first page), title pages follow.
    const size_t pages = FPages.size();
    const size_t firstTitlePage = !FPages.empty() && FPages[0]->Kind == TPageSpec::TKind::Root ? 2 : 1;
    auto menu = [](size_t n) { return "jump vmgm menu " + std::to_string(n) + ";"; };
    const size_t self = pageIndex + 1;
    const bool titlePages = firstTitlePage <= pages;
    switch (b.Action) {
    case baRoot:
    case baReturn:
        return menu(1);
    case baMenu: // the title menu: its first page
        return menu(titlePages ? firstTitlePage : 1);
    case baPrevious:
        if (self <= firstTitlePage) return menu(titlePages ? pages : 1);
        return menu(self - 1);
    case baNext:
        if (self < firstTitlePage || self >= pages) return menu(titlePages ? firstTitlePage : 1);
        return menu(self + 1);
    case baPlay:
        return "g0 = 1; g1 = " + std::to_string(self) + "; jump title 1;";
    case baPlayTitle:
        if (b.Argument >= 1 && static_cast<size_t>(b.Argument) <= FTitles.size())
            return "g0 = 0; g1 = " + std::to_string(self) + "; jump title " + std::to_string(b.Argument) +
                   ";";
        return menu(self);
    default:
        return menu(self);
    }
}

std::string TBuilder::AuthorXml() const {
    const std::string video = std::string("<video format=\"") + (Ntsc() ? "ntsc" : "pal") + "\" aspect=\"" +
                              (Wide() ? "16:9\" widescreen=\"nopanscan\"" : "4:3\"") + "/>\n";
    std::string lang = FSettings.Language;
    std::transform(lang.begin(), lang.end(), lang.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (lang.size() != 2 || !std::isalpha(static_cast<unsigned char>(lang[0])) ||
        !std::isalpha(static_cast<unsigned char>(lang[1])))
        lang = "en";
    std::ostringstream x;
    x << "<dvdauthor dest=\"../out\">\n<vmgm>\n";
    if (FPages.empty()) {
        x << "<fpc>jump title 1;</fpc>\n<menus>\n" << video << "</menus>\n";
    } else {
        x << "<fpc>g0 = 0; g1 = 1; jump vmgm menu 1;</fpc>\n<menus lang=\"" << lang << "\">\n" << video;
        for (size_t i = 0; i < FPages.size(); ++i) {
            x << "<pgc" << (i == 0 ? " entry=\"title\"" : "") << ">\n<vob file=\"" << FMenuFiles[i] << "\""
              << (FSettings.LoopMenus ? "" : " pause=\"inf\"") << "/>\n";
            for (size_t b = 0; b < FPages[i]->Buttons.size(); ++b)
                x << "<button name=\"b" << b + 1 << "\">" << ButtonCommand(i, FPages[i]->Buttons[b])
                  << "</button>\n";
            x << (FSettings.LoopMenus ? "<post>jump cell 1;</post>\n" : "") << "</pgc>\n";
        }
        x << "</menus>\n";
    }
    x << "</vmgm>\n<titleset>\n<titles>\n" << video;
    for (size_t t = 0; t < FTitles.size(); ++t) {
        x << "<pgc>\n<vob file=\"" << FTitleFiles[t] << "\"/>\n<post>";
        const bool last = t + 1 == FTitles.size();
        if (FPages.empty()) {
            if (!last) x << "jump title " << t + 2 << ";";
        } else {
            // Play-all goes on to the next title; otherwise back to the menu it was chosen from.
            if (!last) x << "if (g0 == 1) jump title " << t + 2 << "; ";
            for (size_t p = 2; p <= FPages.size(); ++p)
                x << "if (g1 == " << p << ") call vmgm menu " << p << "; ";
            x << "call vmgm menu entry title;";
        }
        x << "</post>\n</pgc>\n";
    }
    x << "</titles>\n</titleset>\n</dvdauthor>\n";
    return x.str();
}

void TBuilder::Author() {
    std::string xmlFile = FWork + "/dvd.xml";
    {
        std::ofstream f(xmlFile);
        f << AuthorXml();
        if (!f) Fail(DVDB_E_WRITE, "the work folder cannot be written");
    }
    int64_t menuMB = 0;
    std::error_code ec;
    for (const auto& m : FMenuFiles) {
        const auto bytes = static_cast<int64_t>(fs::file_size(FWork + "/" + m, ec));
        if (ec) continue;
        FMenuBytes += bytes;
        menuMB += bytes >> 20;
    }
    const int64_t total = FInputMB + menuMB;
    int64_t doneBefore = 0, lastAt = 0;
    Report(bsAuthor, 0, total);
    RunTool({"dvdauthor", "-x", "dvd.xml"}, {}, {}, [&](const std::string& line) {
        // "STAT: VOBU 123 at 45MB, 1 PGCs": the MB count restarts with every file.
        size_t at = line.find(" at ");
        if (line.rfind("STAT: VOBU", 0) != 0 || at == std::string::npos) return;
        int64_t mb = std::strtoll(line.c_str() + at + 4, nullptr, 10);
        if (mb < lastAt) doneBefore += lastAt;
        lastAt = mb;
        Report(bsAuthor, std::min(total, doneBefore + mb), total);
    });
    if (!fs::is_directory(FOut + "/VIDEO_TS", ec)) Fail(DVDB_E_TOOL, "dvdauthor wrote no VIDEO_TS folder");
    fs::create_directory(FOut + "/AUDIO_TS", ec);
}

// A tool that could not write says little ("Error 0 -- Success -- writing data"): when the
// target's disk has no room for the DVD, that is the reason given. Asked while the half-built
// DVD still holds its space (a disk that filled up has not a block left, however the DVD's size
// was guessed) and again once it is gone (a DVD larger than the whole disk). Before is true for
// the first question; the answer is kept for the second.
void TBuilder::ExplainFullDisk(const std::string& folder, bool before) {
    if (FResult.Code >= 0 || FResult.Code == E_ABORT || FResult.Code == E_INVALIDARG || folder.empty())
        return;
    std::error_code ec;
    fs::path parent = fs::absolute(folder, ec).lexically_normal();
    if (parent.filename().empty()) parent = parent.parent_path();
    parent = parent.parent_path();
    const int64_t need = std::max<int64_t>(1, FInputBytes + FMenuBytes);
    if (before) {
        constexpr int64_t Slack = 64 * 1024;
        FNoRoom = RoomFor(parent.string(), Slack);
        return;
    }
    if (int error = FNoRoom ? FNoRoom : RoomFor(parent.string(), need)) {
        FResult.Error = NoRoomText(error, parent.string(), need);
        FResult.Code = DVDB_E_WRITE;
    }
}

void TBuilder::Publish(const std::string& folder) {
    fs::path target = fs::path(folder).lexically_normal();
    if (target.filename().empty()) target = target.parent_path();
    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec) Fail(DVDB_E_WRITE, "the folder " + target.string() + " cannot be made: " + ec.message());
    fs::rename(FOut + "/VIDEO_TS", target / "VIDEO_TS", ec);
    if (ec) Fail(DVDB_E_WRITE, "VIDEO_TS cannot be moved into " + target.string() + ": " + ec.message());
    if (!fs::exists(target / "AUDIO_TS")) fs::rename(FOut + "/AUDIO_TS", target / "AUDIO_TS", ec);
}

TBuildResult TBuilder::Run(const std::string& folder) {
    try {
        if (folder.empty()) Fail(E_INVALIDARG, "no output folder");
        MakeStaging(folder);
        StageTitles();
        CheckTitles();
        for (size_t i = 0; i < FPages.size(); ++i)
            MakeMenu(i);
        Author();
        Publish(folder);
        Report(bsDone, 1, 1);
    } catch (const TBuildResult& r) {
        FResult = r;
    } catch (const TStop&) {
        FResult = {E_ABORT, "the build was cancelled"};
    } catch (const std::exception& e) {
        FResult = {E_FAIL, e.what()};
    }
    ExplainFullDisk(folder, true);
    if (!FStaging.empty()) {
        std::error_code ec;
        fs::remove_all(FStaging, ec); // our own folder; links in it are removed, not followed
        FStagingNote.Drop();
    }
    ExplainFullDisk(folder, false);
    return FResult;
}

} // namespace

TBuildResult BuildDVD(const TProjectSettings& settings, const std::vector<TPageSpec>& pages,
                      const std::vector<std::string>& titles, const std::string& folder,
                      const TBuildProgress& progress) {
    TBuilder b(settings, pages, titles, progress);
    return b.Run(folder);
}

} // namespace dvdbuild
