#pragma once
// Run-time class information. The object model extends this with the published tables.
#include "Object.h"

struct TClassInfo {
    const char* Name = "";
    const TClassInfo* Parent = nullptr;

    bool InheritsFrom(const TClassInfo* cls) const {
        for (const TClassInfo* c = this; c; c = c->Parent)
            if (c == cls) return true;
        return false;
    }
};
