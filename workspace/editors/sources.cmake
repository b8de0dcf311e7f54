# The video editor and the clip editor with their built-in forms.
vc_add_builtin_forms(EDITOR_FORMS
  FUNCTION RegisterEditorForms
  FORMS)
list(APPEND WORKSPACE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MainFormEditors.cpp
  ${EDITOR_FORMS})
list(APPEND WORKSPACE_LIBS controls)
