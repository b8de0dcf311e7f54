#pragma once
// Shared pieces of the harnesses.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

// A file of this process holding the input, for parsers that read files by name.
inline std::string FuzzInputFile(const uint8_t* Data, size_t Size, const char* Extension) {
    static const std::string folder = [] {
        std::string t = "/tmp/vcfuzz-XXXXXX";
        return mkdtemp(t.data()) ? t : std::string("/tmp");
    }();
    std::string path = folder + "/input" + Extension;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
    return path;
}

// The input split at its first line feed: a short text and the rest.
inline void SplitFirstLine(const uint8_t* Data, size_t Size, std::string& First, std::string& Rest) {
    std::string all(reinterpret_cast<const char*>(Data), Size);
    size_t nl = all.find('\n');
    First = all.substr(0, nl);
    Rest = nl == std::string::npos ? std::string() : all.substr(nl + 1);
}
