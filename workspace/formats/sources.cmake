# The format settings and custom formats windows with their built-in forms.
vc_add_builtin_forms(FORMAT_FORMS
  FUNCTION RegisterFormatForms
  FORMS ${CMAKE_CURRENT_LIST_DIR}/forms/TSettingsForm.form ${CMAKE_CURRENT_LIST_DIR}/forms/TCustomProfileForm.form)
list(APPEND WORKSPACE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CustomProfileForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormatRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFormFormats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsForm.cpp
  ${FORMAT_FORMS})
list(APPEND WORKSPACE_LIBS controls)
