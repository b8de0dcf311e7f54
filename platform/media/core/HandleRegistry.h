#pragma once
// One registry of 32-bit handles shared by every media library of ours, so that a handle
// made by one library (a decoder, a processor, a bitmap) is accepted by another.
// 0 is never a valid handle; handles are not reused while the program runs.
#include <cstdint>
#include <memory>

namespace media {

using QZHandle = uint32_t;

// Anything a handle can stand for.
class THandleObject {
public:
    virtual ~THandleObject() = default;
};

// Registers an object and returns its new handle.
QZHandle RegisterHandle(std::shared_ptr<THandleObject> obj);
// The object behind a handle, or null for 0, a released or an unknown handle.
std::shared_ptr<THandleObject> LookupHandle(QZHandle h);
// Drops the registry's reference; the object lives on while callers still hold it.
bool ReleaseHandle(QZHandle h);
// Number of live handles (for tests that check nothing leaks).
size_t LiveHandleCount();

template <typename T> std::shared_ptr<T> LookupAs(QZHandle h) {
    return std::dynamic_pointer_cast<T>(LookupHandle(h));
}

} // namespace media

namespace media {

// A block of bytes behind a handle: a 32-bit pointer slot of a fixed binary record carries
// the handle of such a block. The bytes stay put while the block lives.
class TDataBlock : public THandleObject {
public:
    explicit TDataBlock(size_t size) : FBytes(new uint8_t[size ? size : 1]()), FSize(size) {}
    uint8_t* Data() { return FBytes.get(); }
    size_t Size() const { return FSize; }

private:
    std::unique_ptr<uint8_t[]> FBytes;
    size_t FSize = 0;
};

// Copies size bytes into a new block and returns its handle (0 for size 0).
QZHandle RegisterBlock(const void* data, size_t size);
// Address of a block's bytes, null when the handle is no block; the size when asked.
void* BlockData(QZHandle h, size_t* size = nullptr);

} // namespace media
