// The DVD helper's replies, as the reader parses them.
#include <string>

#include "DvdStructure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    media::dvd::TDvdStructure dvd;
    if (media::dvd::ParseStructure(std::string(reinterpret_cast<const char*>(Data), Size), dvd))
        media::dvd::SerializeStructure(dvd);
    return 0;
}
