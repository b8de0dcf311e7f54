#include "workspace/services/Unscramble.h"

#include <algorithm>
#include <vector>

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

void ReverseBytes(uint8_t* Bytes, int Count) {
    if (Count < 2) return;
    std::reverse(Bytes, Bytes + Count);
}

std::string UnscrambleText(const char* Scrambled, int ScrambledLen, const char* Key, int KeyLen) {
    if (!Scrambled || ScrambledLen <= 0 || !Key || KeyLen <= 0) return {};
    const int n = ScrambledLen / 2;
    if (n == 0) return {};
    std::vector<uint8_t> b(static_cast<size_t>(n), 0);
    for (int k = 0; k < n; ++k) {
        int hi = HexValue(Scrambled[2 * k]), lo = HexValue(Scrambled[2 * k + 1]);
        if (hi < 0 || lo < 0) break;
        b[static_cast<size_t>(k)] = static_cast<uint8_t>(hi * 16 + lo);
    }
    const auto* key = reinterpret_cast<const uint8_t*>(Key);
    if (!ForEachShuffleStep(n, key, KeyLen, [&](int i, int c) { ReverseBytes(b.data() + i, c); })) return {};
    uint8_t t = b[static_cast<size_t>(n - 1)];
    for (int k = 0; k < KeyLen; ++k)
        t ^= key[k];
    int r = static_cast<int8_t>(t) + KeyLen;
    r = std::min(r, n - 1);
    if (r <= 0) return {};
    std::string out(static_cast<size_t>(r), '\0');
    for (int k = 0; k < r; ++k)
        out[static_cast<size_t>(k)] =
            static_cast<char>(key[k % KeyLen] ^ b[static_cast<size_t>(k)] ^ b[static_cast<size_t>(n - 1)]);
    return out;
}

std::string UnscrambleStr(std::string_view Scrambled, std::string_view Key) {
    return UnscrambleText(Scrambled.data(), static_cast<int>(Scrambled.size()), Key.data(),
                          static_cast<int>(Key.size()));
}
