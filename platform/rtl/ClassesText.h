#pragma once
// The standard texts of the component model, for every reader of forms and properties.
namespace ClassesText {
inline constexpr const char* InvalidImage = "Invalid stream format";
inline constexpr const char* PropertyNotFound = "Property %s does not exist";
inline constexpr const char* InvalidPropertyPath = "Invalid property path";
inline constexpr const char* InvalidPropertyValue = "Invalid property value";
inline constexpr const char* ReadOnlyProperty = "Property is read-only";
inline constexpr const char* InvalidPropertyType = "Invalid property type: %s";
inline constexpr const char* PropertyException = "Error reading %s%s%s: %s";
inline constexpr const char* ClassNotFound = "Class %s not found";
inline constexpr const char* DuplicateClass = "A class named %s already exists";
inline constexpr const char* AncestorNotFound = "Ancestor for '%s' not found";
inline constexpr const char* DuplicateName = "A component named %s already exists";
inline constexpr const char* InvalidName = "'%s' is not a valid component name";
inline constexpr const char* AssignError = "Cannot assign a %s to a %s";
} // namespace ClassesText
