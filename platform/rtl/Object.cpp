#include "Object.h"

#include "TypInfo.h"

const TClassInfo* TObject::StaticClassInfo() {
    static const TClassInfo info{"TObject", nullptr};
    return &info;
}

std::string TObject::ClassName() const { return ClassInfo()->Name; }

bool TObject::InheritsFrom(const TClassInfo* cls) const { return ClassInfo()->InheritsFrom(cls); }
