# The DVD creation windows with their built-in forms.
vc_add_builtin_forms(DVD_CREATE_FORMS
  FUNCTION RegisterDVDCreateForms
  FORMS ${CMAKE_CURRENT_LIST_DIR}/forms/TConfirmEraseForm.form)
list(APPEND WORKSPACE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ConfirmErase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DVDCreateOpen.cpp
  ${DVD_CREATE_FORMS})
list(APPEND WORKSPACE_LIBS controls)
