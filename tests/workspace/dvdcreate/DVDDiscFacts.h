#pragma once
// What libdvdread finds in a made DVD (a folder, an image or a disc file): the first-play jump,
// the buttons of the first menu, the titles with their lengths and the video and audio kinds,
// and how fast a player must read each title.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/nav_read.h>
}

namespace dvddisc {

inline double Seconds(const dvd_time_t& t) {
    auto bcd = [](uint8_t v) { return (v >> 4) * 10 + (v & 0x0F); };
    double fps = (t.frame_u >> 6) == 3 ? 30000.0 / 1001 : 25.0;
    return bcd(t.hour) * 3600.0 + bcd(t.minute) * 60.0 + bcd(t.second) + bcd(t.frame_u & 0x3F) / fps;
}

struct TDiscFacts {
    bool Opened = false;
    bool FirstPlayGoesOn = false;
    int FirstPlayTitle = 0; // the title the first play jumps to straight away, 0 for none
    int Titles = 0;
    int FirstMenuButtons = -1;
    std::vector<double> TitleSeconds;
    int Mpeg = -1, VideoFormat = -1, PictureSize = -1, Aspect = -1, AudioFormat = -1, AudioRate = -1;
};

inline TDiscFacts ReadDisc(const std::string& Path) {
    TDiscFacts f;
    dvd_reader_t* dvd = DVDOpen(Path.c_str());
    if (!dvd) return f;
    f.Opened = true;
    if (ifo_handle_t* vmg = ifoOpen(dvd, 0)) {
        f.Titles = vmg->tt_srpt ? vmg->tt_srpt->nr_of_srpts : 0;
        f.FirstPlayGoesOn = vmg->first_play_pgc && vmg->first_play_pgc->command_tbl &&
                            vmg->first_play_pgc->command_tbl->nr_of_pre > 0;
        if (f.FirstPlayGoesOn) {
            // A jump to a title (JumpTT) among the first play's commands.
            const pgc_command_tbl_t* c = vmg->first_play_pgc->command_tbl;
            for (int i = 0; i < c->nr_of_pre && f.FirstPlayTitle == 0; ++i)
                if (c->pre_cmds[i].bytes[0] == 0x30 && (c->pre_cmds[i].bytes[1] & 0x0F) == 2)
                    f.FirstPlayTitle = c->pre_cmds[i].bytes[5] & 0x7F;
        }
        dvd_file_t* menus = DVDOpenFile(dvd, 0, DVD_READ_MENU_VOBS);
        if (menus && vmg->pgci_ut && vmg->pgci_ut->nr_of_lus > 0) {
            pgc_t* pgc = vmg->pgci_ut->lu[0].pgcit->pgci_srp[0].pgc;
            unsigned char block[DVD_VIDEO_LB_LEN];
            if (pgc->nr_of_cells > 0 &&
                DVDReadBlocks(menus, static_cast<int>(pgc->cell_playback[0].first_sector), 1, block) == 1) {
                pci_t pci{};
                navRead_PCI(&pci, block + 0x2d);
                f.FirstMenuButtons = pci.hli.hl_gi.btn_ns;
            }
        }
        if (menus) DVDCloseFile(menus);
        ifoClose(vmg);
    }
    if (ifo_handle_t* vts = ifoOpen(dvd, 1)) {
        for (int i = 0; vts->vts_pgcit && i < vts->vts_pgcit->nr_of_pgci_srp; ++i)
            f.TitleSeconds.push_back(Seconds(vts->vts_pgcit->pgci_srp[i].pgc->playback_time));
        const video_attr_t& v = vts->vtsi_mat->vts_video_attr;
        f.Mpeg = v.mpeg_version;
        f.VideoFormat = v.video_format;
        f.PictureSize = v.picture_size;
        f.Aspect = v.display_aspect_ratio;
        if (vts->vtsi_mat->nr_of_vts_audio_streams > 0) {
            f.AudioFormat = vts->vtsi_mat->vts_audio_attr[0].audio_format;
            f.AudioRate = vts->vtsi_mat->vts_audio_attr[0].sample_frequency;
        }
        ifoClose(vts);
    }
    DVDClose(dvd);
    return f;
}

// The most bits of a title's sectors that a player must read within one second: each sector
// (pack) counted whole at the time its data is due (the decoding or presentation time stamp of
// the packet it starts, else the last one of its stream; navigation packs with what came
// before). One value per title of the first title set, in bit/s; empty when it cannot be read.
inline std::vector<int64_t> TitleBusiestSeconds(const std::string& Path) {
    std::vector<int64_t> result;
    dvd_reader_t* dvd = DVDOpen(Path.c_str());
    if (!dvd) return result;
    ifo_handle_t* vts = ifoOpen(dvd, 1);
    dvd_file_t* vobs = vts ? DVDOpenFile(dvd, 1, DVD_READ_TITLE_VOBS) : nullptr;
    auto stamp = [](const unsigned char* p) {
        return (int64_t(p[0] >> 1) & 7) << 30 | int64_t(p[1]) << 22 | int64_t(p[2] >> 1) << 15 |
               int64_t(p[3]) << 7 | int64_t(p[4] >> 1);
    };
    for (int i = 0; vobs && vts->vts_pgcit && i < vts->vts_pgcit->nr_of_pgci_srp; ++i) {
        const pgc_t* pgc = vts->vts_pgcit->pgci_srp[i].pgc;
        std::vector<std::pair<int64_t, int64_t>> sectors; // due time (90 kHz), bits
        std::map<int, int64_t> lastOfStream;
        int64_t last = -1;
        unsigned char block[DVD_VIDEO_LB_LEN];
        for (int c = 0; c < pgc->nr_of_cells; ++c)
            for (uint32_t s = pgc->cell_playback[c].first_sector; s <= pgc->cell_playback[c].last_sector;
                 ++s) {
                if (DVDReadBlocks(vobs, static_cast<int>(s), 1, block) != 1) break;
                if (block[0] != 0 || block[1] != 0 || block[2] != 1 || block[3] != 0xBA) continue;
                const unsigned char* pes = block + 14 + (block[13] & 7);
                const int id = pes[3];
                int64_t t = -1;
                const bool timed = id == 0xBD || (id >= 0xC0 && id <= 0xEF);
                if (timed && (pes[6] & 0xC0) == 0x80) {
                    const int flags = pes[7] >> 6;
                    if (flags == 2) t = stamp(pes + 9);
                    if (flags == 3) t = stamp(pes + 14);
                }
                if (t >= 0)
                    lastOfStream[id] = t;
                else if (timed && lastOfStream.count(id))
                    t = lastOfStream[id];
                else
                    t = last;
                if (t < 0) t = 0;
                sectors.emplace_back(t, int64_t(DVD_VIDEO_LB_LEN) * 8);
                last = t;
            }
        std::sort(sectors.begin(), sectors.end());
        int64_t busiest = 0, sum = 0;
        for (size_t first = 0, k = 0; k < sectors.size(); ++k) {
            sum += sectors[k].second;
            while (sectors[k].first - sectors[first].first >= 90000)
                sum -= sectors[first++].second;
            busiest = std::max(busiest, sum);
        }
        result.push_back(busiest);
    }
    if (vobs) DVDCloseFile(vobs);
    if (vts) ifoClose(vts);
    DVDClose(dvd);
    return result;
}

} // namespace dvddisc
