#pragma once
// Run-time translation of forms: the current language's "Forms" node overwrites the published
// properties of a form and its components by name, and two messages let forms and controls
// take part.
#include <cstdint>
#include <string>
#include <vector>

class TComponent;
class TLanguageItem;

inline constexpr uint32_t WM_LANGUAGECHANGED = 0x464;  // WParam: LangID; LParam: TLanguageItem*
inline constexpr uint32_t WM_TRANSLATECONTROL = 0x465; // WParam: object; LParam: TLanguageItem*
// Sent to a form and its controls when the skin changed (the framework's CM_BASE + 1000).
inline constexpr uint32_t CM_SKINCHANGED = 0xB3E8;

// What the translation needs of the component framework; the framework fills these at start.
// Without them a form is translated as a plain component and no message is sent.
struct TTranslationHooks {
    // The screen's forms in its order; false when there is no screen object.
    bool (*GetForms)(std::vector<TComponent*>& Forms) = nullptr;
    // The controls directly inside a container, in its control order.
    void (*GetControls)(TComponent* Container, std::vector<TComponent*>& Controls) = nullptr;
    // Forms, frames and scroll boxes.
    bool (*IsScrollingWinControl)(TComponent* Component) = nullptr;
    bool (*IsForm)(TComponent* Component) = nullptr;
    // Delivers a message synchronously through the control's window procedure.
    intptr_t (*SendMessage)(TComponent* Control, uint32_t Msg, uintptr_t WParam, intptr_t LParam) = nullptr;
};
TTranslationHooks& TranslationHooks();

// Each uses the current language and does nothing (False) without one.
bool TranslateForm(TComponent* Form);
bool TranslateAllForms();
// One form in the given language, which need not be the current one (a preview of a choice).
bool TranslateFormWith(TLanguageItem* Item, TComponent* Form);
bool TranslateComponent(TComponent* Component);
bool TranslateComponentAs(TComponent* Component, const std::string& Name);
