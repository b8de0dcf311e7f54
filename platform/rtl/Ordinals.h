#pragma once
// Entry points bound by ordinal ("#n"): a library of ours that offers ordinals exports
// one table, VcOrdinalTable, mapping each ordinal to the name of an exported function.
// The table ends with an entry whose Name is null.
#include <cstdint>

struct VcOrdinalEntry {
    uint32_t Ordinal;
    const char* Name;
};

#define VC_ORDINAL_TABLE_SYMBOL "VcOrdinalTable"

// In a library:  VC_EXPORT_ORDINALS({1, "QZGetMediaInfo"}, {2, "QZFreeMediaInfo"});
#define VC_EXPORT_ORDINALS(...)                                                                           \
    extern "C" __attribute__((visibility("default"))) const VcOrdinalEntry VcOrdinalTable[] = {__VA_ARGS__,  \
                                                                                              {0, nullptr}}
