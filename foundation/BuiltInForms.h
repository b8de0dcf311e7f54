#pragma once
// The program's built-in raw data, found by name: the forms compiled from the source tree's
// form texts at build time (named after the form's class in upper case, data in the binary
// form stream format beginning with "TPF0").
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TBuiltInForm {
    const char* Name;
    const uint8_t* Data; // kept alive by the caller (a static array)
    size_t Size;
};

// A name already registered is replaced.
void RegisterBuiltInForms(const TBuiltInForm* Forms, size_t Count);
void UnregisterBuiltInForms(const TBuiltInForm* Forms, size_t Count);
// By name without regard to case; nullptr when absent.
const TBuiltInForm* FindBuiltInForm(std::string_view Name);
// Every registered entry, sorted by name without regard to case.
std::vector<TBuiltInForm> EnumBuiltInForms();
// An entry is a form when its name begins with "T" and its data with "TPF0".
bool IsBuiltInFormStream(const TBuiltInForm& Form);
