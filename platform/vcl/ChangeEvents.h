#pragma once
// Change events: a value the program sets is not the user's change. A control's change event
// fires for the user's edits; a handler that sets another control's value does it under a
// TProgramSet, which keeps that control's handlers out:
//
//   void TForm1::sedLeftChange(TObject*) {
//       TProgramSet set{tbLeft};
//       tbLeft->SetPosition(sedLeft->Value());
//   }
//
// Controls fire their change events through FireChange, which also keeps an event out while its
// own handler runs, so no handler comes back into itself through other controls' events and no
// two controls can chase each other.
#include <cstddef>
#include <initializer_list>
#include <utility>

class TControl;

class TProgramSet {
public:
    TProgramSet(std::initializer_list<const TControl*> Controls);
    ~TProgramSet();
    TProgramSet(const TProgramSet&) = delete;
    TProgramSet& operator=(const TProgramSet&) = delete;

private:
    size_t FCount;
};

// A message taken from the queue is new input: a message loop run inside a handler (a modal
// window, a pump while the player stops) does not inherit what that handler holds.
class TMessageDispatchScope {
public:
    TMessageDispatchScope();
    ~TMessageDispatchScope();
    TMessageDispatchScope(const TMessageDispatchScope&) = delete;
    TMessageDispatchScope& operator=(const TMessageDispatchScope&) = delete;

private:
    size_t FSetsFrom, FRunningFrom;
};

// Whether the program sets Control's value now (a TProgramSet holds it).
bool ProgramSetting(const TControl* Control);
// Whether the handler of a control's event (the event member itself) runs now, further up.
bool ChangeHandlerRunning(const void* Event);

namespace detail {
// Marks an event's handler as running for the life of the scope.
class TChangeHandlerScope {
public:
    explicit TChangeHandlerScope(const void* Event);
    ~TChangeHandlerScope();
    TChangeHandlerScope(const TChangeHandlerScope&) = delete;
    TChangeHandlerScope& operator=(const TChangeHandlerScope&) = delete;
};
} // namespace detail

// Calls a change event of Control unless the program sets its value or that event's handler
// already runs; true when the handler ran.
template <typename Event, typename... Args>
bool FireChange(const TControl* Control, const Event& E, Args&&... A) {
    if (!E || ProgramSetting(Control) || ChangeHandlerRunning(&E)) return false;
    detail::TChangeHandlerScope running(&E);
    E(std::forward<Args>(A)...);
    return true;
}
