#pragma once
// Run-time type information: class information with its published properties and methods,
// property types (enumerations with their names, sets of elements 0..31, floats, classes,
// methods), and access to published properties by name.
//
// Declaring a class:
//
//   class TMyButton : public TComponent {
//       VC_CLASS(TMyButton, TComponent)     // leaves the access public
//   public:
//       explicit TMyButton(TComponent* AOwner);
//       ...
//   };
//
//   VC_PUBLISH(TMyButton) {                 // in the .cpp
//       P.Prop("Left", &TMyButton::GetLeft, &TMyButton::SetLeft).Default(0);
//       P.Prop("Color", &TMyButton::FColor, &TMyButton::SetColor).Type(ColorType());
//       P.Prop("OnClick", &TMyButton::FOnClick, &TMyButton::FOnClick);
//       P.Method<&TMyButton::ButtonClick>("ButtonClick");
//   }
//
// A getter is a const member function or a field; a setter a member function, a field, or
// absent (read-only). The kind comes from the value type: bool is the Boolean enumeration,
// an enum declared with VC_DECLARE_ENUM is an enumeration, TSet<E> a set, char a character,
// 64-bit integers Int64, other integers Integer, float and double floats, std::string a
// string, T* (T an object class) a class, TEvent<Sig> a method.
//
// A class without VC_CLASS shares its base's information (name, factory, tables), so every
// class that is streamed, registered or named in messages declares its own.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Events.h"
#include "Object.h"

class TComponent;
class TCollection;

enum TTypeKind {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod,
    tkWChar,
    tkLString,
    tkWString,
    tkVariant,
    tkArray,
    tkRecord,
    tkInterface,
    tkInt64,
    tkDynArray
};
enum TFloatType { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

struct TTypeInfo {
    TTypeKind Kind = tkUnknown;
    std::string Name;
    std::vector<std::string> EnumNames;  // tkEnumeration: names of 0, 1, ...
    const TTypeInfo* CompType = nullptr; // tkSet: the element enumeration
    TFloatType FloatType = ftDouble;     // tkFloat
    const TClassInfo* (*ClassTypeFn)() =
        nullptr;                               // tkClass (resolved lazily: classes may refer to each other)
    const std::type_info* Signature = nullptr; // tkMethod

    const TClassInfo* ClassType() const { return ClassTypeFn ? ClassTypeFn() : nullptr; }
    int32_t MinValue() const { return 0; }
    int32_t MaxValue() const { return static_cast<int32_t>(EnumNames.size()) - 1; }
};

// Makers of named types (keep the result in a static).
TTypeInfo MakeIntegerType(std::string Name);
TTypeInfo MakeEnumType(std::string Name, std::vector<std::string> Names);
TTypeInfo MakeFloatType(std::string Name, TFloatType FloatType);

// Built-in types.
const TTypeInfo* TypeInfoOf(bool*);
const TTypeInfo* TypeInfoOf(char*);
const TTypeInfo* TypeInfoOf(int32_t*);
const TTypeInfo* TypeInfoOf(int64_t*);
const TTypeInfo* TypeInfoOf(double*);
const TTypeInfo* TypeInfoOf(float*);
const TTypeInfo* TypeInfoOf(std::string*);
const TTypeInfo* DateTimeTypeInfo(); // a double written as a date value
const TTypeInfo* CurrencyTypeInfo(); // a double written as a currency value

// Enumerations: VC_DECLARE_ENUM(TAlign) beside the enum, VC_DEFINE_ENUM(TAlign, "alNone", ...)
// in one .cpp. The names are those of the values 0, 1, ... in order.
#define VC_DECLARE_ENUM(Enum) const TTypeInfo* TypeInfoOf(Enum*);
#define VC_DEFINE_ENUM(Enum, ...)                                                                            \
    const TTypeInfo* TypeInfoOf(Enum*) {                                                                     \
        static const TTypeInfo info = MakeEnumType(#Enum, {__VA_ARGS__});                                    \
        return &info;                                                                                        \
    }

// A set of the elements 0..31 of an enumeration E.
template <class E> class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> items) {
        for (E e : items)
            Include(e);
    }
    static constexpr TSet FromBits(uint32_t bits) {
        TSet s;
        s.FBits = bits;
        return s;
    }
    constexpr uint32_t Bits() const { return FBits; }
    constexpr bool Contains(E e) const { return (FBits >> Bit(e)) & 1u; }
    constexpr void Include(E e) { FBits |= 1u << Bit(e); }
    constexpr void Exclude(E e) { FBits &= ~(1u << Bit(e)); }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr TSet operator+(TSet o) const { return FromBits(FBits | o.FBits); }
    constexpr TSet operator-(TSet o) const { return FromBits(FBits & ~o.FBits); }
    constexpr TSet operator*(TSet o) const { return FromBits(FBits & o.FBits); }
    constexpr bool operator==(const TSet&) const = default;

private:
    static constexpr unsigned Bit(E e) { return static_cast<unsigned>(e) & 31u; }
    uint32_t FBits = 0;
};

template <class E> const TTypeInfo* TypeInfoOf(TSet<E>*) {
    static const TTypeInfo info = [] {
        TTypeInfo t;
        t.Kind = tkSet;
        t.CompType = TypeInfoOf(static_cast<E*>(nullptr));
        t.Name = "set of " + t.CompType->Name;
        return t;
    }();
    return &info;
}

template <class T> const TTypeInfo* ClassTypeInfo() {
    static const TTypeInfo info = [] {
        TTypeInfo t;
        t.Kind = tkClass;
        t.ClassTypeFn = &T::StaticClassInfo;
        return t;
    }();
    return &info;
}

template <class Sig> const TTypeInfo* MethodTypeInfo() {
    static const TTypeInfo info = [] {
        TTypeInfo t;
        t.Kind = tkMethod;
        t.Name = "TMethod";
        t.Signature = &typeid(Sig);
        return t;
    }();
    return &info;
}

// ---- Published properties -------------------------------------------------------------------

inline constexpr int64_t NoDefault = INT32_MIN; // ordinal property without a default: always stored

struct TPropInfo {
    std::string Name;
    const TTypeInfo* PropType = nullptr;
    int32_t NameIndex = 0; // position in the class's full list
    int64_t Default = NoDefault;
    bool StoredConst = true;
    std::function<bool(const TObject*)> StoredFn;
    // The accessor pair of the property's kind; a missing setter makes the property read-only.
    std::function<int64_t(const TObject*)> GetOrd; // integer, char, enumeration, set, Int64
    std::function<void(TObject*, int64_t)> SetOrd;
    std::function<double(const TObject*)> GetFloat;
    std::function<void(TObject*, double)> SetFloat;
    std::function<std::string(const TObject*)> GetStr;
    std::function<void(TObject*, const std::string&)> SetStr;
    std::function<TObject*(const TObject*)> GetObj;
    std::function<void(TObject*, TObject*)> SetObj;
    std::function<TMethod(const TObject*)> GetMethod;
    std::function<void(TObject*, const TMethod&)> SetMethod;

    TTypeKind Kind() const { return PropType ? PropType->Kind : tkUnknown; }
    bool IsWritable() const { return SetOrd || SetFloat || SetStr || SetObj || SetMethod; }
};

struct TMethodEntry {
    std::string Name;
    const TMethodCode* Code = nullptr;
    // The object pointer a method pointer must carry for this method of the instance.
    void* (*DataOf)(TObject* Instance) = nullptr;
};

// A published field holding a component: the reader stores components it creates under the
// field of the same name in their owner, and looks up classes among the fields' types.
struct TFieldEntry {
    std::string Name;
    const TClassInfo* (*ClassTypeFn)() = nullptr;
    // Stores Value (or nullptr) into the field of Instance; false when Value is of another class.
    std::function<bool(TObject* Instance, TObject* Value)> Set;
};

struct TClassInfo {
    const char* Name = "";
    const TClassInfo* Parent = nullptr;
    // Creates an instance: components with their owner, collection items with their
    // collection, other classes with no argument; nullptr for abstract classes.
    TObject* (*Create)(TObject* Owner) = nullptr;
    std::vector<std::unique_ptr<TPropInfo>> OwnProps;
    std::vector<const TPropInfo*> Props; // the whole chain: base first, in declaration order
    std::vector<TMethodEntry> Methods;   // this class's own
    std::vector<TFieldEntry> Fields;     // this class's own

    bool InheritsFrom(const TClassInfo* cls) const {
        for (const TClassInfo* c = this; c; c = c->Parent)
            if (c == cls) return true;
        return false;
    }
};

// Used by the factories; defined with the component classes.
TComponent* AsComponent(TObject* Obj);
TCollection* AsCollection(TObject* Obj);

namespace vc_detail {
template <class T> struct IsEvent : std::false_type {};
template <class S> struct IsEvent<TEvent<S>> : std::true_type { using Sig = S; };
template <class T> struct IsSet : std::false_type {};
template <class E> struct IsSet<TSet<E>> : std::true_type {};

template <class C, class G> decltype(auto) CallGet(const C* o, G g) {
    if constexpr (std::is_member_function_pointer_v<G>)
        return (o->*g)();
    else
        return (o->*g);
}
template <class C, class S, class V> void CallSet(C* o, S s, V&& v) {
    if constexpr (std::is_member_function_pointer_v<S>)
        (o->*s)(std::forward<V>(v));
    else
        o->*s = std::forward<V>(v);
}

[[noreturn]] void InvalidPropertyValue();

template <class C, class V, class G, class S> void Bind(TPropInfo& p, G g, S s) {
    constexpr bool HasSet = !std::is_same_v<S, std::nullptr_t>;
    auto self = [](const TObject* o) { return static_cast<const C*>(o); };
    auto selfW = [](TObject* o) { return static_cast<C*>(o); };
    if constexpr (std::is_same_v<V, bool> || std::is_enum_v<V> || IsSet<V>::value || std::is_integral_v<V>) {
        if constexpr (std::is_same_v<V, bool>)
            p.PropType = TypeInfoOf(static_cast<bool*>(nullptr));
        else if constexpr (std::is_enum_v<V> || IsSet<V>::value)
            p.PropType = TypeInfoOf(static_cast<V*>(nullptr));
        else if constexpr (std::is_same_v<V, char>)
            p.PropType = TypeInfoOf(static_cast<char*>(nullptr));
        else if constexpr (sizeof(V) == 8)
            p.PropType = TypeInfoOf(static_cast<int64_t*>(nullptr));
        else
            p.PropType = TypeInfoOf(static_cast<int32_t*>(nullptr));
        p.GetOrd = [=](const TObject* o) -> int64_t {
            const V& v = CallGet(self(o), g);
            if constexpr (IsSet<V>::value)
                return static_cast<int64_t>(v.Bits());
            else
                return static_cast<int64_t>(v);
        };
        if constexpr (HasSet)
            p.SetOrd = [=](TObject* o, int64_t v) {
                if constexpr (IsSet<V>::value)
                    CallSet(selfW(o), s, V::FromBits(static_cast<uint32_t>(v)));
                else if constexpr (std::is_same_v<V, bool>)
                    CallSet(selfW(o), s, v != 0);
                else
                    CallSet(selfW(o), s, static_cast<V>(v));
            };
    } else if constexpr (std::is_floating_point_v<V>) {
        p.PropType = std::is_same_v<V, float> ? TypeInfoOf(static_cast<float*>(nullptr))
                                              : TypeInfoOf(static_cast<double*>(nullptr));
        p.GetFloat = [=](const TObject* o) { return static_cast<double>(CallGet(self(o), g)); };
        if constexpr (HasSet)
            p.SetFloat = [=](TObject* o, double v) { CallSet(selfW(o), s, static_cast<V>(v)); };
    } else if constexpr (std::is_same_v<V, std::string>) {
        p.PropType = TypeInfoOf(static_cast<std::string*>(nullptr));
        p.GetStr = [=](const TObject* o) { return std::string(CallGet(self(o), g)); };
        if constexpr (HasSet) p.SetStr = [=](TObject* o, const std::string& v) { CallSet(selfW(o), s, v); };
    } else if constexpr (std::is_pointer_v<V>) {
        using T = std::remove_cv_t<std::remove_pointer_t<V>>;
        static_assert(std::is_base_of_v<TObject, T>, "a class property holds an object");
        p.PropType = ClassTypeInfo<T>();
        p.GetObj = [=](const TObject* o) -> TObject* { return const_cast<T*>(CallGet(self(o), g)); };
        if constexpr (HasSet)
            p.SetObj = [=](TObject* o, TObject* v) {
                T* t = dynamic_cast<T*>(v);
                if (v && !t) InvalidPropertyValue();
                CallSet(selfW(o), s, t);
            };
    } else if constexpr (IsEvent<V>::value) {
        using Sig = typename IsEvent<V>::Sig;
        p.PropType = MethodTypeInfo<Sig>();
        p.GetMethod = [=](const TObject* o) { return CallGet(self(o), g).Method(); };
        if constexpr (HasSet)
            p.SetMethod = [=](TObject* o, const TMethod& m) {
                if (m.Code && *m.Code->Signature != typeid(Sig)) InvalidPropertyValue();
                CallSet(selfW(o), s, V(m));
            };
    } else {
        static_assert(sizeof(V) == 0, "unsupported published property type");
    }
}

template <class C> TObject* Factory(TObject* Owner) {
    if constexpr (std::is_abstract_v<C>)
        return nullptr;
    else if constexpr (std::is_constructible_v<C, TComponent*>)
        return new C(AsComponent(Owner));
    else if constexpr (std::is_constructible_v<C, TCollection*>)
        return new C(AsCollection(Owner));
    else if constexpr (std::is_default_constructible_v<C>)
        return new C();
    else
        return nullptr;
}

TClassInfo* NewClassInfo(const char* Name, const TClassInfo* Parent, TObject* (*Create)(TObject*));
TPropInfo& AddProp(TClassInfo& Info, std::unique_ptr<TPropInfo> Prop);
} // namespace vc_detail

// Fine-tunes a property just published.
class TPropBuilder {
public:
    explicit TPropBuilder(TPropInfo& p) : FProp(p) {}
    TPropBuilder& Default(int64_t v) {
        FProp.Default = v;
        return *this;
    }
    TPropBuilder& NoDefault() { return Default(::NoDefault); }
    TPropBuilder& Stored(bool v) {
        FProp.StoredConst = v;
        FProp.StoredFn = nullptr;
        return *this;
    }
    template <class C> TPropBuilder& Stored(bool (C::*fn)() const) {
        FProp.StoredFn = [fn](const TObject* o) { return (static_cast<const C*>(o)->*fn)(); };
        return *this;
    }
    // A named type of the same kind (TColor for an integer, TDateTime for a double).
    TPropBuilder& Type(const TTypeInfo* t) {
        if (t && t->Kind == FProp.Kind()) FProp.PropType = t;
        return *this;
    }

private:
    TPropInfo& FProp;
};

template <class C> class TPublisher {
public:
    explicit TPublisher(TClassInfo& info) : FInfo(info) {}

    template <class G, class S = std::nullptr_t>
    TPropBuilder Prop(const char* Name, G Getter, S Setter = nullptr) {
        using V = std::remove_cvref_t<decltype(vc_detail::CallGet(static_cast<const C*>(nullptr), Getter))>;
        auto p = std::make_unique<TPropInfo>();
        p->Name = Name;
        vc_detail::Bind<C, V>(*p, Getter, Setter);
        return TPropBuilder(vc_detail::AddProp(FInfo, std::move(p)));
    }

    template <auto Fn> void Method(const char* Name) {
        using Owner = typename detail::MemberTraits<decltype(Fn)>::Class;
        static_assert(std::is_base_of_v<Owner, C> || std::is_same_v<Owner, C>);
        FInfo.Methods.push_back({Name, MethodCode<Fn>(), [](TObject* o) -> void* {
                                     return static_cast<void*>(static_cast<Owner*>(static_cast<C*>(o)));
                                 }});
    }

    // A field of a class type: P.Field("btnOK", &TMyForm::btnOK).
    template <class T> void Field(const char* Name, T* C::*Member) {
        static_assert(std::is_base_of_v<TObject, T>);
        TFieldEntry e;
        e.Name = Name;
        e.ClassTypeFn = &T::StaticClassInfo;
        e.Set = [Member](TObject* o, TObject* v) {
            T* t = dynamic_cast<T*>(v);
            if (v && !t) return false;
            static_cast<C*>(o)->*Member = t;
            return true;
        };
        FInfo.Fields.push_back(std::move(e));
    }

    static const TClassInfo* Build(const char* Name, const TClassInfo* Parent, void (*Publish)(TPublisher&)) {
        TClassInfo* info = vc_detail::NewClassInfo(Name, Parent, &vc_detail::Factory<C>);
        TPublisher p(*info);
        Publish(p);
        return info;
    }

private:
    TClassInfo& FInfo;
};

#define VC_CLASS(Class, Base)                                                                                \
public:                                                                                                      \
    using inherited = Base;                                                                                  \
    static const TClassInfo* StaticClassInfo();                                                              \
    const TClassInfo* ClassInfo() const override {                                                           \
        return StaticClassInfo();                                                                            \
    }                                                                                                        \
    static void VcPublish(TPublisher<Class>& P);

#define VC_PUBLISH(Class)                                                                                    \
    const TClassInfo* Class::StaticClassInfo() {                                                             \
        static const TClassInfo* info =                                                                      \
            TPublisher<Class>::Build(#Class, Class::inherited::StaticClassInfo(), &Class::VcPublish);        \
        return info;                                                                                         \
    }                                                                                                        \
    void Class::VcPublish([[maybe_unused]] TPublisher<Class>& P)

// ---- Access by name -------------------------------------------------------------------------

// One property of a class or instance by its name (not a path), without regard to case;
// nullptr when absent.
const TPropInfo* GetPropInfo(const TClassInfo* Class, std::string_view PropName);
const TPropInfo* GetPropInfo(const TObject* Instance, std::string_view PropName);
// All published properties, base class first, in declaration order.
const std::vector<const TPropInfo*>& GetPropList(const TClassInfo* Class);
const std::vector<const TPropInfo*>& GetPropList(const TObject* Instance);

// Walks a dotted path ("Font.Style"): every step but the last must be a published property
// holding an object. Returns false when a step is missing or holds no object (nil included).
bool FindPropPath(TObject* Instance, std::string_view Path, TObject*& Target, const TPropInfo*& Prop);
// As FindPropPath, raising EPropertyError "Property %s does not exist" or "Invalid property path".
const TPropInfo* ResolvePropPath(TObject* Instance, std::string_view Path, TObject*& Target);

// Typed access; the name may be a dotted path. A property of another kind raises
// EPropertyError "Invalid property type", a read-only one "Property is read-only".
int64_t GetOrdProp(const TObject* Instance, const TPropInfo* Prop);
void SetOrdProp(TObject* Instance, const TPropInfo* Prop, int64_t Value);
int64_t GetOrdProp(TObject* Instance, std::string_view Path);
void SetOrdProp(TObject* Instance, std::string_view Path, int64_t Value);
std::string GetStrProp(const TObject* Instance, const TPropInfo* Prop);
void SetStrProp(TObject* Instance, const TPropInfo* Prop, const std::string& Value);
std::string GetStrProp(TObject* Instance, std::string_view Path);
void SetStrProp(TObject* Instance, std::string_view Path, const std::string& Value);
double GetFloatProp(const TObject* Instance, const TPropInfo* Prop);
void SetFloatProp(TObject* Instance, const TPropInfo* Prop, double Value);
double GetFloatProp(TObject* Instance, std::string_view Path);
void SetFloatProp(TObject* Instance, std::string_view Path, double Value);
int64_t GetInt64Prop(const TObject* Instance, const TPropInfo* Prop);
void SetInt64Prop(TObject* Instance, const TPropInfo* Prop, int64_t Value);
int64_t GetInt64Prop(TObject* Instance, std::string_view Path);
void SetInt64Prop(TObject* Instance, std::string_view Path, int64_t Value);
TObject* GetObjectProp(const TObject* Instance, const TPropInfo* Prop);
void SetObjectProp(TObject* Instance, const TPropInfo* Prop, TObject* Value);
TObject* GetObjectProp(TObject* Instance, std::string_view Path);
void SetObjectProp(TObject* Instance, std::string_view Path, TObject* Value);
TMethod GetMethodProp(const TObject* Instance, const TPropInfo* Prop);
void SetMethodProp(TObject* Instance, const TPropInfo* Prop, const TMethod& Value);
TMethod GetMethodProp(TObject* Instance, std::string_view Path);
void SetMethodProp(TObject* Instance, std::string_view Path, const TMethod& Value);
// Enumerations by value name; an unknown name raises EPropertyError "Invalid property value".
std::string GetEnumProp(TObject* Instance, std::string_view Path);
void SetEnumProp(TObject* Instance, std::string_view Path, std::string_view Value);
// Sets as text "[a,b]" (brackets optional on input, blanks ignored).
std::string GetSetProp(TObject* Instance, std::string_view Path, bool Brackets = true);
void SetSetProp(TObject* Instance, std::string_view Path, std::string_view Value);
bool IsStoredProp(const TObject* Instance, const TPropInfo* Prop);

std::string GetEnumName(const TTypeInfo* Type, int64_t Value);
// -1 when the name is not a value of the type (without regard to case).
int32_t GetEnumValue(const TTypeInfo* Type, std::string_view Name);
std::string SetToString(const TTypeInfo* SetType, uint32_t Value, bool Brackets = true);
// Raises EPropertyError "Invalid property value" for an unknown element.
uint32_t StringToSet(const TTypeInfo* SetType, std::string_view Value);

// ---- Published methods ----------------------------------------------------------------------

const TMethodEntry* FindMethodEntry(const TClassInfo* Class, std::string_view Name);
// A published field by name up the class chain (without regard to case); nullptr when none.
const TFieldEntry* FindFieldEntry(const TClassInfo* Class, std::string_view Name);
// The class of a published field of Class's chain whose class is named ClassName; how form
// readers find the classes of a form's controls before the class registry.
const TClassInfo* FindFieldClass(const TClassInfo* Class, std::string_view ClassName);
// A method pointer to Instance's published method Name; empty when there is none.
TMethod MethodByName(TObject* Instance, std::string_view Name);

// ---- Identifier maps for integer types ------------------------------------------------------

struct TIdentMapEntry {
    int32_t Value;
    const char* Name;
};
using TIdentToInt = bool (*)(std::string_view Ident, int32_t& Int);
using TIntToIdent = bool (*)(int32_t Int, std::string& Ident);

bool IdentToInt(std::string_view Ident, int32_t& Int, const TIdentMapEntry* Map, size_t Count);
bool IntToIdent(int32_t Int, std::string& Ident, const TIdentMapEntry* Map, size_t Count);
void RegisterIntegerConsts(const TTypeInfo* IntegerType, TIdentToInt IdentToIntFn, TIntToIdent IntToIdentFn);
// Registers a map the caller keeps alive (a static table).
void RegisterIntegerConsts(const TTypeInfo* IntegerType, const TIdentMapEntry* Map, size_t Count);
void UnregisterIntegerConsts(const TTypeInfo* IntegerType);
// Through the maps registered for the type; false when there is none or it does not know the value.
bool TypeIdentToInt(const TTypeInfo* IntegerType, std::string_view Ident, int32_t& Int);
bool TypeIntToIdent(const TTypeInfo* IntegerType, int32_t Int, std::string& Ident);

// ---- Class registry -------------------------------------------------------------------------

// Registers a class for lookup by name (without regard to case). Registering another class
// under a name already taken raises EFilerError "A class named %s already exists".
void RegisterClass(const TClassInfo* Class);
void RegisterClasses(std::initializer_list<const TClassInfo*> Classes);
void UnRegisterClass(const TClassInfo* Class);
// nullptr when no class of that name is registered.
const TClassInfo* GetClass(std::string_view ClassName);
// Raises EClassNotFound "Class %s not found".
const TClassInfo* FindClass(std::string_view ClassName);
