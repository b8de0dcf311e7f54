#pragma once
// Reference-counted interfaces with numbered methods and 32-bit result codes, as the media
// libraries hand them across their boundary. Header only: libraries of ours use it without
// linking the run-time library.
//
// A method's number is its place in the interface's method table: QueryInterface, AddRef and
// Release are 0, 1 and 2, and a derived interface's own methods follow in declaration order.
// Places an interface keeps but nobody calls are declared as Reserved<n> so that the numbers
// of the methods after them stay right.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

using HRESULT = int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

inline bool Succeeded(HRESULT hr) {
    return hr >= 0;
}
inline bool Failed(HRESULT hr) {
    return hr < 0;
}

struct TGUID {
    uint32_t D1;
    uint16_t D2, D3;
    uint8_t D4[8];
    friend bool operator==(const TGUID& a, const TGUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};
static_assert(sizeof(TGUID) == 16);

// {00000000-0000-0000-C000-000000000046}
constexpr TGUID IID_IUnknown{0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IUnknown {
    virtual HRESULT QueryInterface(const TGUID& iid, void** obj) = 0; // 0
    virtual uint32_t AddRef() = 0;                                    // 1
    virtual uint32_t Release() = 0;                                   // 2

protected:
    ~IUnknown() = default; // freed only through Release
};

// A counted reference: AddRef on copy, Release on reset.
template <typename T> class TComPtr {
public:
    TComPtr() = default;
    TComPtr(T* p) : FPtr(p) { // NOLINT: takes a new reference of its own
        if (FPtr) FPtr->AddRef();
    }
    TComPtr(const TComPtr& o) : TComPtr(o.FPtr) {}
    TComPtr(TComPtr&& o) noexcept : FPtr(std::exchange(o.FPtr, nullptr)) {}
    TComPtr& operator=(TComPtr o) noexcept {
        std::swap(FPtr, o.FPtr);
        return *this;
    }
    ~TComPtr() { Reset(); }

    // Takes over a reference the caller already holds (an out argument's).
    static TComPtr Adopt(T* p) {
        TComPtr r;
        r.FPtr = p;
        return r;
    }
    void Reset() {
        if (auto* p = std::exchange(FPtr, nullptr)) p->Release();
    }
    // The slot for an out argument; the old reference is released first.
    T** Out() {
        Reset();
        return &FPtr;
    }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }
    T* Get() const { return FPtr; }
    T* operator->() const { return FPtr; }
    explicit operator bool() const { return FPtr != nullptr; }

private:
    T* FPtr = nullptr;
};

// The counting half of an object that implements interfaces. Derived classes answer
// QueryInterface with Answer(iid, obj, {{IID, interface pointer}, ...}).
class TInterfacedBase {
public:
    TInterfacedBase() = default;
    TInterfacedBase(const TInterfacedBase&) = delete;
    TInterfacedBase& operator=(const TInterfacedBase&) = delete;
    virtual ~TInterfacedBase() = default;

    uint32_t DoAddRef() { return ++FRefCount; }
    uint32_t DoRelease() {
        uint32_t n = --FRefCount;
        if (n == 0) delete this;
        return n;
    }
    uint32_t RefCount() const { return FRefCount.load(); }

protected:
    struct TEntry {
        const TGUID* Iid;
        IUnknown* Intf;
    };
    // Fills obj with the interface asked for (IUnknown gives the first entry) and counts it.
    HRESULT Answer(const TGUID& iid, void** obj, std::initializer_list<TEntry> entries) {
        if (!obj) return E_POINTER;
        *obj = nullptr;
        for (const auto& e : entries)
            if (*e.Iid == iid || (iid == IID_IUnknown && &e == entries.begin())) {
                e.Intf->AddRef();
                *obj = e.Intf;
                return S_OK;
            }
        return E_NOINTERFACE;
    }

private:
    std::atomic<uint32_t> FRefCount{0};
};

// Implements IUnknown's counting for an object of one main interface I.
#define VC_IMPLEMENT_REFCOUNT                                                                                \
    uint32_t AddRef() override {                                                                             \
        return DoAddRef();                                                                                   \
    }                                                                                                        \
    uint32_t Release() override {                                                                            \
        return DoRelease();                                                                                  \
    }

// A byte stream handed across as an interface (a picture, for example). Read gives at most
// size bytes and stores the count; Seek with origin 0 (begin), 1 (current), 2 (end).
// {0000000C-0000-0000-C000-000000000046}
constexpr TGUID IID_IStream{0x0000000C, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
struct IStream : IUnknown {
    virtual HRESULT Read(void* data, uint32_t size, uint32_t* read) = 0;            // 3
    virtual HRESULT Write(const void* data, uint32_t size, uint32_t* written) = 0;  // 4
    virtual HRESULT Seek(int64_t move, uint32_t origin, uint64_t* newPosition) = 0; // 5
};

// An IStream over bytes in memory.
class TMemoryIStream final : public IStream, public TInterfacedBase {
public:
    explicit TMemoryIStream(std::vector<uint8_t> bytes = {}) : FBytes(std::move(bytes)) {}
    HRESULT QueryInterface(const TGUID& iid, void** obj) override {
        return Answer(iid, obj, {{&IID_IStream, this}});
    }
    VC_IMPLEMENT_REFCOUNT
    HRESULT Read(void* data, uint32_t size, uint32_t* read) override {
        size_t n = FPos < FBytes.size() ? std::min<size_t>(size, FBytes.size() - FPos) : 0;
        if (n) std::memcpy(data, FBytes.data() + FPos, n);
        FPos += n;
        if (read) *read = static_cast<uint32_t>(n);
        return n == size ? S_OK : S_FALSE;
    }
    HRESULT Write(const void* data, uint32_t size, uint32_t* written) override {
        if (FPos + size > FBytes.size()) FBytes.resize(FPos + size);
        if (size) std::memcpy(FBytes.data() + FPos, data, size);
        FPos += size;
        if (written) *written = size;
        return S_OK;
    }
    HRESULT Seek(int64_t move, uint32_t origin, uint64_t* newPosition) override {
        int64_t base = origin == 0   ? 0
                       : origin == 1 ? static_cast<int64_t>(FPos)
                                     : static_cast<int64_t>(FBytes.size());
        if (origin > 2 || base + move < 0) return E_INVALIDARG;
        FPos = static_cast<size_t>(base + move);
        if (newPosition) *newPosition = FPos;
        return S_OK;
    }

private:
    std::vector<uint8_t> FBytes;
    size_t FPos = 0;
};

// Everything an IStream holds from its current position to its end.
inline std::vector<uint8_t> ReadAllFromIStream(IStream* s, size_t limit = size_t(1) << 28) {
    std::vector<uint8_t> r;
    if (!s) return r;
    uint8_t buf[65536];
    uint32_t n = 0;
    while (r.size() < limit && Succeeded(s->Read(buf, sizeof buf, &n)) && n > 0)
        r.insert(r.end(), buf, buf + n);
    return r;
}
