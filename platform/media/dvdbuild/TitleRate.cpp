#include "TitleRate.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace dvdbuild {

namespace {

constexpr int64_t Clock = 90000; // ticks of the stream's time stamps in a second

struct TMapped {
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    explicit TMapped(const std::string& file) {
        const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        if (fstat(fd, &st) == 0 && st.st_size > 0) {
            void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                Data = static_cast<const uint8_t*>(p);
                Size = static_cast<size_t>(st.st_size);
                madvise(p, Size, MADV_SEQUENTIAL);
            }
        }
        close(fd);
    }
    ~TMapped() {
        if (Data) munmap(const_cast<uint8_t*>(Data), Size);
    }
    TMapped(const TMapped&) = delete;
    TMapped& operator=(const TMapped&) = delete;
};

bool StartCode(const uint8_t* p, size_t left) {
    return left >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 1;
}

int64_t TimeStamp(const uint8_t* p) {
    return (int64_t(p[0] >> 1) & 7) << 30 | int64_t(p[1]) << 22 | int64_t(p[2] >> 1) << 15 |
           int64_t(p[3]) << 7 | int64_t(p[4] >> 1);
}

// The time a PES packet's data is due: its decoding time stamp, else its presentation one.
bool PacketTime(const uint8_t* p, size_t len, int64_t& time) {
    const uint8_t id = p[3];
    const bool timed = id == 0xBD || (id >= 0xC0 && id <= 0xEF);
    if (!timed || len < 9 || (p[6] & 0xC0) != 0x80) return false;
    const int flags = p[7] >> 6;
    if (flags == 2 && len >= 14) {
        time = TimeStamp(p + 9);
        return true;
    }
    if (flags == 3 && len >= 19) {
        time = TimeStamp(p + 14);
        return true;
    }
    return false;
}

} // namespace

int64_t BusiestSecondBits(const std::string& file) {
    TMapped m(file);
    if (!m.Data) return -1;
    const uint8_t* d = m.Data;
    const size_t n = m.Size;
    std::vector<std::pair<int64_t, int64_t>> packs; // due time, bits
    std::map<uint8_t, int64_t> lastOfStream;
    int64_t last = -1, pending = 0; // bits of packs before the first time stamp
    size_t pos = 0;
    while (pos < n) {
        if (!(StartCode(d + pos, n - pos) && d[pos + 3] == 0xBA)) {
            ++pos; // not a pack: look for the next one
            continue;
        }
        const size_t packStart = pos;
        if (n - pos < 12) break;
        size_t header = (d[pos + 4] & 0xC0) == 0x40 ? 14 : 12;
        if (header == 14) {
            if (n - pos < 14) break;
            header += d[pos + 13] & 7;
        }
        pos += header;
        int64_t time = -1;
        uint8_t firstStream = 0;
        while (pos < n && StartCode(d + pos, n - pos) && d[pos + 3] != 0xBA) {
            const uint8_t id = d[pos + 3];
            if (id == 0xB9) { // end of the stream
                pos += 4;
                continue;
            }
            if (n - pos < 6) {
                pos = n;
                break;
            }
            const size_t len = 6 + (size_t(d[pos + 4]) << 8 | d[pos + 5]);
            const size_t have = std::min(len, n - pos);
            int64_t t;
            if (!firstStream && id != 0xBB && id != 0xBE && id != 0xBF) firstStream = id;
            if (PacketTime(d + pos, have, t)) {
                lastOfStream[id] = t;
                if (time < 0) time = t;
            }
            pos += have;
        }
        // The next pack starts here (or after bytes that belong to none).
        size_t next = pos;
        while (next < n && !(StartCode(d + next, n - next) && d[next + 3] == 0xBA))
            ++next;
        const int64_t bits = int64_t(next - packStart) * 8;
        pos = next;
        if (time < 0 && firstStream) {
            auto it = lastOfStream.find(firstStream);
            if (it != lastOfStream.end()) time = it->second;
        }
        if (time < 0) time = last; // navigation and padding: with what came before them
        if (time < 0) {
            pending += bits;
            continue;
        }
        packs.emplace_back(time, bits + pending);
        pending = 0;
        last = time;
    }
    std::sort(packs.begin(), packs.end());
    int64_t busiest = pending, sum = 0;
    for (size_t first = 0, i = 0; i < packs.size(); ++i) {
        sum += packs[i].second;
        while (packs[i].first - packs[first].first >= Clock)
            sum -= packs[first++].second;
        busiest = std::max(busiest, sum);
    }
    return busiest;
}

} // namespace dvdbuild
