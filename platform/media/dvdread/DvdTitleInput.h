#pragma once
// A title's cells, in play order, as one byte stream read through libdvdread, and the MPEG
// program-stream demuxer over it (no other demuxer is tried on the disc's data).
#include "DvdStructure.h"
#include "media/ffcommon/FFCommon.h"

#include <dvdread/dvd_reader.h>

#include <cstdint>
#include <string>
#include <vector>

namespace media::dvd {

class TTitleReader {
public:
    static constexpr int ChunkBlocks = 32;

    TTitleReader() = default;
    TTitleReader(const TTitleReader&) = delete;
    TTitleReader& operator=(const TTitleReader&) = delete;
    ~TTitleReader();

    bool Open(const std::string& root, int set, const std::vector<TCellRange>& cells);
    int Read(uint8_t* buf, int size);
    int64_t Seek(int64_t offset, int whence);

private:
    struct TCell {
        uint32_t First, Last;
        int64_t Offset; // of the cell's first byte in the stream
    };
    dvd_reader_t* FDvd = nullptr;
    dvd_file_t* FFile = nullptr;
    std::vector<TCell> FCells;
    int64_t FTotal = 0, FPos = 0;
    uint8_t FChunk[ChunkBlocks * DVD_VIDEO_LB_LEN];
};

// How much of the stream the demuxer looks at to find its streams.
enum class TProbeDepth { Full, Short };

// Opens the reader on the title and the demuxer over it. io receives the I/O context, which
// the caller frees with FreeTitleIO after the demuxer has gone; null on failure.
ff::TFormatInput OpenTitleDemuxer(const std::string& root, const TTitle& title, TTitleReader& reader,
                                  AVIOContext*& io, TProbeDepth depth);
void FreeTitleIO(AVIOContext*& io);

} // namespace media::dvd
