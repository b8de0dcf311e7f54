#pragma once
// How fast a title's program stream has to be read: the most bits of its packs that fall
// within any one second, each pack counted whole (headers, padding and navigation packs too)
// at the time its data is due (the decoding time stamp of what it carries).
#include <cstdint>
#include <string>

namespace dvdbuild {

// What a DVD player reads at most: the disc's 10.08 Mbit/s multiplex.
constexpr int64_t DvdMuxRate = 10080000;

// The busiest second of the program stream in file, in bits; -1 when it cannot be read.
int64_t BusiestSecondBits(const std::string& file);

} // namespace dvdbuild
