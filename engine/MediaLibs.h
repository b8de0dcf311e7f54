#pragma once
// Tables of entry points of the media libraries beside the program: loaded on first use by
// absolute path from the program folder, bound by name or ordinal ("#n"), unloaded at the end.
// A library that does not load raises EOSError (RaiseDllLoadError); a missing entry makes its
// wrapper answer 0, false or null.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

struct TMediaLibraryTable {
    explicit TMediaLibraryTable(const char* fileName, std::vector<const char*> entries)
        : FileName(fileName), EntryNames(std::move(entries)), Entries(EntryNames.size(), nullptr) {}
    TMediaLibraryTable(const TMediaLibraryTable&) = delete;
    TMediaLibraryTable& operator=(const TMediaLibraryTable&) = delete;

    std::atomic<void*> Handle{nullptr};  // 0: not loaded
    const char* FileName;                // the library's file name in the program folder
    std::vector<const char*> EntryNames; // binding order
    std::vector<void*> Entries;          // null: entry missing
    std::mutex Lock;                     // serialises loading and unloading

    template <typename Fn> Fn Entry(size_t index) const {
        return index < Entries.size() && Handle.load() ? reinterpret_cast<Fn>(Entries[index]) : nullptr;
    }
};

// The folder the libraries are loaded from: the program folder unless overridden (tests).
std::string MediaLibraryFolder();
void SetMediaLibraryFolder(const std::string& folder); // "" restores the program folder

// Loads the table's library (fileName overrides the table's own name) when it is not loaded
// and binds every entry. Raises the load error on failure; true when loaded.
bool LoadMediaLibrary(TMediaLibraryTable& table, const char* fileName = nullptr);
// As LoadMediaLibrary, but silent: false when the library does not load.
bool TryLoadMediaLibrary(TMediaLibraryTable& table, const char* fileName = nullptr);
// Frees the library and clears the table (the library's own shut-down is the caller's).
void UnloadMediaLibrary(TMediaLibraryTable& table);

// Raises EOSError "<name>\r\nSystem Error.  Code: <n>.\r\n<text>" for the last system error;
// does nothing when that error is 0.
void RaiseDllLoadError(const std::string& name);

// FourCC codes: four 8-bit characters, the first in the lowest byte, blank-padded.
uint32_t StrToFourCC(const std::string& text);
std::string FourCCToStr(uint32_t code);

// Frees every media library that was loaded, in reverse order of binding units (program end).
void UnloadAllMediaLibraries();
// Registers an unload step for UnloadAllMediaLibraries (each library's unit adds its own).
void RegisterMediaLibraryUnload(void (*unload)());

} // namespace engine
