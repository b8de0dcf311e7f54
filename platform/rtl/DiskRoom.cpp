#include "DiskRoom.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int64_t MB = 1024 * 1024;

int64_t FreeBytes(const std::string& Folder) {
    struct statvfs st {};
    if (statvfs(Folder.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

enum class TRound { Down, Up };
std::string Megabytes(int64_t Bytes, TRound Round) {
    return std::to_string((Bytes + (Round == TRound::Up ? MB - 1 : 0)) / MB) + " MB";
}

} // namespace

int RoomFor(const std::string& Folder, int64_t Bytes) {
    if (Bytes <= 0) return 0;
    // Past the process's file size limit a write would raise SIGXFSZ: told without trying.
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<uint64_t>(Bytes) > limit.rlim_cur)
        return EFBIG;
    // Space reserved for a nameless file, which vanishes on close: the disk answers for itself
    // (quotas included) and nothing is left behind.
    int fd = open(Folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        int r = fallocate(fd, 0, 0, static_cast<off_t>(Bytes));
        int error = r == 0 ? 0 : errno;
        close(fd);
        if (error == 0 || error == ENOSPC || error == EDQUOT || error == EFBIG) return error;
    }
    // A file system without either: its free space.
    const int64_t free = FreeBytes(Folder);
    return free >= 0 && free < Bytes ? ENOSPC : 0;
}

std::string NoRoomText(int Error, const std::string& Folder, int64_t Bytes) {
    if (Error == 0) return {};
    if (Error == EFBIG)
        return "The disk holding " + Folder + " cannot take a file this large: about " +
               Megabytes(Bytes, TRound::Up) + " are needed there.";
    const int64_t free = FreeBytes(Folder);
    return "The disk holding " + Folder + " is full: about " + Megabytes(Bytes, TRound::Up) +
           " are needed there" + (free >= 0 ? ", " + Megabytes(free, TRound::Down) + " are free." : ".");
}
