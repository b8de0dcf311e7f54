#pragma once
#include <string_view>

// The order a file manager shows names in: case-insensitive, runs of digits by their value
// ("clip2" before "clip10"). Defined with the other text comparisons in SysUtils.cpp.
int CompareNatural(std::string_view a, std::string_view b);
