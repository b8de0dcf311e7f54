// A processing library that lacks the crop entry with a mode (#23) and most named entries:
// the bindings must still load it and fall back where the engine says so.
#include "rtl/Ordinals.h"

#include <cstdint>

extern "C" {
int32_t FakeCalls = 0; // which crop entry ran: 5
int32_t FakeLastRect[4] = {};
uint32_t FakeCreate(uint32_t source, const void*, double) {
    return source ? 77 : 0;
}
void FakeDestroy(uint32_t) {
    FakeCalls += 1000;
}
int32_t FakeCrop(uint32_t, const int32_t* rect) {
    FakeCalls = 5;
    for (int i = 0; i < 4; ++i)
        FakeLastRect[i] = rect[i];
    return 1;
}
}

VC_EXPORT_ORDINALS({1, "FakeCreate"}, {2, "FakeDestroy"}, {5, "FakeCrop"});
