#include "DvdTitleInput.h"

#include "DvdQuietOpen.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/mem.h>
}

namespace media::dvd {

namespace {

constexpr int BlockBytes = DVD_VIDEO_LB_LEN;

int ReadPacket(void* opaque, uint8_t* buf, int size) {
    return static_cast<TTitleReader*>(opaque)->Read(buf, size);
}
int64_t SeekStream(void* opaque, int64_t offset, int whence) {
    return static_cast<TTitleReader*>(opaque)->Seek(offset, whence);
}

} // namespace

TTitleReader::~TTitleReader() {
    if (FFile) DVDCloseFile(FFile);
    if (FDvd) DVDClose(FDvd);
}

bool TTitleReader::Open(const std::string& root, int set, const std::vector<TCellRange>& cells) {
    FDvd = OpenQuietReader(root);
    if (!FDvd) return false;
    FFile = DVDOpenFile(FDvd, set, DVD_READ_TITLE_VOBS);
    if (!FFile) return false;
    ssize_t blocks = DVDFileSize(FFile);
    for (const auto& c : cells) {
        if (c.FirstSector > c.LastSector || static_cast<ssize_t>(c.LastSector) >= blocks) return false;
        FCells.push_back({c.FirstSector, c.LastSector, FTotal});
        FTotal += int64_t(c.LastSector - c.FirstSector + 1) * BlockBytes;
    }
    return FTotal > 0;
}

int TTitleReader::Read(uint8_t* buf, int size) {
    int done = 0;
    while (done < size && FPos < FTotal) {
        // The block holding FPos and the blocks after it inside the same cell.
        auto it = std::upper_bound(FCells.begin(), FCells.end(), FPos,
                                   [](int64_t pos, const TCell& c) { return pos < c.Offset; });
        const TCell& cell = *(it - 1);
        int64_t inCell = FPos - cell.Offset;
        uint32_t block = cell.First + static_cast<uint32_t>(inCell / BlockBytes);
        int skip = static_cast<int>(inCell % BlockBytes);
        int count = static_cast<int>(std::min<int64_t>(ChunkBlocks, cell.Last - block + 1));
        if (DVDReadBlocks(FFile, static_cast<int>(block), count, FChunk) != count) break;
        int bytes = std::min(count * BlockBytes - skip, size - done);
        std::memcpy(buf + done, FChunk + skip, bytes);
        done += bytes;
        FPos += bytes;
    }
    return done > 0 ? done : AVERROR_EOF;
}

int64_t TTitleReader::Seek(int64_t offset, int whence) {
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return FTotal;
    int64_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? FPos + offset : FTotal + offset;
    if (to < 0 || to > FTotal) return AVERROR(EINVAL);
    FPos = to;
    return FPos;
}

ff::TFormatInput OpenTitleDemuxer(const std::string& root, const TTitle& title, TTitleReader& reader,
                                  AVIOContext*& io, TProbeDepth depth) {
    ff::QuietLogs();
    if (!reader.Open(root, title.TitleSet, title.Cells)) return nullptr;
    constexpr int IOBytes = TTitleReader::ChunkBlocks * BlockBytes;
    auto* buffer = static_cast<uint8_t*>(av_malloc(IOBytes));
    if (!buffer) return nullptr;
    io = avio_alloc_context(buffer, IOBytes, 0, &reader, ReadPacket, nullptr, SeekStream);
    if (!io) {
        av_free(buffer);
        return nullptr;
    }
    AVFormatContext* ctx = avformat_alloc_context();
    if (!ctx) return nullptr;
    ctx->pb = io;
    ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
    const AVInputFormat* mpeg = av_find_input_format("mpeg");
    const bool full = depth == TProbeDepth::Full;
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "probesize", full ? "10000000" : "1000000", 0);
    av_dict_set(&opts, "analyzeduration", full ? "10000000" : "1000000", 0);
    int r = avformat_open_input(&ctx, nullptr, mpeg, &opts);
    av_dict_free(&opts);
    if (r < 0) return nullptr; // ctx freed
    ff::TFormatInput input(ctx);
    if (avformat_find_stream_info(ctx, nullptr) < 0) return nullptr;
    return input;
}

void FreeTitleIO(AVIOContext*& io) {
    if (!io) return;
    av_freep(&io->buffer);
    avio_context_free(&io);
}

} // namespace media::dvd
