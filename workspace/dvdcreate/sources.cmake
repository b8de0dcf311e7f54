# The DVD creation windows with their built-in forms.
vc_add_builtin_forms(DVD_CREATE_FORMS
  FUNCTION RegisterDVDCreateForms
  FORMS ${CMAKE_CURRENT_LIST_DIR}/forms/TConfirmEraseForm.form
        ${CMAKE_CURRENT_LIST_DIR}/forms/TDVDCreateForm.form)
list(APPEND WORKSPACE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ConfirmErase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DVDCreateOpen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DVDCreateRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DVDCreateForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DVDCreateBuild.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DVDCreateMenu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DVDCreateOutput.cpp
  ${DVD_CREATE_FORMS})
list(APPEND WORKSPACE_LIBS controls dvd)
