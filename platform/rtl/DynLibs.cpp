#include "DynLibs.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include "Ordinals.h"

namespace {

thread_local std::string GLastError;

void SetError(const char* text) {
    GLastError = text ? text : "Unknown error";
}

// dlsym also searches the libraries a module depends on; an entry point must be the module's
// own, as with the platform the code was written against.
void* OwnSymbol(HMODULE module, const char* name) {
    dlerror();
    void* p = dlsym(module, name);
    if (!p) {
        SetError(dlerror());
        return nullptr;
    }
    struct link_map* mine = nullptr;
    struct link_map* owner = nullptr;
    Dl_info info;
    if (dlinfo(module, RTLD_DI_LINKMAP, &mine) == 0 &&
        dladdr1(p, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) != 0 && owner != mine) {
        GLastError = std::string(name) + ": not exported by this library";
        return nullptr;
    }
    return p;
}

} // namespace

HMODULE LoadLibrary(const std::string& AbsolutePath) {
    if (AbsolutePath.empty() || AbsolutePath[0] != '/') {
        GLastError = AbsolutePath + ": not an absolute path";
        return nullptr;
    }
    dlerror();
    void* h = dlopen(AbsolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        SetError(dlerror());
        return nullptr;
    }
    GLastError.clear();
    return h;
}

void* GetProcAddress(HMODULE Module, const char* Name) {
    if (!Module || !Name || !*Name) {
        GLastError = "Invalid handle or name";
        return nullptr;
    }
    if (Name[0] == '#') {
        char* end = nullptr;
        unsigned long n = std::strtoul(Name + 1, &end, 10);
        if (end == Name + 1 || *end != 0 || n == 0 || n > 0xFFFFFFFFul) {
            GLastError = std::string(Name) + ": not an ordinal";
            return nullptr;
        }
        return GetProcAddress(Module, static_cast<uint32_t>(n));
    }
    void* p = OwnSymbol(Module, Name);
    if (p) GLastError.clear();
    return p;
}

void* GetProcAddress(HMODULE Module, uint32_t Ordinal) {
    if (!Module) {
        GLastError = "Invalid handle";
        return nullptr;
    }
    auto* table = static_cast<const VcOrdinalEntry*>(OwnSymbol(Module, VC_ORDINAL_TABLE_SYMBOL));
    if (!table) return nullptr;
    for (const VcOrdinalEntry* e = table; e->Name; ++e)
        if (e->Ordinal == Ordinal) return GetProcAddress(Module, e->Name);
    GLastError = "#" + std::to_string(Ordinal) + ": no such ordinal";
    return nullptr;
}

bool FreeLibrary(HMODULE Module) {
    if (!Module) return false;
    if (dlclose(Module) != 0) {
        SetError(dlerror());
        return false;
    }
    GLastError.clear();
    return true;
}

std::string GetLastLibraryError() {
    return GLastError;
}

std::string GetModuleFileName(HMODULE Module) {
    if (!Module) return {};
    struct link_map* map = nullptr;
    if (dlinfo(Module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
    return map->l_name;
}
