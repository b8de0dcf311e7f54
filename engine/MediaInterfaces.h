#pragma once
// Reference-counted decoder interfaces: decoders and processors alike expose a library handle
// and the stream's information words, so a processor stands wherever a decoder stands.
#include <cstdint>
#include <utility>

namespace engine {

class IMediaInterface {
public:
    virtual int32_t _AddRef() = 0;
    virtual int32_t _Release() = 0;

protected:
    virtual ~IMediaInterface() = default;
};

class IVideoDecoder : public virtual IMediaInterface {
public:
    virtual uint32_t GetHandle() = 0;
    // Ten words: width, height, frame rate (a double in words 2 and 3), seven more.
    virtual const uint32_t* GetInfo() = 0;
};

class IAudioDecoder : public virtual IMediaInterface {
public:
    virtual uint32_t GetHandle() = 0;
    // Eight words: sample rate, channels, bits per sample, five more.
    virtual const uint32_t* GetInfo() = 0;
};

// Count starts at 0; the object frees itself when the last reference goes.
// Whether a wrapper frees the library handle it wraps.
enum class THandleOwnership : uint8_t { Borrowed, Owned };
// Whether sound is stretched to its timestamps (kept in step with the pictures).
enum class TSoundSync : uint8_t { Free, KeepSync };

class TMediaInterfacedObject : public virtual IMediaInterface {
public:
    int32_t _AddRef() override { return ++FRefCount; }
    int32_t _Release() override {
        int32_t n = --FRefCount;
        if (n == 0) delete this;
        return n;
    }
    int32_t RefCount() const { return FRefCount; }

protected:
    int32_t FRefCount = 0;
};

// An interface reference: adds one reference while it holds the object.
template <typename T> class TIntf {
public:
    TIntf() = default;
    TIntf(T* p) : FPtr(p) {
        if (FPtr) FPtr->_AddRef();
    }
    TIntf(const TIntf& o) : TIntf(o.FPtr) {}
    TIntf(TIntf&& o) noexcept : FPtr(std::exchange(o.FPtr, nullptr)) {}
    template <typename U> TIntf(const TIntf<U>& o) : TIntf(o.Get()) {}
    ~TIntf() { Reset(); }
    TIntf& operator=(TIntf o) {
        std::swap(FPtr, o.FPtr);
        return *this;
    }
    void Reset() {
        if (T* p = std::exchange(FPtr, nullptr)) p->_Release();
    }
    T* Get() const { return FPtr; }
    T* operator->() const { return FPtr; }
    explicit operator bool() const { return FPtr != nullptr; }

private:
    T* FPtr = nullptr;
};

} // namespace engine
