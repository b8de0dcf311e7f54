#include "Object.h"

#include "TypInfo.h"

const TClassInfo* TObject::StaticClassInfo() {
    static const TClassInfo* info = vc_detail::NewClassInfo("TObject", nullptr, nullptr);
    return info;
}

void TObject::operator delete(TObject* Obj, std::destroying_delete_t) {
    // The allocation starts at the most derived object, which need not be where TObject sits.
    void* block = dynamic_cast<void*>(Obj);
    Obj->BeforeDestruction();
    Obj->~TObject();
    ::operator delete(block);
}

std::string TObject::ClassName() const { return ClassInfo()->Name; }

bool TObject::InheritsFrom(const TClassInfo* cls) const { return ClassInfo()->InheritsFrom(cls); }

const TMethodCode* TObject::MethodAddress(std::string_view Name) const {
    const TMethodEntry* e = FindMethodEntry(ClassInfo(), Name);
    return e ? e->Code : nullptr;
}

std::string TObject::MethodName(const TMethodCode* Code) const {
    if (!Code) return {};
    for (const TClassInfo* c = ClassInfo(); c; c = c->Parent)
        for (const TMethodEntry& e : c->Methods)
            if (e.Code == Code) return e.Name;
    return {};
}
