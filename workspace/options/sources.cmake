# The options and update windows with their built-in forms.
vc_add_builtin_forms(OPTION_FORMS
  FUNCTION RegisterOptionForms
  FORMS)
list(APPEND WORKSPACE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MainFormOptions.cpp
  ${OPTION_FORMS})
list(APPEND WORKSPACE_LIBS controls)
