#pragma once
// Restore on scope exit: a function run when the scope ends, and a variable changed for the
// length of a scope.
#include <utility>

template <typename TFn> class TScopeGuard {
public:
    explicit TScopeGuard(TFn Fn) : FFn(std::move(Fn)) {}
    ~TScopeGuard() {
        if (FArmed) FFn();
    }
    TScopeGuard(const TScopeGuard&) = delete;
    TScopeGuard& operator=(const TScopeGuard&) = delete;
    void Dismiss() { FArmed = false; }

private:
    TFn FFn;
    bool FArmed = true;
};

template <typename T> class TTemporaryChange {
public:
    TTemporaryChange(T& Variable, T Value)
        : FVariable(Variable), FOld(std::exchange(Variable, std::move(Value))) {}
    ~TTemporaryChange() { FVariable = std::move(FOld); }
    TTemporaryChange(const TTemporaryChange&) = delete;
    TTemporaryChange& operator=(const TTemporaryChange&) = delete;

private:
    T& FVariable;
    T FOld;
};
