#include "Persistent.h"

#include "ClassesText.h"
#include "SysUtils.h"

VC_PUBLISH(TPersistent) {}

void TPersistent::Assign(TPersistent* Source) {
    if (Source)
        Source->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) {
    Dest->AssignError(this);
}

void TPersistent::AssignError(TPersistent* Source) {
    std::string from = Source ? Source->ClassName() : "nil";
    throw EConvertError(Format(ClassesText::AssignError, {from, ClassName()}));
}

std::string TPersistent::GetNamePath() {
    std::string result = ClassName();
    if (TPersistent* owner = GetOwner()) {
        std::string s = owner->GetNamePath();
        if (!s.empty()) result = s + "." + result;
    }
    return result;
}

void TPersistent::DefineProperties(TFiler*) {}
