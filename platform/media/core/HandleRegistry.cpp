#include "HandleRegistry.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace media {

namespace {
struct Registry {
    std::mutex Lock;
    std::unordered_map<QZHandle, std::shared_ptr<THandleObject>> Objects;
    QZHandle Next = 1;
};

Registry& TheRegistry() {
    static Registry* r = new Registry; // never destroyed: libraries may release handles at exit
    return *r;
}
} // namespace

QZHandle RegisterHandle(std::shared_ptr<THandleObject> obj) {
    if (!obj) return 0;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> g(r.Lock);
    QZHandle h = r.Next++;
    if (h == 0) return 0; // 2^32 handles used up: refuse rather than reuse
    r.Objects.emplace(h, std::move(obj));
    return h;
}

std::shared_ptr<THandleObject> LookupHandle(QZHandle h) {
    if (h == 0) return nullptr;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> g(r.Lock);
    auto it = r.Objects.find(h);
    return it == r.Objects.end() ? nullptr : it->second;
}

bool ReleaseHandle(QZHandle h) {
    if (h == 0) return false;
    std::shared_ptr<THandleObject> victim;
    Registry& r = TheRegistry();
    {
        std::lock_guard<std::mutex> g(r.Lock);
        auto it = r.Objects.find(h);
        if (it == r.Objects.end()) return false;
        victim = std::move(it->second);
        r.Objects.erase(it);
    }
    return true; // victim freed outside the lock
}

size_t LiveHandleCount() {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> g(r.Lock);
    return r.Objects.size();
}

} // namespace media

namespace media {

QZHandle RegisterBlock(const void* data, size_t size) {
    if (size == 0) return 0;
    auto block = std::make_shared<TDataBlock>(size);
    if (data) std::memcpy(block->Data(), data, size);
    return RegisterHandle(std::move(block));
}

void* BlockData(QZHandle h, size_t* size) {
    auto block = LookupAs<TDataBlock>(h);
    if (size) *size = block ? block->Size() : 0;
    return block ? block->Data() : nullptr; // the registry keeps the block alive
}

} // namespace media
