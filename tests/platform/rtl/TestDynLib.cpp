// A small library for the loader tests: two entry points by name, one of them by ordinal.
#include "rtl/Ordinals.h"

extern "C" int DepOnly();

extern "C" __attribute__((visibility("default"))) int TestAdd(int a, int b) {
    return a + b;
}
extern "C" __attribute__((visibility("default"))) int TestAnswer() {
    return 42 + DepOnly() * 0;
}

VC_EXPORT_ORDINALS({3, "TestAdd"}, {7, "TestAnswer"}, {9, "Missing"});
