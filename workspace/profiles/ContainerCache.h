#pragma once
// The containers the format library offers, kept between runs. Loading that library (and the
// media libraries under it) costs a few hundred milliseconds that the first window should not
// wait for; the list is taken from the library again when any file it came from changed.
#include <cstdint>
#include <string>

namespace workspace {

// Whether the format library offers the container; true when the library cannot tell.
bool KnownContainer(uint32_t FourCC);
// The cache file: "Containers.cache" in the folder the program keeps its state in.
std::string ContainerCacheFile();
// Forgets what this process read or took (tests change the library folder between cases).
void ForgetKnownContainers();

} // namespace workspace
