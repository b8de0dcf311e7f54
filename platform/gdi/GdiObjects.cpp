#include "GdiObjects.h"

#include <mutex>
#include <unordered_set>

namespace {
struct TTable {
    std::mutex Lock;
    std::unordered_set<const void*> Objects;
    std::unordered_set<const TGdiDC*> DCs;
};
TTable& Table() {
    static TTable* t = new TTable; // lives to the end of the process: objects may outlive statics
    return *t;
}
} // namespace

void GdiRegisterObject(TGdiObject* obj) {
    auto& t = Table();
    std::lock_guard g(t.Lock);
    t.Objects.insert(obj);
}

bool GdiIsLive(const void* obj) {
    if (!obj) return false;
    auto& t = Table();
    std::lock_guard g(t.Lock);
    return t.Objects.count(obj) != 0;
}

bool GdiIsLiveDC(const TGdiDC* dc) {
    if (!dc) return false;
    auto& t = Table();
    std::lock_guard g(t.Lock);
    return t.DCs.count(dc) != 0;
}

void GdiRegisterDC(TGdiDC* dc) {
    auto& t = Table();
    std::lock_guard g(t.Lock);
    t.DCs.insert(dc);
}

void GdiUnregisterDC(TGdiDC* dc) {
    auto& t = Table();
    std::lock_guard g(t.Lock);
    t.DCs.erase(dc);
}

void GdiSelectRef(TGdiObject* obj) {
    if (obj) ++obj->FSelectCount;
}

void GdiSelectRelease(TGdiObject* obj) {
    if (!obj) return;
    if (--obj->FSelectCount <= 0 && obj->FDeletePending) {
        {
            auto& t = Table();
            std::lock_guard g(t.Lock);
            t.Objects.erase(obj);
        }
        delete obj;
    }
}

BOOL DeleteObject(HGDIOBJ h) {
    if (!h) return FALSE;
    TGdiObject* obj = GdiObjectOf(h);
    auto& t = Table();
    {
        std::lock_guard g(t.Lock);
        if (!t.Objects.count(obj)) return FALSE;
        if (obj->FStock) return TRUE;
        if (obj->FSelectCount > 0) {
            obj->FDeletePending = true;
            return TRUE;
        }
        t.Objects.erase(obj);
    }
    delete obj;
    return TRUE;
}

uint32_t GetObjectType(HGDIOBJ obj) {
    return GdiIsLive(obj) ? GdiObjectOf(obj)->FType : 0;
}
