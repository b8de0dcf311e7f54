#pragma once
// Dynamic libraries, loaded by absolute path only and bound by name or by ordinal.
//
// An ordinal ("#n", or the number) resolves through the library's VcOrdinalTable (see
// Ordinals.h) to the name of an exported function.
#include <cstdint>
#include <string>

using HMODULE = void*;

// nullptr on failure; a bare or relative name is refused (the search path would decide
// which file runs). GetLastLibraryError() then tells why.
HMODULE LoadLibrary(const std::string& AbsolutePath);
// By name, or by ordinal when Name is "#n". nullptr when absent.
void* GetProcAddress(HMODULE Module, const char* Name);
void* GetProcAddress(HMODULE Module, uint32_t Ordinal);
bool FreeLibrary(HMODULE Module);
// The text of the last failure of the calls above on this thread ("" after a success).
std::string GetLastLibraryError();
// The file a loaded library came from; "" for nullptr or an unknown handle.
std::string GetModuleFileName(HMODULE Module);
