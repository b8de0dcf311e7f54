#pragma once
// The configuration's scrambled values: hexadecimal text that a key turns back into plain text.
#include <cstdint>
#include <string>
#include <string_view>

// Reverses Count bytes in place; nothing for a count below 2.
void ReverseBytes(uint8_t* Bytes, int Count);
// Plain text of a scrambled value. Defined for every input: an empty value or key, or a key
// whose bytes are all multiples of 10 (the shuffle would never move), gives an empty text; hex
// reading stops at the first pair that is not hexadecimal (the rest reads as zero bytes); an
// odd last character is ignored; a length byte past the data is cut to the data.
std::string UnscrambleText(const char* Scrambled, int ScrambledLen, const char* Key, int KeyLen);
std::string UnscrambleStr(std::string_view Scrambled, std::string_view Key);

// The shuffle walk over N bytes with the key: the (start, count) of each reversal in order.
// Empty when the walk cannot move (see UnscrambleText). Shared with the scrambler, which
// undoes the reversals in the opposite order.
template <class F> bool ForEachShuffleStep(int N, const uint8_t* Key, int KeyLen, F&& Step) {
    if (KeyLen < 1) return false;
    bool moves = false;
    for (int k = 0; k < KeyLen; ++k)
        moves = moves || Key[k] % 10 != 0;
    if (!moves) return N <= 1;
    for (int i = 0, j = 0; i < N - 1; ++j) {
        int c = Key[j % KeyLen] % 10;
        if (i + c > N - 1) c = N - 1 - i;
        Step(i, c);
        i += c;
    }
    return true;
}
