# The file-list tool window and the device copy windows with their built-in forms.
vc_add_builtin_forms(TOOL_FORMS
  FUNCTION RegisterToolForms
  FORMS)
list(APPEND WORKSPACE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MainFormTools.cpp
  ${TOOL_FORMS})
list(APPEND WORKSPACE_LIBS controls)
