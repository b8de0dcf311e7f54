#pragma once
// The inverse of UnscrambleText: plain text into the hexadecimal form the configuration stores.
#include <string>
#include <string_view>

// False (with the reason) when the key cannot carry a value: empty, every byte a multiple of
// 10, or a text longer than the key's length + 127 bytes.
bool ScrambleText(std::string_view Plain, std::string_view Key, std::string& Hex, std::string& Error);
