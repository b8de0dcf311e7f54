// Helper program of the DVD libraries: reads a DVD's structure with libdvdread in a process
// of its own, so that a damaged IFO file can only end this process.
//   DvdProbe structure <path>   the structure in the wire form
//   DvdProbe sets <image>       the number of title sets
//   DvdProbe volume <image>     the volume name
#include "DvdStructure.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    using namespace media::dvd;
    if (argc != 3) return 2;
    std::string out;
    if (std::strcmp(argv[1], "structure") == 0) {
        TDvdStructure dvd;
        if (!ReadDvdStructureDirect(argv[2], dvd)) return 1;
        out = SerializeStructure(dvd);
    } else if (std::strcmp(argv[1], "sets") == 0) {
        out = std::to_string(CountTitleSetsDirect(argv[2])) + "\n";
    } else if (std::strcmp(argv[1], "volume") == 0) {
        out = VolumeNameDirect(argv[2]) + "\n";
    } else {
        return 2;
    }
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
