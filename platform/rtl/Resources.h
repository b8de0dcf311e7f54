#pragma once
// Resources of the program: files of the source tree embedded at build time (see
// vc_embed_resources in cmake/), registered once at start and looked up by name without regard
// to case. A resource's kind is its file's extension ("png", "cur", "bmp").
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/Streams.h"

struct TResourceEntry {
    const char* Name; // file name without the extension
    const char* Kind; // the extension, lower case
    const uint8_t* Data;
    size_t Size;
};

// Adds a table of resources (kept, not copied); a later table wins for a name given twice.
void RegisterResources(const TResourceEntry* Entries, size_t Count);
// The same for a generated table (`VcResources_<name>`).
using TResourceTable = const TResourceEntry* (*)(size_t& Count);
void RegisterResources(TResourceTable Table);
// The resource of that name, nullptr when there is none.
const TResourceEntry* FindResourceEntry(std::string_view Name);

// Reads one resource; EResNotFound "Resource %s not found" when there is none.
class TResourceStream : public TCustomMemoryStream {
public:
    explicit TResourceStream(const std::string& Name);
    int32_t Write(const void* Buffer, int32_t Count) override;
    const TResourceEntry& Entry() const { return *FEntry; }

private:
    const TResourceEntry* FEntry;
};
