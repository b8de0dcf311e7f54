#include "TypInfo.h"

#include <map>
#include <mutex>

#include "ClassesText.h"
#include "SysUtils.h"

namespace {

const TTypeInfo* Static(TTypeInfo t) {
    return new TTypeInfo(std::move(t));
}

std::string TypeName(const TPropInfo* p) {
    if (!p->PropType) return "";
    if (p->PropType->Kind == tkClass) {
        const TClassInfo* c = p->PropType->ClassType();
        return c ? c->Name : "";
    }
    return p->PropType->Name;
}

[[noreturn]] void WrongType(const TPropInfo* p) {
    throw EPropertyError(Format(ClassesText::InvalidPropertyType, {TypeName(p)}));
}
[[noreturn]] void ReadOnly() {
    throw EPropertyError(ClassesText::ReadOnlyProperty);
}

bool IsOrdinal(TTypeKind k) {
    return k == tkInteger || k == tkChar || k == tkEnumeration || k == tkSet || k == tkWChar || k == tkInt64;
}
bool IsString(TTypeKind k) {
    return k == tkString || k == tkLString || k == tkWString;
}
} // namespace

// ---- Types ---------------------------------------------------------------------------------

TTypeInfo MakeIntegerType(std::string Name) {
    TTypeInfo t;
    t.Kind = tkInteger;
    t.Name = std::move(Name);
    return t;
}

TTypeInfo MakeEnumType(std::string Name, std::vector<std::string> Names) {
    TTypeInfo t;
    t.Kind = tkEnumeration;
    t.Name = std::move(Name);
    t.EnumNames = std::move(Names);
    return t;
}

TTypeInfo MakeFloatType(std::string Name, TFloatType FloatType) {
    TTypeInfo t;
    t.Kind = tkFloat;
    t.Name = std::move(Name);
    t.FloatType = FloatType;
    return t;
}

const TTypeInfo* TypeInfoOf(bool*) {
    static const TTypeInfo* t = Static(MakeEnumType("Boolean", {"False", "True"}));
    return t;
}
const TTypeInfo* TypeInfoOf(char*) {
    static const TTypeInfo* t = [] {
        TTypeInfo x;
        x.Kind = tkChar;
        x.Name = "Char";
        return Static(x);
    }();
    return t;
}
const TTypeInfo* TypeInfoOf(int32_t*) {
    static const TTypeInfo* t = Static(MakeIntegerType("Integer"));
    return t;
}
const TTypeInfo* TypeInfoOf(int64_t*) {
    static const TTypeInfo* t = [] {
        TTypeInfo x;
        x.Kind = tkInt64;
        x.Name = "Int64";
        return Static(x);
    }();
    return t;
}
const TTypeInfo* TypeInfoOf(double*) {
    static const TTypeInfo* t = Static(MakeFloatType("Double", ftDouble));
    return t;
}
const TTypeInfo* TypeInfoOf(float*) {
    static const TTypeInfo* t = Static(MakeFloatType("Single", ftSingle));
    return t;
}
const TTypeInfo* TypeInfoOf(std::string*) {
    static const TTypeInfo* t = [] {
        TTypeInfo x;
        x.Kind = tkLString;
        x.Name = "string";
        return Static(x);
    }();
    return t;
}
const TTypeInfo* DateTimeTypeInfo() {
    static const TTypeInfo* t = Static(MakeFloatType("TDateTime", ftDouble));
    return t;
}
const TTypeInfo* CurrencyTypeInfo() {
    static const TTypeInfo* t = Static(MakeFloatType("Currency", ftCurr));
    return t;
}

// ---- Class information -----------------------------------------------------------------------

namespace vc_detail {
void InvalidPropertyValue() {
    throw EPropertyError(ClassesText::InvalidPropertyValue);
}

TClassInfo* NewClassInfo(const char* Name, const TClassInfo* Parent, TObject* (*Create)(TObject*)) {
    auto* info = new TClassInfo; // lives as long as the program, like the class itself
    info->Name = Name;
    info->Parent = Parent;
    info->Create = Create;
    if (Parent) info->Props = Parent->Props;
    return info;
}

TPropInfo& AddProp(TClassInfo& Info, std::unique_ptr<TPropInfo> Prop) {
    TPropInfo& p = *Prop;
    // Republishing a base property (with another default, say) keeps its place in the list.
    bool replaced = false;
    for (size_t i = 0; i < Info.Props.size(); ++i)
        if (SameText(Info.Props[i]->Name, p.Name)) {
            p.NameIndex = static_cast<int32_t>(i);
            Info.Props[i] = &p;
            replaced = true;
            break;
        }
    if (!replaced) {
        p.NameIndex = static_cast<int32_t>(Info.Props.size());
        Info.Props.push_back(&p);
    }
    Info.OwnProps.push_back(std::move(Prop));
    return p;
}
} // namespace vc_detail

const TPropInfo* GetPropInfo(const TClassInfo* Class, std::string_view PropName) {
    if (!Class) return nullptr;
    for (const TPropInfo* p : Class->Props)
        if (SameText(p->Name, PropName)) return p;
    return nullptr;
}

const TPropInfo* GetPropInfo(const TObject* Instance, std::string_view PropName) {
    return Instance ? GetPropInfo(Instance->ClassInfo(), PropName) : nullptr;
}

const std::vector<const TPropInfo*>& GetPropList(const TClassInfo* Class) {
    return Class->Props;
}
const std::vector<const TPropInfo*>& GetPropList(const TObject* Instance) {
    return Instance->ClassInfo()->Props;
}

namespace {
// Steps of a dotted path; an empty step makes the path invalid.
bool WalkPath(TObject* Instance, std::string_view Path, TObject*& Target, const TPropInfo*& Prop,
              std::string* missing) {
    TObject* obj = Instance;
    while (true) {
        size_t dot = Path.find('.');
        std::string_view step = Path.substr(0, dot);
        const TPropInfo* p = GetPropInfo(obj, step);
        if (!p) {
            if (missing) *missing = std::string(step);
            return false;
        }
        if (dot == std::string_view::npos) {
            Target = obj;
            Prop = p;
            return true;
        }
        if (p->Kind() != tkClass || !p->GetObj) return false;
        obj = p->GetObj(obj);
        if (!obj) return false;
        Path.remove_prefix(dot + 1);
    }
}
} // namespace

bool FindPropPath(TObject* Instance, std::string_view Path, TObject*& Target, const TPropInfo*& Prop) {
    if (!Instance) return false;
    return WalkPath(Instance, Path, Target, Prop, nullptr);
}

const TPropInfo* ResolvePropPath(TObject* Instance, std::string_view Path, TObject*& Target) {
    const TPropInfo* prop = nullptr;
    std::string missing;
    if (Instance && WalkPath(Instance, Path, Target, prop, &missing)) return prop;
    if (!missing.empty()) throw EPropertyError(Format(ClassesText::PropertyNotFound, {missing}));
    throw EPropertyError(ClassesText::InvalidPropertyPath);
}

// ---- Typed access -----------------------------------------------------------------------------

int64_t GetOrdProp(const TObject* Instance, const TPropInfo* Prop) {
    if (!IsOrdinal(Prop->Kind()) || !Prop->GetOrd) WrongType(Prop);
    return Prop->GetOrd(Instance);
}
void SetOrdProp(TObject* Instance, const TPropInfo* Prop, int64_t Value) {
    if (!IsOrdinal(Prop->Kind())) WrongType(Prop);
    if (!Prop->SetOrd) ReadOnly();
    Prop->SetOrd(Instance, Value);
}
std::string GetStrProp(const TObject* Instance, const TPropInfo* Prop) {
    if (!IsString(Prop->Kind()) || !Prop->GetStr) WrongType(Prop);
    return Prop->GetStr(Instance);
}
void SetStrProp(TObject* Instance, const TPropInfo* Prop, const std::string& Value) {
    if (!IsString(Prop->Kind())) WrongType(Prop);
    if (!Prop->SetStr) ReadOnly();
    Prop->SetStr(Instance, Value);
}
double GetFloatProp(const TObject* Instance, const TPropInfo* Prop) {
    if (Prop->Kind() != tkFloat || !Prop->GetFloat) WrongType(Prop);
    return Prop->GetFloat(Instance);
}
void SetFloatProp(TObject* Instance, const TPropInfo* Prop, double Value) {
    if (Prop->Kind() != tkFloat) WrongType(Prop);
    if (!Prop->SetFloat) ReadOnly();
    Prop->SetFloat(Instance, Value);
}
int64_t GetInt64Prop(const TObject* Instance, const TPropInfo* Prop) {
    return GetOrdProp(Instance, Prop);
}
void SetInt64Prop(TObject* Instance, const TPropInfo* Prop, int64_t Value) {
    SetOrdProp(Instance, Prop, Value);
}
TObject* GetObjectProp(const TObject* Instance, const TPropInfo* Prop) {
    if (Prop->Kind() != tkClass || !Prop->GetObj) WrongType(Prop);
    return Prop->GetObj(Instance);
}
void SetObjectProp(TObject* Instance, const TPropInfo* Prop, TObject* Value) {
    if (Prop->Kind() != tkClass) WrongType(Prop);
    if (!Prop->SetObj) ReadOnly();
    Prop->SetObj(Instance, Value);
}
TMethod GetMethodProp(const TObject* Instance, const TPropInfo* Prop) {
    if (Prop->Kind() != tkMethod || !Prop->GetMethod) WrongType(Prop);
    return Prop->GetMethod(Instance);
}
void SetMethodProp(TObject* Instance, const TPropInfo* Prop, const TMethod& Value) {
    if (Prop->Kind() != tkMethod) WrongType(Prop);
    if (!Prop->SetMethod) ReadOnly();
    Prop->SetMethod(Instance, Value);
}

#define VC_BY_PATH_GET(Ret, Fn)                                                                              \
    Ret Fn(TObject* Instance, std::string_view Path) {                                                       \
        TObject* target = nullptr;                                                                           \
        const TPropInfo* p = ResolvePropPath(Instance, Path, target);                                        \
        return Fn(static_cast<const TObject*>(target), p);                                                   \
    }
#define VC_BY_PATH_SET(Arg, Fn)                                                                              \
    void Fn(TObject* Instance, std::string_view Path, Arg Value) {                                           \
        TObject* target = nullptr;                                                                           \
        const TPropInfo* p = ResolvePropPath(Instance, Path, target);                                        \
        Fn(target, p, Value);                                                                                \
    }
VC_BY_PATH_GET(int64_t, GetOrdProp)
VC_BY_PATH_SET(int64_t, SetOrdProp)
VC_BY_PATH_GET(std::string, GetStrProp)
VC_BY_PATH_SET(const std::string&, SetStrProp)
VC_BY_PATH_GET(double, GetFloatProp)
VC_BY_PATH_SET(double, SetFloatProp)
VC_BY_PATH_GET(int64_t, GetInt64Prop)
VC_BY_PATH_SET(int64_t, SetInt64Prop)
VC_BY_PATH_GET(TObject*, GetObjectProp)
VC_BY_PATH_SET(TObject*, SetObjectProp)
VC_BY_PATH_GET(TMethod, GetMethodProp)
VC_BY_PATH_SET(const TMethod&, SetMethodProp)
#undef VC_BY_PATH_GET
#undef VC_BY_PATH_SET

std::string GetEnumProp(TObject* Instance, std::string_view Path) {
    TObject* target = nullptr;
    const TPropInfo* p = ResolvePropPath(Instance, Path, target);
    if (p->Kind() != tkEnumeration) WrongType(p);
    return GetEnumName(p->PropType, GetOrdProp(target, p));
}

void SetEnumProp(TObject* Instance, std::string_view Path, std::string_view Value) {
    TObject* target = nullptr;
    const TPropInfo* p = ResolvePropPath(Instance, Path, target);
    if (p->Kind() != tkEnumeration) WrongType(p);
    int32_t v = GetEnumValue(p->PropType, Trim(Value));
    if (v < 0) vc_detail::InvalidPropertyValue();
    SetOrdProp(target, p, v);
}

std::string GetSetProp(TObject* Instance, std::string_view Path, bool Brackets) {
    TObject* target = nullptr;
    const TPropInfo* p = ResolvePropPath(Instance, Path, target);
    if (p->Kind() != tkSet) WrongType(p);
    return SetToString(p->PropType, static_cast<uint32_t>(GetOrdProp(target, p)), Brackets);
}

void SetSetProp(TObject* Instance, std::string_view Path, std::string_view Value) {
    TObject* target = nullptr;
    const TPropInfo* p = ResolvePropPath(Instance, Path, target);
    if (p->Kind() != tkSet) WrongType(p);
    SetOrdProp(target, p, StringToSet(p->PropType, Value));
}

bool IsStoredProp(const TObject* Instance, const TPropInfo* Prop) {
    if (Prop->StoredFn) return Prop->StoredFn(Instance);
    return Prop->StoredConst;
}

std::string GetEnumName(const TTypeInfo* Type, int64_t Value) {
    if (!Type) return {};
    if (Type->Kind == tkEnumeration && Value >= 0 && Value < static_cast<int64_t>(Type->EnumNames.size()))
        return Type->EnumNames[static_cast<size_t>(Value)];
    return IntToStr(Value);
}

int32_t GetEnumValue(const TTypeInfo* Type, std::string_view Name) {
    if (!Type) return -1;
    for (size_t i = 0; i < Type->EnumNames.size(); ++i)
        if (SameText(Type->EnumNames[i], Name)) return static_cast<int32_t>(i);
    return -1;
}

std::string SetToString(const TTypeInfo* SetType, uint32_t Value, bool Brackets) {
    std::string result;
    const TTypeInfo* comp = SetType ? SetType->CompType : nullptr;
    for (int i = 0; i < 32; ++i)
        if (Value & (1u << i)) {
            if (!result.empty()) result += ',';
            result += GetEnumName(comp, i);
        }
    return Brackets ? "[" + result + "]" : result;
}

uint32_t StringToSet(const TTypeInfo* SetType, std::string_view Value) {
    std::string text = Trim(Value);
    std::string_view v = text;
    if (!v.empty() && v.front() == '[') v.remove_prefix(1);
    if (!v.empty() && v.back() == ']') v.remove_suffix(1);
    const TTypeInfo* comp = SetType ? SetType->CompType : nullptr;
    uint32_t result = 0;
    while (!v.empty()) {
        size_t comma = v.find(',');
        std::string name = Trim(v.substr(0, comma));
        if (!name.empty()) {
            int32_t e = GetEnumValue(comp, name);
            if (e < 0 || e > 31) vc_detail::InvalidPropertyValue();
            result |= 1u << e;
        }
        if (comma == std::string_view::npos) break;
        v.remove_prefix(comma + 1);
    }
    return result;
}

// ---- Published methods ------------------------------------------------------------------------

const TMethodEntry* FindMethodEntry(const TClassInfo* Class, std::string_view Name) {
    for (const TClassInfo* c = Class; c; c = c->Parent)
        for (const TMethodEntry& e : c->Methods)
            if (SameText(e.Name, Name)) return &e;
    return nullptr;
}

const TFieldEntry* FindFieldEntry(const TClassInfo* Class, std::string_view Name) {
    for (const TClassInfo* c = Class; c; c = c->Parent)
        for (const TFieldEntry& e : c->Fields)
            if (SameText(e.Name, Name)) return &e;
    return nullptr;
}

const TClassInfo* FindFieldClass(const TClassInfo* Class, std::string_view ClassName) {
    for (const TClassInfo* c = Class; c; c = c->Parent)
        for (const TFieldEntry& e : c->Fields) {
            const TClassInfo* fc = e.ClassTypeFn ? e.ClassTypeFn() : nullptr;
            if (fc && SameText(fc->Name, ClassName)) return fc;
        }
    return nullptr;
}

TMethod MethodByName(TObject* Instance, std::string_view Name) {
    TMethod m;
    if (!Instance) return m;
    if (const TMethodEntry* e = FindMethodEntry(Instance->ClassInfo(), Name)) {
        m.Code = e->Code;
        m.Data = e->DataOf(Instance);
    }
    return m;
}

// ---- Identifier maps --------------------------------------------------------------------------

namespace {
struct TIntConstEntry {
    const TTypeInfo* Type;
    TIdentToInt ToInt;
    TIntToIdent ToIdent;
    const TIdentMapEntry* Map;
    size_t Count;
};
std::mutex& IntConstLock() {
    static std::mutex m;
    return m;
}
std::vector<TIntConstEntry>& IntConsts() {
    static std::vector<TIntConstEntry> v;
    return v;
}
} // namespace

bool IdentToInt(std::string_view Ident, int32_t& Int, const TIdentMapEntry* Map, size_t Count) {
    for (size_t i = 0; i < Count; ++i)
        if (SameText(Map[i].Name, Ident)) {
            Int = Map[i].Value;
            return true;
        }
    return false;
}

bool IntToIdent(int32_t Int, std::string& Ident, const TIdentMapEntry* Map, size_t Count) {
    for (size_t i = 0; i < Count; ++i)
        if (Map[i].Value == Int) {
            Ident = Map[i].Name;
            return true;
        }
    return false;
}

void RegisterIntegerConsts(const TTypeInfo* IntegerType, TIdentToInt IdentToIntFn, TIntToIdent IntToIdentFn) {
    std::lock_guard lock(IntConstLock());
    IntConsts().push_back({IntegerType, IdentToIntFn, IntToIdentFn, nullptr, 0});
}

void RegisterIntegerConsts(const TTypeInfo* IntegerType, const TIdentMapEntry* Map, size_t Count) {
    std::lock_guard lock(IntConstLock());
    IntConsts().push_back({IntegerType, nullptr, nullptr, Map, Count});
}

void UnregisterIntegerConsts(const TTypeInfo* IntegerType) {
    std::lock_guard lock(IntConstLock());
    std::erase_if(IntConsts(), [&](const TIntConstEntry& e) { return e.Type == IntegerType; });
}

bool TypeIdentToInt(const TTypeInfo* IntegerType, std::string_view Ident, int32_t& Int) {
    std::lock_guard lock(IntConstLock());
    for (const TIntConstEntry& e : IntConsts()) {
        if (e.Type != IntegerType) continue;
        if (e.ToInt ? e.ToInt(Ident, Int) : IdentToInt(Ident, Int, e.Map, e.Count)) return true;
    }
    return false;
}

bool TypeIntToIdent(const TTypeInfo* IntegerType, int32_t Int, std::string& Ident) {
    std::lock_guard lock(IntConstLock());
    for (const TIntConstEntry& e : IntConsts()) {
        if (e.Type != IntegerType) continue;
        if (e.ToIdent ? e.ToIdent(Int, Ident) : IntToIdent(Int, Ident, e.Map, e.Count)) return true;
    }
    return false;
}

// ---- Class registry ---------------------------------------------------------------------------

namespace {
std::mutex& ClassLock() {
    static std::mutex m;
    return m;
}
std::map<std::string, const TClassInfo*>& Classes() {
    static std::map<std::string, const TClassInfo*> m; // key: upper-case name
    return m;
}
} // namespace

void RegisterClass(const TClassInfo* Class) {
    if (!Class) return;
    std::lock_guard lock(ClassLock());
    auto [it, added] = Classes().emplace(UpperCase(Class->Name), Class);
    if (!added && it->second != Class) throw EFilerError(Format(ClassesText::DuplicateClass, {Class->Name}));
}

void RegisterClasses(std::initializer_list<const TClassInfo*> List) {
    for (const TClassInfo* c : List)
        RegisterClass(c);
}

void UnRegisterClass(const TClassInfo* Class) {
    if (!Class) return;
    std::lock_guard lock(ClassLock());
    auto it = Classes().find(UpperCase(Class->Name));
    if (it != Classes().end() && it->second == Class) Classes().erase(it);
}

const TClassInfo* GetClass(std::string_view ClassName) {
    std::lock_guard lock(ClassLock());
    auto it = Classes().find(UpperCase(ClassName));
    return it == Classes().end() ? nullptr : it->second;
}

const TClassInfo* FindClass(std::string_view ClassName) {
    const TClassInfo* c = GetClass(ClassName);
    if (!c) throw EClassNotFound(Format(ClassesText::ClassNotFound, {std::string(ClassName)}));
    return c;
}
