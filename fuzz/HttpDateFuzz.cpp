// Dates in HTTP headers.
#include <string>

#include "network/HttpDate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::string text(reinterpret_cast<const char*>(Data), Size);
    GMTToLocalDateTime(text);
    ParseTimeZoneOffset(text);
    std::string s = text;
    ParseHttpDate(s);
    return 0;
}
