#pragma once
// In-process redirection of functions: rewriting the import slots (GOT entries) of every loaded
// module, and detours (a jump over a function's first instructions, with a trampoline that still
// runs the original).
#include <cstddef>
#include <cstdint>

namespace skin {

// Which instruction set a code address holds: the 32-bit set decoded by our own opcode tables,
// or the 64-bit set of this machine (decoded by Zydis).
enum class TCodeMode { IA32, X64 };

#if defined(__x86_64__)
inline constexpr TCodeMode NativeCodeMode = TCodeMode::X64;
#else
inline constexpr TCodeMode NativeCodeMode = TCodeMode::IA32;
#endif

// Length in bytes of the instruction at code; 0 for nullptr or unreadable code.
int GetInstructionLength(const void* code, TCodeMode mode = NativeCodeMode);

// Detour: on success returns true and the trampoline (calling it runs the function as it was).
bool HookCode(void* func, void* replacement, void** trampoline);
// Detour of a function found by name in an already loaded module ("user32.dll" names the window
// library). The trampoline is nullptr on failure.
bool HookProc(const char* module, const char* name, void* replacement, void** trampoline);
// Puts the saved bytes back and frees the trampoline block; false for nullptr.
bool UnhookCode(void* trampoline);

// The target of an indirect jump through a memory slot (an import thunk or a PLT entry), else
// the address itself.
void* ResolveJumpThunk(void* address);

// Rewrites every import slot in the process that refers to func (by its real address, or by name
// while the slot is still unbound) to the replacement. original receives the real address.
// Returns the number of slots rewritten.
int PatchImports(void* func, void* replacement, void** original);

// Size of the block before the trampoline: the function address and the saved byte count.
inline constexpr size_t HookHeaderSize = sizeof(void*) + 1;

} // namespace skin
