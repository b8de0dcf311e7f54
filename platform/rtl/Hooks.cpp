#include "Hooks.h"

TRtlHooks& RtlHooks() {
    static TRtlHooks hooks;
    return hooks;
}
