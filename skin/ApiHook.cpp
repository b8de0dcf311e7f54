// Detours and import-slot patching.
#include "skin/ApiHook.h"

#include <Zydis/Zydis.h>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "skin/CodeMemory.h"

namespace skin {

namespace {

constexpr size_t BlockSize = 256;
constexpr size_t JumpSize = 5;      // E9 rel32
constexpr size_t RelayOffset = 192; // inside the block: the far jump to the replacement
constexpr size_t MaxSaved = RelayOffset - HookHeaderSize - JumpSize;

bool FitsRel32(intptr_t v) {
    return v >= INT32_MIN && v <= INT32_MAX;
}

void PutRel32Jump(uint8_t* at, const void* from, const void* to) {
    int32_t rel = static_cast<int32_t>(reinterpret_cast<intptr_t>(to) - reinterpret_cast<intptr_t>(from) -
                                       static_cast<intptr_t>(JumpSize));
    at[0] = 0xE9;
    std::memcpy(at + 1, &rel, 4);
}

// Moves the copied instructions' relative operands (RIP-relative memory, rel32 branches) so they
// still name the same targets from the block. A short relative branch cannot move: false.
// bytes hold count bytes of code that ran at from and will run at to; adjusted in place.
bool Relocate(uint8_t* bytes, size_t count, const void* from, const void* to) {
#if defined(__x86_64__)
    ZydisDecoder decoder;
    if (!ZYAN_SUCCESS(ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LONG_64, ZYDIS_STACK_WIDTH_64)))
        return false;
    intptr_t shift = reinterpret_cast<intptr_t>(from) - reinterpret_cast<intptr_t>(to);
    for (size_t at = 0; at < count;) {
        ZydisDecodedInstruction ins;
        if (!ZYAN_SUCCESS(ZydisDecoderDecodeInstruction(&decoder, nullptr, bytes + at, count - at, &ins)))
            return false;
        if (ins.attributes & ZYDIS_ATTRIB_IS_RELATIVE) {
            size_t offset = 0, size = 0;
            if (ins.raw.modrm.mod == 0 && ins.raw.modrm.rm == 5 && ins.raw.disp.size == 32) {
                offset = ins.raw.disp.offset;
                size = 4;
            } else {
                for (const auto& imm : ins.raw.imm)
                    if (imm.is_relative) {
                        offset = imm.offset;
                        size = imm.size / 8;
                    }
            }
            if (size != 4) return false;
            int32_t old;
            std::memcpy(&old, bytes + at + offset, 4);
            intptr_t moved = old + shift;
            if (!FitsRel32(moved)) return false;
            int32_t now = static_cast<int32_t>(moved);
            std::memcpy(bytes + at + offset, &now, 4);
        }
        at += ins.length;
    }
#else
    (void)bytes, (void)count, (void)from, (void)to;
#endif
    return true;
}

// The module handle of an already loaded library; the desktop library names map to ours.
void* LoadedModule(const char* module) {
    if (!module) return dlopen(nullptr, RTLD_NOW);
    std::string name = module;
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "user32.dll" || name == "user32") name = "libvcwin.so";
    return dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
}

} // namespace

bool HookCode(void* func, void* replacement, void** trampoline) {
    if (trampoline) *trampoline = nullptr;
    if (!func || !replacement || !trampoline) return false;
    auto* code = static_cast<uint8_t*>(func);
    auto* block = static_cast<uint8_t*>(AllocateCodeNear(func, BlockSize));
    if (!block) return false;
    size_t saved = 0;
    while (saved < JumpSize) {
        int len = GetInstructionLength(code + saved);
        if (len <= 0 || saved + static_cast<size_t>(len) > MaxSaved) {
            FreeCode(block, BlockSize);
            return false;
        }
        saved += static_cast<size_t>(len);
    }
    uint8_t* copy = block + HookHeaderSize;
    if (ReadableBytes(code, copy, saved) != saved || !Relocate(copy, saved, code, copy)) {
        FreeCode(block, BlockSize);
        return false;
    }
    std::memcpy(block, &func, sizeof(void*));
    block[sizeof(void*)] = static_cast<uint8_t>(saved);
    PutRel32Jump(copy + saved, copy + saved, code + saved);
    // The function's new first instruction jumps to the replacement: directly when a rel32 reaches
    // it, else through an absolute jump kept in the block.
    const void* target = replacement;
    if (!FitsRel32(reinterpret_cast<intptr_t>(replacement) - reinterpret_cast<intptr_t>(code + JumpSize))) {
        uint8_t* relay = block + RelayOffset;
        const uint8_t far[6] = {0xFF, 0x25, 0, 0, 0, 0}; // jmp [rip+0]
        std::memcpy(relay, far, sizeof far);
        std::memcpy(relay + sizeof far, &replacement, sizeof(void*));
        target = relay;
    }
    uint8_t patch[JumpSize];
    PutRel32Jump(patch, code, target);
    if (!WriteProtected(code, patch, sizeof patch)) {
        FreeCode(block, BlockSize);
        return false;
    }
    *trampoline = copy;
    return true;
}

bool HookProc(const char* module, const char* name, void* replacement, void** trampoline) {
    if (trampoline) *trampoline = nullptr;
    void* handle = LoadedModule(module);
    if (!handle || !name) return false;
    void* func = dlsym(handle, name);
    dlclose(handle);
    if (!func) return false;
    return HookCode(func, replacement, trampoline);
}

bool UnhookCode(void* trampoline) {
    if (!trampoline) return false;
    uint8_t* block = static_cast<uint8_t*>(trampoline) - HookHeaderSize;
    void* func;
    std::memcpy(&func, block, sizeof(void*));
    size_t saved = block[sizeof(void*)];
    // Only the jump was written over the function; its first bytes come back as they were.
    std::vector<uint8_t> original(saved);
    std::memcpy(original.data(), trampoline, saved);
    if (!Relocate(original.data(), saved, trampoline, func)) return false;
    if (!WriteProtected(func, original.data(), JumpSize)) return false;
    FreeCode(block, BlockSize);
    return true;
}

void* ResolveJumpThunk(void* address) {
    uint8_t b[12];
    size_t have = ReadableBytes(address, b, sizeof b);
    size_t at = 0;
#if defined(__x86_64__)
    // A PLT entry may open with endbr64 and a bnd prefix.
    const uint8_t endbr[4] = {0xF3, 0x0F, 0x1E, 0xFA};
    if (have >= 4 && std::memcmp(b, endbr, 4) == 0) at = 4;
    if (at < have && b[at] == 0xF2) ++at;
#endif
    if (have < at + 6 || b[at] != 0xFF || b[at + 1] != 0x25) return address;
    int32_t disp;
    std::memcpy(&disp, b + at + 2, 4);
#if defined(__x86_64__)
    const uint8_t* slot = static_cast<uint8_t*>(address) + at + 6 + disp;
#else
    const uint8_t* slot =
        reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(static_cast<uint32_t>(disp)));
#endif
    void* target = nullptr;
    if (ReadableBytes(slot, &target, sizeof target) != sizeof target) return address;
    return target;
}

namespace {

struct TPatchJob {
    void* Target;
    void* Replacement;
    std::string Name; // the target's symbol, for slots that lazy binding has not filled yet
    int Count = 0;
};

#if defined(__x86_64__)
using TRela = Elf64_Rela;
using TSym = Elf64_Sym;
using TDyn = Elf64_Dyn;
constexpr uint32_t RelJumpSlot = R_X86_64_JUMP_SLOT, RelGlobDat = R_X86_64_GLOB_DAT;
inline uint32_t RelType(uint64_t info) {
    return ELF64_R_TYPE(info);
}
inline uint32_t RelSym(uint64_t info) {
    return ELF64_R_SYM(info);
}
#else
using TRela = Elf32_Rel;
using TSym = Elf32_Sym;
using TDyn = Elf32_Dyn;
constexpr uint32_t RelJumpSlot = R_386_JMP_SLOT, RelGlobDat = R_386_GLOB_DAT;
inline uint32_t RelType(uint32_t info) {
    return ELF32_R_TYPE(info);
}
inline uint32_t RelSym(uint32_t info) {
    return ELF32_R_SYM(info);
}
#endif

void PatchModule(const dl_phdr_info* info, TPatchJob& job) {
    const ElfW(Addr) base = info->dlpi_addr;
    const TDyn* dyn = nullptr;
    uintptr_t low = UINTPTR_MAX, high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type == PT_DYNAMIC) dyn = reinterpret_cast<const TDyn*>(base + ph.p_vaddr);
        if (ph.p_type == PT_LOAD) {
            low = std::min<uintptr_t>(low, base + ph.p_vaddr);
            high = std::max<uintptr_t>(high, base + ph.p_vaddr + ph.p_memsz);
        }
    }
    if (!dyn) return;
    // The loader relocates these addresses in place for most modules, not for the vDSO.
    auto addr = [&](ElfW(Addr) p) { return p < base ? p + base : p; };
    const TSym* symtab = nullptr;
    const char* strtab = nullptr;
    const TRela* tables[2] = {};
    size_t sizes[2] = {};
    for (const TDyn* d = dyn; d->d_tag != DT_NULL; ++d) {
        switch (d->d_tag) {
        case DT_SYMTAB:
            symtab = reinterpret_cast<const TSym*>(addr(d->d_un.d_ptr));
            break;
        case DT_STRTAB:
            strtab = reinterpret_cast<const char*>(addr(d->d_un.d_ptr));
            break;
        case DT_JMPREL:
            tables[0] = reinterpret_cast<const TRela*>(addr(d->d_un.d_ptr));
            break;
        case DT_PLTRELSZ:
            sizes[0] = d->d_un.d_val;
            break;
#if defined(__x86_64__)
        case DT_RELA:
            tables[1] = reinterpret_cast<const TRela*>(addr(d->d_un.d_ptr));
            break;
        case DT_RELASZ:
            sizes[1] = d->d_un.d_val;
            break;
#else
        case DT_REL:
            tables[1] = reinterpret_cast<const TRela*>(addr(d->d_un.d_ptr));
            break;
        case DT_RELSZ:
            sizes[1] = d->d_un.d_val;
            break;
#endif
        default:
            break;
        }
    }
    if (!symtab || !strtab) return;
    for (int t = 0; t < 2; ++t) {
        if (!tables[t]) continue;
        for (size_t i = 0; i < sizes[t] / sizeof(TRela); ++i) {
            const TRela& r = tables[t][i];
            uint32_t type = RelType(r.r_info);
            if (type != RelJumpSlot && type != RelGlobDat) continue;
            auto* slot = reinterpret_cast<void**>(base + r.r_offset);
            void* value = nullptr;
            if (ReadableBytes(slot, &value, sizeof value) != sizeof value) continue;
            bool match = value == job.Target || (value && ResolveJumpThunk(value) == job.Target);
            if (!match && type == RelJumpSlot && !job.Name.empty()) {
                // Not bound yet: the slot still points back into the module's own PLT.
                uintptr_t v = reinterpret_cast<uintptr_t>(value);
                const TSym& s = symtab[RelSym(r.r_info)];
                match = v >= low && v < high && s.st_name && job.Name == strtab + s.st_name;
            }
            if (match && WriteProtected(slot, &job.Replacement, sizeof(void*))) ++job.Count;
        }
    }
}

} // namespace

int PatchImports(void* func, void* replacement, void** original) {
    void* target = func ? ResolveJumpThunk(func) : nullptr;
    if (original) *original = target;
    if (!target || !replacement) return 0;
    TPatchJob job{target, replacement, {}};
    Dl_info di{};
    if (dladdr(target, &di) && di.dli_sname && di.dli_saddr == target) job.Name = di.dli_sname;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            PatchModule(info, *static_cast<TPatchJob*>(data));
            return 0;
        },
        &job);
    return job.Count;
}

} // namespace skin
