// Addresses: splitting, path encoding and the header-break check.
#include <string>

#include "network/HttpUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::string url(reinterpret_cast<const char*>(Data), Size);
    TSplitURL u;
    SplitURL(url, u);
    std::string path = URLEncodePath(u.Path);
    if (HasHeaderBreak(path) || path.find(' ') != std::string::npos)
        __builtin_trap(); // never in a request line
    TrimBlanks(url);
    return 0;
}
