#pragma once
// The root of the object model. Class information (name, parent, factory, published
// properties and methods) hangs off TClassInfo; see TypInfo.h for the published tables and
// the VC_CLASS / VC_PUBLISH macros that declare them.
#include <new>
#include <string>
#include <string_view>

struct TClassInfo;
struct TMethodCode;
template <class C> class TPublisher;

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
    template <class T> bool InheritsFrom() const { return InheritsFrom(T::StaticClassInfo()); }
    // Published methods of this object's class chain: the code descriptor of a method by
    // name (without regard to case), nullptr when none; and the name of a descriptor, ""
    // when it is no published method.
    const TMethodCode* MethodAddress(std::string_view Name) const;
    std::string MethodName(const TMethodCode* Code) const;
    // Runs on the whole object before any destructor does (OnDestroy and the like), as
    // AfterConstruction runs after every constructor. Every delete of an object goes through it.
    virtual void BeforeDestruction() {}
    // Called by owners and lists instead of delete, so that the framework's Free can be
    // overridden in one place.
    void Free() { delete this; }
    // Every delete expression on an object, whatever the static type (owners, Free, smart
    // pointers' deleters), calls BeforeDestruction on the whole object, then destroys it.
    void operator delete(TObject* Obj, std::destroying_delete_t);
    // Frees the memory when a constructor throws (the object never was whole); paired with its
    // own allocation, which is the global one.
    static void* operator new(std::size_t Size) { return ::operator new(Size); }
    void operator delete(void* Block) { ::operator delete(Block); }
};

// Frees an object pointer and clears it.
template <typename T> void FreeAndNil(T*& p) {
    T* q = p;
    p = nullptr;
    delete q;
}
