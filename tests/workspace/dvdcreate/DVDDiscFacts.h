#pragma once
// What libdvdread finds in a made DVD (a folder, an image or a disc file): the first-play jump,
// the buttons of the first menu, the titles with their lengths and the video and audio kinds.
#include <cstdint>
#include <string>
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

} // namespace dvddisc
