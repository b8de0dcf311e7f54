#include "DvdStructure.h"
#include "DvdQuietOpen.h"
#include "rtl/SysUtils.h"

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdarg>
#include <map>
#include <memory>

namespace media::dvd {

namespace {

void SilentLog(void*, dvd_logger_level_t, const char*, va_list) {}
const dvd_logger_cb SilentLogger = {SilentLog};

struct TDvdCloser {
    void operator()(dvd_reader_t* d) const { DVDClose(d); }
};
struct TIfoCloser {
    void operator()(ifo_handle_t* i) const { ifoClose(i); }
};
struct TFileCloser {
    void operator()(dvd_file_t* f) const { DVDCloseFile(f); }
};
using TDvdPtr = std::unique_ptr<dvd_reader_t, TDvdCloser>;
using TIfoPtr = std::unique_ptr<ifo_handle_t, TIfoCloser>;
using TFilePtr = std::unique_ptr<dvd_file_t, TFileCloser>;

TDvdPtr OpenReader(const std::string& root) {
    return TDvdPtr(OpenQuietReader(root));
}

bool IsDir(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool IsFile(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int Bcd(uint8_t v) {
    int hi = v >> 4, lo = v & 0x0f;
    return (hi > 9 || lo > 9) ? -1 : hi * 10 + lo;
}

double DvdTime(const dvd_time_t& t) {
    int h = Bcd(t.hour), m = Bcd(t.minute), s = Bcd(t.second), f = Bcd(t.frame_u & 0x3f);
    if (h < 0 || m < 0 || s < 0 || f < 0) return 0;
    double fps = 0;
    switch ((t.frame_u & 0xc0) >> 6) {
    case 1:
        fps = 25.0;
        break;
    case 3:
        fps = 30000.0 / 1001.0;
        break;
    default:
        break;
    }
    return h * 3600.0 + m * 60.0 + s + (fps > 0 ? f / fps : 0.0);
}

std::string LangCode(uint16_t code) {
    char a = static_cast<char>(code >> 8), b = static_cast<char>(code & 0xff);
    if (!std::isalpha(static_cast<unsigned char>(a)) || !std::isalpha(static_cast<unsigned char>(b)))
        return {};
    return {static_cast<char>(std::tolower(a)), static_cast<char>(std::tolower(b))};
}

TVideoAttr VideoOf(const video_attr_t& v) {
    TVideoAttr r;
    bool pal = v.video_format == 1;
    int fullHeight = pal ? 576 : 480;
    switch (v.picture_size) {
    case 0:
        r.Width = 720;
        r.Height = fullHeight;
        break;
    case 1:
        r.Width = 704;
        r.Height = fullHeight;
        break;
    case 2:
        r.Width = 352;
        r.Height = fullHeight;
        break;
    default:
        r.Width = 352;
        r.Height = fullHeight / 2;
        break;
    }
    r.FrameRate = pal ? 25.0 : 30000.0 / 1001.0;
    if (v.display_aspect_ratio == 3) {
        r.AspectX = 16;
        r.AspectY = 9;
    }
    r.MpegVersion = v.mpeg_version == 0 ? 1 : 2;
    return r;
}

TAudioTrack AudioOf(const audio_attr_t& a, int stream) {
    TAudioTrack t;
    t.Stream = stream;
    switch (a.audio_format) {
    case 0:
        t.Format = TAudioFormat::AC3;
        t.ID = 0x80 + stream;
        break;
    case 2:
        t.Format = TAudioFormat::MPEG1;
        t.ID = 0x1C0 + stream;
        break;
    case 3:
        t.Format = TAudioFormat::MPEG2;
        t.ID = 0x1C0 + stream;
        break;
    case 4:
        t.Format = TAudioFormat::LPCM;
        t.ID = 0xA0 + stream;
        break;
    case 5:
        t.Format = TAudioFormat::SDDS;
        t.ID = 0x80 + stream;
        break;
    case 6:
        t.Format = TAudioFormat::DTS;
        t.ID = 0x88 + stream;
        break;
    default:
        t.Format = TAudioFormat::Unknown;
        t.ID = 0x80 + stream;
        break;
    }
    if (a.lang_type == 1) t.Lang = LangCode(a.lang_code);
    t.Channels = a.channels + 1;
    t.SampleRate = a.sample_frequency == 1 ? 96000 : 48000;
    t.Bits = t.Format == TAudioFormat::LPCM ? 16 + 4 * std::min<int>(a.quantization, 2) : 16;
    return t;
}

// Cells that play: of an angle block only the first angle counts.
bool CellPlays(const cell_playback_t& c) {
    return c.block_type != BLOCK_TYPE_ANGLE_BLOCK || c.block_mode == BLOCK_MODE_FIRST_CELL;
}

const pgc_t* PgcOf(const ifo_handle_t* vts, int pgcn) {
    const pgcit_t* it = vts->vts_pgcit;
    if (!it || !it->pgci_srp || pgcn < 1 || pgcn > it->nr_of_pgci_srp) return nullptr;
    const pgc_t* pgc = it->pgci_srp[pgcn - 1].pgc;
    if (!pgc || !pgc->program_map || !pgc->cell_playback || pgc->nr_of_cells == 0 || pgc->nr_of_programs == 0)
        return nullptr;
    return pgc;
}

// Cells (1-based, inclusive) of program pgn of a chain; false when the map points outside.
bool ProgramCells(const pgc_t* pgc, int pgn, int& first, int& last) {
    if (pgn < 1 || pgn > pgc->nr_of_programs) return false;
    first = pgc->program_map[pgn - 1];
    last = pgn < pgc->nr_of_programs ? pgc->program_map[pgn] - 1 : pgc->nr_of_cells;
    return first >= 1 && first <= last && last <= pgc->nr_of_cells;
}

// Blocks of the set's title VOBs, 0 when they cannot be opened.
int64_t TitleVobBlocks(dvd_reader_t* dvd, int set) {
    TFilePtr f(DVDOpenFile(dvd, set, DVD_READ_TITLE_VOBS));
    if (!f) return 0;
    ssize_t n = DVDFileSize(f.get());
    return n > 0 ? n : 0;
}

// A pack whose first PES header has its scrambling bits set was encrypted for CSS.
bool PackScrambled(const unsigned char* s) {
    if (s[0] || s[1] || s[2] != 1 || s[3] != 0xBA) return false;
    size_t off = 14 + (s[13] & 7);
    if (off + 7 > DVD_VIDEO_LB_LEN) return false;
    const unsigned char* p = s + off;
    if (p[0] || p[1] || p[2] != 1) return false;
    unsigned id = p[3];
    bool pes = id == 0xE0 || id == 0xBD || (id >= 0xC0 && id <= 0xDF);
    return pes && (p[6] & 0x30) != 0;
}

bool SetScrambled(dvd_reader_t* dvd, int set, int64_t blocks) {
    TFilePtr f(DVDOpenFile(dvd, set, DVD_READ_TITLE_VOBS));
    if (!f || blocks <= 0) return false;
    constexpr int Chunk = 32;
    std::vector<unsigned char> buf(Chunk * DVD_VIDEO_LB_LEN);
    // A few samples over the set: the start, the middle and the end.
    for (int64_t at : {int64_t(0), blocks / 2, std::max<int64_t>(0, blocks - Chunk)}) {
        int want = static_cast<int>(std::min<int64_t>(Chunk, blocks - at));
        ssize_t got = DVDReadBlocks(f.get(), static_cast<int>(at), want, buf.data());
        for (ssize_t i = 0; i < got; ++i)
            if (PackScrambled(&buf[i * DVD_VIDEO_LB_LEN])) return true;
    }
    return false;
}

class TReader {
public:
    explicit TReader(dvd_reader_t* dvd) : FDvd(dvd) {}

    const ifo_handle_t* Set(int n) {
        auto it = FSets.find(n);
        if (it != FSets.end()) return it->second.get();
        TIfoPtr ifo(n >= 1 && n <= MaxTitleSets ? ifoOpen(FDvd, n) : nullptr);
        if (ifo && (!ifo->vtsi_mat || !ifo->vts_ptt_srpt || !ifo->vts_pgcit)) ifo.reset();
        return FSets.emplace(n, std::move(ifo)).first->second.get();
    }

    int64_t VobBlocks(int n) {
        auto it = FBlocks.find(n);
        if (it != FBlocks.end()) return it->second;
        return FBlocks[n] = TitleVobBlocks(FDvd, n);
    }

    // One title of a set; false when the set's tables do not describe it soundly.
    bool ReadTitle(int set, int setTitle, TTitle& t) {
        const ifo_handle_t* vts = Set(set);
        if (!vts) return false;
        const vts_ptt_srpt_t* ptt = vts->vts_ptt_srpt;
        if (!ptt->title || setTitle < 1 || setTitle > ptt->nr_of_srpts) return false;
        const ttu_t& ttu = ptt->title[setTitle - 1];
        if (!ttu.ptt || ttu.nr_of_ptts == 0) return false;
        t.TitleSet = set;
        t.SetTitle = setTitle;
        t.Video = VideoOf(vts->vtsi_mat->vts_video_attr);
        int chapters = std::min<int>(ttu.nr_of_ptts, MaxChapters);
        double at = 0;
        for (int i = 0; i < chapters; ++i) {
            const pgc_t* pgc = PgcOf(vts, ttu.ptt[i].pgcn);
            int first = 0, last = 0;
            if (!pgc || !ProgramCells(pgc, ttu.ptt[i].pgn, first, last)) return false;
            // A chapter runs to the next chapter's program when that is in the same chain.
            if (i + 1 < chapters && ttu.ptt[i + 1].pgcn == ttu.ptt[i].pgcn) {
                int nf = 0, nl = 0;
                if (ProgramCells(pgc, ttu.ptt[i + 1].pgn, nf, nl) && nf > first) last = nf - 1;
            }
            TChapter ch;
            ch.Begin = at;
            for (int c = first; c <= last; ++c) {
                const cell_playback_t& cell = pgc->cell_playback[c - 1];
                if (!CellPlays(cell)) continue;
                double len = DvdTime(cell.playback_time);
                ch.Length += len;
                t.Cells.push_back({cell.first_sector, cell.last_sector, len});
            }
            at += ch.Length;
            t.Chapters.push_back(ch);
        }
        t.Length = at;

        // Tracks as the title's first chain enables them.
        const pgc_t* pgc = PgcOf(vts, ttu.ptt[0].pgcn);
        const vtsi_mat_t* mat = vts->vtsi_mat;
        int audio = std::min<int>(mat->nr_of_vts_audio_streams, MaxAudioStreams);
        for (int i = 0; i < audio; ++i) {
            uint16_t ctl = pgc->audio_control[i];
            if (!(ctl & 0x8000)) continue;
            t.Audio.push_back(AudioOf(mat->vts_audio_attr[i], (ctl >> 8) & 7));
        }
        int subs = std::min<int>(mat->nr_of_vts_subp_streams, MaxSubtitleStreams);
        for (int i = 0; i < subs; ++i) {
            uint32_t ctl = pgc->subp_control[i];
            if (!(ctl & 0x80000000u)) continue;
            TSubtitleTrack s;
            s.Stream = (ctl >> 24) & 0x1f;
            s.ID = 0x20 + s.Stream;
            if (mat->vts_subp_attr[i].type == 1) s.Lang = LangCode(mat->vts_subp_attr[i].lang_code);
            t.Subtitles.push_back(s);
        }
        for (size_t i = 0; i < t.Palette.size(); ++i)
            t.Palette[i] = pgc->palette[i] & 0xFFFFFFu;

        int64_t blocks = VobBlocks(set);
        bool cellsInside = !t.Cells.empty();
        for (const auto& c : t.Cells)
            if (c.FirstSector > c.LastSector || c.LastSector >= blocks) cellsInside = false;
        t.Available = cellsInside && t.Length > 0;
        return true;
    }

    // Every title of one set, in the set's order.
    void ReadSet(int set, std::vector<TTitle>& out) {
        const ifo_handle_t* vts = Set(set);
        if (!vts) return;
        int n = std::min<int>(vts->vts_ptt_srpt->nr_of_srpts, MaxTitles);
        for (int i = 1; i <= n; ++i) {
            TTitle t;
            if (ReadTitle(set, i, t)) out.push_back(std::move(t));
        }
    }

    bool Scrambled(const std::vector<TTitle>& titles) {
        std::vector<int> sets;
        for (const auto& t : titles)
            if (std::find(sets.begin(), sets.end(), t.TitleSet) == sets.end()) sets.push_back(t.TitleSet);
        for (int s : sets)
            if (SetScrambled(FDvd, s, VobBlocks(s))) return true;
        return false;
    }

private:
    dvd_reader_t* FDvd;
    std::map<int, TIfoPtr> FSets;
    std::map<int, int64_t> FBlocks;
};

} // namespace

dvd_reader_t* OpenQuietReader(const std::string& root) {
    return DVDOpen2(nullptr, &SilentLogger, root.c_str());
}

bool ResolveDvdPath(const std::string& path, TDvdPath& out) {
    out = {};
    if (path.empty()) return false;
    if (IsDir(path)) {
        out.Root = path;
        return true;
    }
    if (IsFile(path)) {
        size_t slash = path.find_last_of('/');
        std::string name = UpperCase(slash == std::string::npos ? path : path.substr(slash + 1));
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".IFO") == 0) {
            out.Root = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
            if (name == "VIDEO_TS.IFO") return true;
            // VTS_nn_0.IFO
            if (name.size() == 12 && name.compare(0, 4, "VTS_") == 0 &&
                std::isdigit(static_cast<unsigned char>(name[4])) &&
                std::isdigit(static_cast<unsigned char>(name[5])) && name.compare(6, 6, "_0.IFO") == 0) {
                out.TitleSet = (name[4] - '0') * 10 + (name[5] - '0');
                return out.TitleSet >= 1;
            }
            return false;
        }
        out.Root = path;
        out.IsImage = true;
        return true;
    }
    // "image:n" names title set n of an image.
    size_t colon = path.find_last_of(':');
    if (colon == std::string::npos || colon + 1 >= path.size() || path.size() - colon > 3) return false;
    int n = 0;
    for (size_t i = colon + 1; i < path.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(path[i]))) return false;
        n = n * 10 + (path[i] - '0');
    }
    std::string image = path.substr(0, colon);
    if (n < 1 || n > MaxTitleSets || !IsFile(image)) return false;
    out.Root = image;
    out.TitleSet = n;
    out.IsImage = true;
    return true;
}

bool ReadDvdStructureDirect(const std::string& path, TDvdStructure& out) {
    out = {};
    TDvdPath where;
    if (!ResolveDvdPath(path, where)) return false;
    TDvdPtr dvd = OpenReader(where.Root);
    if (!dvd) return false;
    TReader reader(dvd.get());
    std::vector<TTitle> titles;
    if (where.TitleSet > 0) {
        reader.ReadSet(where.TitleSet, titles);
    } else {
        TIfoPtr vmg(ifoOpen(dvd.get(), 0));
        if (vmg && vmg->vmgi_mat && vmg->tt_srpt && vmg->tt_srpt->title) {
            int n = std::min<int>(vmg->tt_srpt->nr_of_srpts, MaxTitles);
            for (int i = 0; i < n; ++i) {
                const title_info_t& ti = vmg->tt_srpt->title[i];
                TTitle t;
                if (reader.ReadTitle(ti.title_set_nr, ti.vts_ttn, t)) titles.push_back(std::move(t));
            }
        } else if (!where.IsImage) {
            // A folder of title sets without its VIDEO_TS.IFO: the sets in order.
            for (int s = 1; s <= MaxTitleSets; ++s)
                reader.ReadSet(s, titles);
        }
    }
    if (titles.empty()) return false;
    out.Root = where.Root;
    out.Scope = where.TitleSet;
    out.Scrambled = reader.Scrambled(titles);
    out.Titles = std::move(titles);
    return true;
}

int CountTitleSetsDirect(const std::string& root) {
    TDvdPtr dvd = OpenReader(root);
    if (!dvd) return 0;
    TIfoPtr vmg(ifoOpen(dvd.get(), 0));
    if (!vmg || !vmg->vmgi_mat) return 0;
    return std::min<int>(vmg->vmgi_mat->vmg_nr_of_title_sets, MaxTitleSets);
}

std::string VolumeNameDirect(const std::string& root) {
    TDvdPtr dvd = OpenReader(root);
    if (!dvd) return {};
    char name[33] = {};
    unsigned char set[129] = {};
    if (DVDUDFVolumeInfo(dvd.get(), name, sizeof name, set, sizeof set) != 0) {
        name[0] = 0;
        if (DVDISOVolumeInfo(dvd.get(), name, sizeof name, set, sizeof set) != 0) return {};
    }
    name[sizeof name - 1] = 0;
    std::string s(name);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::string LanguageName(const std::string& code) {
    static const std::array<std::pair<const char*, const char*>, 40> Names{{
        {"ar", "Arabic"},     {"bg", "Bulgarian"},  {"ca", "Catalan"},    {"cs", "Czech"},
        {"da", "Danish"},     {"de", "German"},     {"el", "Greek"},      {"en", "English"},
        {"es", "Spanish"},    {"et", "Estonian"},   {"fi", "Finnish"},    {"fr", "French"},
        {"he", "Hebrew"},     {"hi", "Hindi"},      {"hr", "Croatian"},   {"hu", "Hungarian"},
        {"id", "Indonesian"}, {"is", "Icelandic"},  {"it", "Italian"},    {"ja", "Japanese"},
        {"ko", "Korean"},     {"lt", "Lithuanian"}, {"lv", "Latvian"},    {"nl", "Dutch"},
        {"no", "Norwegian"},  {"pl", "Polish"},     {"pt", "Portuguese"}, {"ro", "Romanian"},
        {"ru", "Russian"},    {"sk", "Slovak"},     {"sl", "Slovenian"},  {"sr", "Serbian"},
        {"sv", "Swedish"},    {"th", "Thai"},       {"tr", "Turkish"},    {"uk", "Ukrainian"},
        {"vi", "Vietnamese"}, {"zh", "Chinese"},    {"ms", "Malay"},      {"fa", "Persian"},
    }};
    for (const auto& [c, n] : Names)
        if (code == c) return n;
    return code.empty() ? "Unknown" : code;
}

std::string AudioFormatText(TAudioFormat f) {
    switch (f) {
    case TAudioFormat::AC3:
        return "AC3";
    case TAudioFormat::MPEG1:
        return "MPEG-1";
    case TAudioFormat::MPEG2:
        return "MPEG-2";
    case TAudioFormat::LPCM:
        return "LPCM";
    case TAudioFormat::DTS:
        return "DTS";
    case TAudioFormat::SDDS:
        return "SDDS";
    default:
        return "Unknown";
    }
}

std::string AudioTrackText(const TAudioTrack& t) {
    return LanguageName(t.Lang) + " " + AudioFormatText(t.Format) + " " + std::to_string(t.Channels) + "ch";
}

std::string SubtitleText(const TSubtitleTrack& t, int index) {
    return t.Lang.empty() ? "Subtitle " + std::to_string(index + 1) : LanguageName(t.Lang);
}

} // namespace media::dvd
