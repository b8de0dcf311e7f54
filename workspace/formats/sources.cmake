# The format settings and custom formats windows with their built-in forms.
vc_add_builtin_forms(FORMAT_FORMS
  FUNCTION RegisterFormatForms
  FORMS)
list(APPEND WORKSPACE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MainFormFormats.cpp
  ${FORMAT_FORMS})
list(APPEND WORKSPACE_LIBS controls)
