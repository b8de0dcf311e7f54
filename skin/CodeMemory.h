#pragma once
// Reading and rewriting code and import slots of the running process without faulting.
#include <cstddef>
#include <cstdint>

namespace skin {

// Copies up to size bytes from address, stopping at the first unreadable page; returns the count.
size_t ReadableBytes(const void* address, void* out, size_t size);

// Writes size bytes at address, making its pages writable for the moment and restoring their
// protection afterwards. False (and nothing written) when the pages cannot be made writable.
bool WriteProtected(void* address, const void* bytes, size_t size);

// A page of executable memory within +-1 GiB of near (so rel32 jumps and RIP-relative operands
// reach both ways); nullptr when none can be had.
void* AllocateCodeNear(const void* near, size_t size);
void FreeCode(void* block, size_t size);

} // namespace skin
