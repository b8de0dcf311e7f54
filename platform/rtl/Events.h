#pragma once
// Method pointers: an object and one of its member functions, comparable by both.
//
//   TNotifyEvent e = MakeEvent<&TMyForm::ButtonClick>(form);
//   if (e) e(sender);
//
// The code half is one static descriptor per member function, so two pointers made at
// different places from the same object and member compare equal, and the registry of
// published methods can hand out the same descriptor when binding by name.
#include <typeinfo>
#include <utility>

class TObject;

// The untyped half of a method pointer: identity plus a thunk of a known signature.
struct TMethodCode {
    const std::type_info* Signature; // typeid of R(A...)
    void* Thunk;                     // R (*)(void* data, A...)
};

// The untyped pair, as the framework's TMethod (code and data).
struct TMethod {
    const TMethodCode* Code = nullptr;
    void* Data = nullptr;
    bool operator==(const TMethod&) const = default;
    explicit operator bool() const { return Code != nullptr; }
};

template <typename Sig> class TEvent;

template <typename R, typename... A> class TEvent<R(A...)> {
public:
    using Thunk = R (*)(void*, A...);
    TEvent() = default;
    TEvent(std::nullptr_t) {}
    // From an untyped pair: only when the signatures agree; otherwise the event stays empty.
    explicit TEvent(const TMethod& m) {
        if (m.Code && *m.Code->Signature == typeid(R(A...))) FMethod = m;
    }

    R operator()(A... args) const {
        return reinterpret_cast<Thunk>(FMethod.Code->Thunk)(FMethod.Data, std::forward<A>(args)...);
    }
    explicit operator bool() const { return FMethod.Code != nullptr; }
    bool Assigned() const { return FMethod.Code != nullptr; }
    const TMethod& Method() const { return FMethod; }
    const TMethodCode* Code() const { return FMethod.Code; }
    void* Data() const { return FMethod.Data; }
    bool operator==(const TEvent& o) const { return FMethod == o.FMethod; }
    bool operator==(std::nullptr_t) const { return FMethod.Code == nullptr; }

    static TEvent FromRaw(const TMethodCode* code, void* data) {
        TEvent e;
        e.FMethod.Code = code;
        e.FMethod.Data = data;
        return e;
    }

private:
    TMethod FMethod;
};

namespace detail {
template <typename T> struct MemberTraits;
template <typename C, typename R, typename... A> struct MemberTraits<R (C::*)(A...)> {
    using Class = C;
    using Sig = R(A...);
    template <R (C::*Fn)(A...)> static R Call(void* d, A... a) {
        return (static_cast<C*>(d)->*Fn)(std::forward<A>(a)...);
    }
};
template <typename C, typename R, typename... A> struct MemberTraits<R (C::*)(A...) const> {
    using Class = C;
    using Sig = R(A...);
    template <R (C::*Fn)(A...) const> static R Call(void* d, A... a) {
        return (static_cast<const C*>(d)->*Fn)(std::forward<A>(a)...);
    }
};

template <auto Fn> struct MethodCodeOf {
    using Traits = MemberTraits<decltype(Fn)>;
    static inline const TMethodCode Code{&typeid(typename Traits::Sig),
                                         reinterpret_cast<void*>(&Traits::template Call<Fn>)};
};
} // namespace detail

// The static descriptor of one member function.
template <auto Fn> const TMethodCode* MethodCode() { return &detail::MethodCodeOf<Fn>::Code; }

// Binds an object to one of its member functions.
template <auto Fn>
TEvent<typename detail::MemberTraits<decltype(Fn)>::Sig>
MakeEvent(typename detail::MemberTraits<decltype(Fn)>::Class* obj) {
    using E = TEvent<typename detail::MemberTraits<decltype(Fn)>::Sig>;
    return E::FromRaw(MethodCode<Fn>(), static_cast<void*>(obj));
}

// The framework's common event shapes.
using TNotifyEvent = TEvent<void(TObject* Sender)>;
