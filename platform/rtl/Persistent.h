#pragma once
// Objects that can be assigned to each other and stream their published properties.
#include <string>

#include "TypInfo.h"
#include "ScopeGuard.h"

class TFiler;

class TPersistent : public TObject {
    VC_CLASS(TPersistent, TObject)
public:
    TPersistent() = default;
    // Copies Source into this object through Source's AssignTo; raises EConvertError
    // "Cannot assign a %s to a %s" when neither side knows the other.
    virtual void Assign(TPersistent* Source);
    // The name the designer and error messages use: "Owner.Property" style.
    virtual std::string GetNamePath();
    // Names the object's own stored data ("Strings" of a string list) to a filer.
    // Public here so that every filer (binary, XML) can ask for it.
    virtual void DefineProperties(TFiler* Filer);
    virtual TPersistent* GetOwner() { return nullptr; }

protected:
    virtual void AssignTo(TPersistent* Dest);
    [[noreturn]] void AssignError(TPersistent* Source);
};

// Runs Work between Obj.BeginUpdate() and Obj.EndUpdate(), ending the update also when Work
// raises (the framework's try/finally around an update).
template <class T, class F> void WithUpdate(T& Obj, F&& Work) {
    Obj.BeginUpdate();
    ScopeGuard endUpdate([&] { Obj.EndUpdate(); });
    Work();
}
