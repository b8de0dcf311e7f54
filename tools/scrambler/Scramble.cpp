#include "Scramble.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "workspace/services/Unscramble.h"

// Unscrambling reads N = length + 1 bytes, shuffles the first N - 1 by a walk that depends only
// on N and the key, takes the length from the last byte and the text from the others. So the
// last byte is chosen for the length, the others for the text, and the walk's reversals are
// undone in the opposite order.
bool ScrambleText(std::string_view Plain, std::string_view Key, std::string& Hex, std::string& Error) {
    const int m = static_cast<int>(Key.size());
    const int r = static_cast<int>(Plain.size());
    if (m < 1) return Error = "empty key", false;
    if (r - m > 127) return Error = "text longer than the key's length + 127 bytes", false;
    const auto* key = reinterpret_cast<const uint8_t*>(Key.data());
    const int n = r + 1;
    uint8_t keyXor = 0;
    for (int k = 0; k < m; ++k)
        keyXor ^= key[k];
    std::vector<uint8_t> b(static_cast<size_t>(n));
    const uint8_t last = static_cast<uint8_t>(static_cast<int8_t>(r - m)) ^ keyXor;
    b[static_cast<size_t>(n - 1)] = last;
    for (int k = 0; k < r; ++k)
        b[static_cast<size_t>(k)] = static_cast<uint8_t>(Plain[static_cast<size_t>(k)]) ^ key[k % m] ^ last;
    std::vector<std::pair<int, int>> steps;
    if (!ForEachShuffleStep(n, key, m, [&](int i, int c) { steps.emplace_back(i, c); }))
        return Error = "every key byte is a multiple of 10", false;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        ReverseBytes(b.data() + it->first, it->second);
    static const char Digits[] = "0123456789ABCDEF";
    Hex.clear();
    for (uint8_t v : b) {
        Hex.push_back(Digits[v >> 4]);
        Hex.push_back(Digits[v & 15]);
    }
    return true;
}
