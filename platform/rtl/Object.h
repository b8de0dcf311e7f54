#pragma once
// The root of the object model. Class information (name, parent, factory, published
// properties and methods) hangs off TClassInfo; see TypInfo.h for the published tables.
#include <string>

struct TClassInfo;

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    static const TClassInfo* StaticClassInfo();
    virtual const TClassInfo* ClassInfo() const { return StaticClassInfo(); }
    std::string ClassName() const;
    bool InheritsFrom(const TClassInfo* cls) const;
    // Called by owners and lists instead of delete, so that the framework's Free can be
    // overridden in one place.
    void Free() { delete this; }
};

// Frees an object pointer and clears it.
template <typename T> void FreeAndNil(T*& p) {
    T* q = p;
    p = nullptr;
    delete q;
}
