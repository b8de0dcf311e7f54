// The burner library: drives and discs through libburn, images through genisoimage.
#include "QzBurn.h"
#include "ImageMaker.h"
#include "rtl/DiskRoom.h"
#include "rtl/OwnTempFile.h"

#include <libburn/libburn.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#define QZB_EXPORT extern "C" __attribute__((visibility("default")))

using namespace media::burner;
using namespace burn;

namespace {

// How often a running job reports progress and asks whether to stop.
constexpr int PollMs = 100;
// How many times a write is offered to a drive that is still finishing a stopped job.
constexpr int StartTries = 100;
// How long genisoimage may take to end once libburn has read the whole image.
constexpr int GenisoimageExitMs = 30000;

bool InitBurn() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        ok = burn_initialize() != 0;
        // Nothing of libburn's goes to the program's stderr.
        if (ok)
            burn_msgs_set_severities(const_cast<char*>("NEVER"), const_cast<char*>("NEVER"),
                                     const_cast<char*>(""));
        // A disc handed over as a file opened for reading only ("stdio:/dev/fd/N") is a
        // finished one, not a rewritable disc that fails once written to.
        if (ok) burn_allow_drive_role_4(1);
    });
    return ok;
}

enum class TTray { Leave, Load };

// A grabbed drive, released when it goes out of scope.
class TDrive {
public:
    ~TDrive() {
        if (FDrive) burn_drive_release(FDrive, FEject ? 1 : 0);
        // Forgotten, not kept: libburn would hand the next grab the same drive object,
        // still marked cancelled after a stopped job.
        if (FInfo) {
            burn_drive_info_forget(&FInfo[0], 0);
            burn_drive_info_free(FInfo);
        }
    }
    // Queries leave the tray as it is; jobs that write close it (load).
    bool Grab(const char* address, TTray tray = TTray::Leave) {
        if (!address || !*address || !InitBurn()) return false;
        std::string adr = address;
        if (adr.compare(0, 6, "stdio:") != 0) {
            // Device files and their links become libburn's persistent address.
            char conv[BURN_DRIVE_ADR_LEN] = {};
            if (adr.size() < sizeof conv && burn_drive_convert_fs_adr(adr.data(), conv) > 0) adr = conv;
        }
        if (adr.size() >= BURN_DRIVE_ADR_LEN) return false;
        if (burn_drive_scan_and_grab(&FInfo, adr.data(), tray == TTray::Load ? 1 : 0) != 1 || !FInfo)
            return false;
        FDrive = FInfo[0].drive;
        return FDrive != nullptr;
    }
    // The disc state once the drive has settled.
    burn_disc_status Status() {
        burn_disc_status s;
        for (int i = 0; (s = burn_disc_get_status(FDrive)) == BURN_DISC_UNREADY && i < 100; ++i)
            poll(nullptr, 0, 50);
        return s;
    }
    burn_drive* Get() const { return FDrive; }
    burn_drive_info* Info() const { return FInfo; }
    void EjectOnRelease() { FEject = true; }

private:
    burn_drive_info* FInfo = nullptr;
    burn_drive* FDrive = nullptr;
    bool FEject = false;
};

void CopyText(char* field, size_t size, const char* text) {
    std::memset(field, 0, size);
    if (text) std::strncpy(field, text, size - 1);
}

bool HasProfile(burn_drive* d, std::initializer_list<int> wanted) {
    int n = 0, profiles[64] = {};
    char current[64] = {};
    if (burn_drive_get_all_profiles(d, &n, profiles, current) <= 0) return false;
    n = std::clamp(n, 0, 64);
    for (int i = 0; i < n; ++i)
        if (std::find(wanted.begin(), wanted.end(), profiles[i]) != wanted.end()) return true;
    return false;
}

// Overwritable media take a new image over old data without erasing.
bool Overwritable(burn_drive* d) {
    if (burn_drive_get_drive_role(d) == 4) return false; // read-only
    int profile = 0;
    char name[80] = {};
    burn_disc_get_profile(d, &profile, name);
    return profile == 0x12 || profile == 0x13 || profile == 0x1a || profile == 0x43 || profile == 0xffff ||
           burn_drive_get_drive_role(d) == 2;
}

// Overwritable media read as blank whatever they hold: a file system at the start of the
// medium (ISO 9660 or the UDF recognition sequence from sector 16 on) says they hold data.
constexpr int VolumeSectors = 16;
constexpr off_t VolumeStart = 16 * 2048;

bool HoldsFileSystem(burn_drive* d) {
    std::vector<char> buffer(VolumeSectors * 2048);
    off_t got = 0;
    // Quiet and without a retry: a short pseudo-disc simply holds nothing.
    if (burn_read_data(d, VolumeStart, buffer.data(), off_t(buffer.size()), &got, 2 | 4) <= 0 && got < 2048)
        return false;
    for (off_t at = 0; at + 2048 <= got; at += 2048) {
        const char* id = buffer.data() + at + 1;
        for (const char* known : {"CD001", "BEA01", "NSR02", "NSR03"})
            if (std::memcmp(id, known, 5) == 0) return true;
    }
    return false;
}

// Erasing an overwritable medium clears the area its file system is recognised by: the
// first 64 KB (ISO 9660 descriptors, UDF recognition) and the UDF anchor at sector 256.
bool ClearFileSystem(burn_drive* d) {
    constexpr int Block = 32; // sectors, 64 KB: a multiple of the alignment DVD media ask
    std::vector<char> zeros(Block * 2048);
    int capacity = 0;
    if (burn_get_read_capacity(d, &capacity, 0) <= 0) capacity = 0;
    for (int at : {0, 256})
        if (at == 0 || at + Block <= capacity)
            if (burn_random_access_write(d, off_t(at) * 2048, zeros.data(), off_t(zeros.size()), 1) <= 0)
                return false;
    return true;
}

// Writes one data track from source; runs until libburn is done, reporting and polling.
int32_t WriteTrack(TDrive& drive, burn_source* source, int64_t total, TJobSink& sink, TImageProcess* maker) {
    burn_drive* d = drive.Get();
    burn_disc_status st = drive.Status();
    if (st == BURN_DISC_FULL && Overwritable(d)) {
        burn_disc_pretend_blank(d);
        st = burn_disc_get_status(d);
    }
    if (st != BURN_DISC_BLANK && st != BURN_DISC_APPENDABLE) return qbNoDisc;

    burn_disc* disc = burn_disc_create();
    burn_session* session = burn_session_create();
    burn_track* track = burn_track_create();
    burn_track_define_data(track, 0, 0, 1, BURN_MODE1);
    burn_source* fifo = burn_fifo_source_new(source, 2048, 2048, 0);
    int32_t result = qbWriteFailed;
    if (fifo && burn_track_set_source(track, fifo) == BURN_SOURCE_OK) {
        burn_session_add_track(session, track, BURN_POS_END);
        burn_disc_add_session(disc, session, BURN_POS_END);
        burn_write_opts* opts = burn_write_opts_new(d);
        burn_write_opts_set_perform_opc(opts, 0);
        burn_write_opts_set_multi(opts, 0);
        char reasons[BURN_REASONS_LEN] = {};
        if (burn_disc_available_space(d, opts) < total) {
            result = qbNoSpace;
        } else if (burn_write_opts_auto_write_type(opts, disc, reasons, 0) == BURN_WRITE_NONE) {
            result = qbNoDisc;
        } else {
            // The write thread of a stopped job outlives its drive's idle state for a while,
            // and libburn refuses (leaving the drive idle) until it has gone: try again then.
            bool started = false;
            for (int tries = 0; tries < StartTries && !started; ++tries) {
                if (tries) poll(nullptr, 0, PollMs);
                burn_disc_write(opts, disc);
                started = burn_drive_get_status(d, nullptr) != BURN_DRIVE_IDLE;
            }
            burn_progress p{};
            while (burn_drive_get_status(d, nullptr) == BURN_DRIVE_SPAWNING)
                poll(nullptr, 0, 10);
            bool cancelled = false;
            while (burn_drive_get_status(d, &p) != BURN_DRIVE_IDLE) {
                if (maker) maker->ReadProgress(0); // keep its messages flowing
                if (p.sectors > 0) sink.Progress(total, std::min<int64_t>(total, int64_t(p.sector) * 2048));
                if (!cancelled && sink.Cancelled()) {
                    cancelled = true;
                    burn_drive_cancel(d);
                    if (maker) maker->Kill();
                }
                poll(nullptr, 0, PollMs);
            }
            bool wroteWell = started && burn_drive_wrote_well(d) > 0;
            if (cancelled)
                result = qbCancelled;
            else if (wroteWell) {
                sink.Progress(total, total);
                result = qbOK;
            }
        }
        burn_write_opts_free(opts);
    }
    if (fifo) burn_source_free(fifo);
    burn_track_free(track);
    burn_session_free(session);
    burn_disc_free(disc);
    return result;
}

// The image streaming from genisoimage, with the ISO 9660 label made valid on the way.
struct TPatchedPipe {
    int Fd;
    int64_t Size;
    int64_t Pos = 0;
    std::string IsoLabel;
};

int PatchedRead(burn_source* src, unsigned char* buffer, int size) {
    auto* p = static_cast<TPatchedPipe*>(src->data);
    int done = 0;
    while (done < size) {
        ssize_t n = read(p->Fd, buffer + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<int>(n);
    }
    if (done > 0) {
        PatchIsoVolumeId(buffer, p->Pos, static_cast<size_t>(done), p->IsoLabel);
        p->Pos += done;
    }
    return done > 0 ? done : (done == 0 ? 0 : -1);
}
off_t PatchedSize(burn_source* src) {
    return static_cast<TPatchedPipe*>(src->data)->Size;
}
int PatchedSetSize(burn_source* src, off_t size) {
    static_cast<TPatchedPipe*>(src->data)->Size = size;
    return 1;
}
void PatchedFree(burn_source* src) {
    auto* p = static_cast<TPatchedPipe*>(src->data);
    close(p->Fd);
    delete p;
}

// libburn frees the structure itself (with free) when its last reference goes.
burn_source* NewPatchedPipeSource(int fd, int64_t size, const std::string& isoLabel) {
    auto* src = static_cast<burn_source*>(calloc(1, sizeof(burn_source)));
    if (!src) return nullptr;
    src->refcount = 1;
    src->get_size = PatchedSize;
    src->set_size = PatchedSetSize;
    src->free_data = PatchedFree;
    src->data = new TPatchedPipe{fd, size, 0, isoLabel};
    src->version = 1;
    src->read_xt = PatchedRead;
    return src;
}

bool RegularFile(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A stdio target that did not exist before a failed job is removed again.
class TStdioTarget {
public:
    explicit TStdioTarget(const char* drive) {
        if (drive && std::strncmp(drive, "stdio:", 6) == 0) {
            FPath = drive + 6;
            FExisted = RegularFile(FPath) || access(FPath.c_str(), F_OK) == 0;
        }
    }
    void Failed() {
        if (!FPath.empty() && !FExisted && RegularFile(FPath)) unlink(FPath.c_str());
    }

private:
    std::string FPath;
    bool FExisted = true;
};

} // namespace

QZB_EXPORT int32_t QzBurn_GetImageVolumeName(const char* image, char* label, int32_t size) {
    if (!image || !label || size <= 0) return qbBadArgument;
    label[0] = 0;
    int fd = open(image, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return qbBadArgument;
    unsigned char pvd[2048];
    ssize_t n = pread(fd, pvd, sizeof pvd, 16 * 2048);
    close(fd);
    // The primary volume descriptor: type 1, "CD001", the identifier at 40 (32 bytes).
    if (n != sizeof pvd || pvd[0] != 1 || std::memcmp(pvd + 1, "CD001", 5) != 0) return qbImageFailed;
    std::string name(reinterpret_cast<char*>(pvd + 40), 32);
    while (!name.empty() && (name.back() == ' ' || name.back() == 0))
        name.pop_back();
    CopyText(label, static_cast<size_t>(size), name.c_str());
    return qbOK;
}

QZB_EXPORT int32_t QzBurn_Eject(const char* drive) {
    TDrive d;
    if (!d.Grab(drive)) return qbNoDrive;
    d.EjectOnRelease();
    return qbOK;
}

QZB_EXPORT int32_t QzBurn_GetDeviceInformation(const char* drive, TQzBurnDeviceInfo* info) {
    if (!info) return qbBadArgument;
    TDrive d;
    if (!d.Grab(drive)) return qbNoDrive;
    const burn_drive_info& i = d.Info()[0];
    std::memset(info, 0, sizeof *info);
    CopyText(info->Vendor, sizeof info->Vendor, i.vendor);
    CopyText(info->Product, sizeof info->Product, i.product);
    CopyText(info->Revision, sizeof info->Revision, i.revision);
    burn_drive* bd = d.Get();
    info->WriteCDR = i.write_cdr;
    info->WriteCDRW = i.write_cdrw;
    info->WriteDVDR = i.write_dvdr || HasProfile(bd, {0x11, 0x14, 0x15});
    info->WriteDVDRAM = i.write_dvdram;
    info->ReadDVDROM = i.read_dvdrom;
    info->ReadDVDR = i.read_dvdr;
    info->ReadDVDRAM = i.read_dvdram;
    info->WriteDVDPlusR = HasProfile(bd, {0x1b, 0x2b});
    info->WriteDVDPlusRW = HasProfile(bd, {0x1a});
    info->WriteBD = HasProfile(bd, {0x41, 0x43});
    // A file standing in for a disc takes writes like a rewritable DVD.
    int role = burn_drive_get_drive_role(bd);
    if (role == 2 || role == 3 || role == 5) info->WriteDVDPlusRW = 1;
    return qbOK;
}

QZB_EXPORT int32_t QzBurn_GetDiscInformation(const char* drive, TQzBurnDiscInfo* info) {
    if (!info) return qbBadArgument;
    TDrive d;
    if (!d.Grab(drive)) return qbNoDrive;
    std::memset(info, 0, sizeof *info);
    burn_disc_status st = d.Status();
    info->Present = st != BURN_DISC_EMPTY && st != BURN_DISC_UNREADY;
    info->Blank = st == BURN_DISC_BLANK;
    info->HasData = st == BURN_DISC_APPENDABLE || st == BURN_DISC_FULL;
    info->Erasable = info->HasData && burn_disc_erasable(d.Get()) ? 1 : 0;
    if (Overwritable(d.Get()) && (st == BURN_DISC_BLANK || st == BURN_DISC_FULL) &&
        HoldsFileSystem(d.Get())) {
        info->Blank = 0;
        info->HasData = 1;
        info->Erasable = 1;
    }
    char name[80] = {};
    int profile = 0;
    burn_disc_get_profile(d.Get(), &profile, name);
    info->Profile = profile;
    CopyText(info->ProfileName, sizeof info->ProfileName, name);
    return info->Present ? qbOK : qbNoDisc;
}

QZB_EXPORT int32_t QzBurn_GetDiscSpace(const char* drive, TQzBurnDiscSpace* space) {
    if (!space) return qbBadArgument;
    TDrive d;
    if (!d.Grab(drive)) return qbNoDrive;
    std::memset(space, 0, sizeof *space);
    burn_disc_status st = d.Status();
    if (st == BURN_DISC_EMPTY || st == BURN_DISC_UNREADY) return qbNoDisc;
    burn_write_opts* opts = burn_write_opts_new(d.Get());
    space->Free = burn_disc_available_space(d.Get(), opts);
    burn_write_opts_free(opts);
    int lba = 0, nwa = 0;
    if (st == BURN_DISC_APPENDABLE && burn_disc_track_lba_nwa(d.Get(), nullptr, 0, &lba, &nwa) > 0)
        space->Used = int64_t(nwa) * 2048;
    else if (st == BURN_DISC_FULL)
        space->Used = 0; // unknown without reading the medium's table of contents
    space->Capacity = space->Free + space->Used;
    return qbOK;
}

QZB_EXPORT int32_t QzBurn_Erase(const char* drive) {
    TDrive d;
    if (!d.Grab(drive, TTray::Load)) return qbNoDrive;
    burn_disc_status st = d.Status();
    if (Overwritable(d.Get()) && (st == BURN_DISC_BLANK || st == BURN_DISC_FULL) && HoldsFileSystem(d.Get()))
        return ClearFileSystem(d.Get()) ? qbOK : qbWriteFailed;
    if ((st != BURN_DISC_FULL && st != BURN_DISC_APPENDABLE) || !burn_disc_erasable(d.Get())) return qbNoDisc;
    burn_disc_erase(d.Get(), 1);
    while (burn_drive_get_status(d.Get(), nullptr) == BURN_DRIVE_SPAWNING)
        poll(nullptr, 0, 10);
    while (burn_drive_get_status(d.Get(), nullptr) != BURN_DRIVE_IDLE)
        poll(nullptr, 0, PollMs);
    return burn_drive_wrote_well(d.Get()) > 0 ? qbOK : qbWriteFailed;
}

QZB_EXPORT int32_t QzBurn_FromTreeToImage(const char* folder, const char* image, const char* label,
                                          TQzBurnCallback cb, void* user) {
    std::string dir = FolderPath(folder ? folder : "");
    if (dir.empty() || !image || !*image) return qbBadArgument;
    std::string name = label ? label : "";
    TJobSink sink(cb, user);
    int64_t total = ImageSize(dir, name);
    if (total <= 0) return qbImageFailed;
    // Written beside the target and renamed when whole, so a failure leaves no image behind. The
    // part file is made and noted before the image tool writes into it: a killed run's goes at
    // the next start, and the tool ends with the run that started it.
    TOwnTempFile part(image);
    if (!part.Valid() || !part.Close()) return qbImageFailed;
    TImageProcess maker;
    if (!maker.Start(dir, name, part.Path())) return qbImageFailed;
    sink.Progress(total, 0);
    bool ok = false;
    for (;;) {
        if (sink.Cancelled()) {
            maker.Kill();
            return qbCancelled;
        }
        double pct = maker.ReadProgress(PollMs);
        if (pct >= 0) sink.Progress(total, static_cast<int64_t>(total * pct / 100.0));
        if (maker.Ended()) {
            ok = maker.Wait();
            break;
        }
    }
    if (!ok || !PatchIsoVolumeIdInFile(part.Path(), IsoVolumeLabel(name)) || !part.Commit()) {
        part.Discard();
        // genisoimage's own words do not say that the disk filled up; its folder tells.
        const std::string folder = std::filesystem::path(image).parent_path().string();
        return RoomFor(folder.empty() ? "." : folder, total) != 0 ? qbNoSpace : qbImageFailed;
    }
    sink.Progress(total, total);
    return qbOK;
}

QZB_EXPORT int32_t QzBurn_FromTreeToDisc(const char* folder, const char* drive, const char* label,
                                         TQzBurnCallback cb, void* user) {
    std::string dir = FolderPath(folder ? folder : "");
    if (dir.empty()) return qbBadArgument;
    std::string name = label ? label : "";
    TJobSink sink(cb, user);
    TStdioTarget target(drive);
    TDrive d;
    if (!d.Grab(drive, TTray::Load)) return qbNoDrive;
    int64_t total = ImageSize(dir, name);
    if (total <= 0) return qbImageFailed;
    TImageProcess maker;
    if (!maker.Start(dir, name, {})) return qbImageFailed;
    // The image streams from genisoimage's output straight onto the disc.
    burn_source* src = NewPatchedPipeSource(maker.StdoutFd(), total, IsoVolumeLabel(name));
    if (!src) return qbImageFailed;
    maker.ReleaseStdout(); // the source closes the pipe when libburn lets it go
    sink.Progress(total, 0);
    int32_t r = WriteTrack(d, src, total, sink, &maker);
    burn_source_free(src);
    // A job that did not take the whole image leaves genisoimage blocked on its pipe.
    if (r != qbOK) maker.Kill();
    bool made = maker.WaitFor(GenisoimageExitMs);
    if (r == qbOK && !made) r = qbImageFailed;
    if (r != qbOK) target.Failed();
    return r;
}

QZB_EXPORT int32_t QzBurn_FromImageToDisc(const char* image, const char* drive, TQzBurnCallback cb,
                                          void* user) {
    if (!image || !RegularFile(image)) return qbBadArgument;
    TJobSink sink(cb, user);
    TStdioTarget target(drive);
    TDrive d;
    if (!d.Grab(drive, TTray::Load)) return qbNoDrive;
    burn_source* src = burn_file_source_new(image, nullptr);
    if (!src) return qbBadArgument;
    int64_t total = src->get_size(src);
    int32_t r = WriteTrack(d, src, total, sink, nullptr);
    burn_source_free(src);
    if (r != qbOK) target.Failed();
    return r;
}
