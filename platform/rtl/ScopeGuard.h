#pragma once
// Restore on scope exit, whether the scope ends normally or by an exception:
//   ScopeGuard restore([&] { FUpdating = false; });
//   TemporaryChange change(FInPaint, true);
// Both replace `try { ... } catch (...) { undo; throw; } undo;` blocks. An undo that raises on a
// normal exit raises out of the scope, as the block's last line would; while the scope unwinds
// for another error, the undo's own error is dropped so that the first one is reported.
#include <exception>
#include <utility>

template <typename Callback> class ScopeGuard {
public:
    explicit ScopeGuard(Callback callback) : FCallback(std::move(callback)) {}
    ~ScopeGuard() noexcept(false) {
        if (!FArmed) return;
        if (std::uncaught_exceptions() == FUncaught) {
            FCallback();
            return;
        }
        try {
            FCallback();
        } catch (...) {
        }
    }

    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

    // The undo is no longer wanted (the work it guards succeeded and should stand).
    void Disarm() { FArmed = false; }

private:
    Callback FCallback;
    int FUncaught = std::uncaught_exceptions();
    bool FArmed = true;
};

template <typename Callback> ScopeGuard(Callback) -> ScopeGuard<Callback>;

// Sets a variable for the life of the scope and puts the old value back on exit.
template <typename T> class TemporaryChange {
public:
    template <typename U>
    TemporaryChange(T& variable, U&& value) : FVariable(variable), FOldValue(std::move(variable)) {
        FVariable = std::forward<U>(value);
    }
    ~TemporaryChange() { FVariable = std::move(FOldValue); }

    TemporaryChange(const TemporaryChange&) = delete;
    TemporaryChange& operator=(const TemporaryChange&) = delete;

    const T& OldValue() const { return FOldValue; }

private:
    T& FVariable;
    T FOldValue;
};

template <typename T, typename U> TemporaryChange(T&, U&&) -> TemporaryChange<T>;
