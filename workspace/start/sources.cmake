# Program start and stop, and the small windows with their built-in forms.
vc_add_builtin_forms(WORKSPACE_FORMS
  FUNCTION RegisterWorkspaceForms
  FORMS ${CMAKE_CURRENT_LIST_DIR}/forms/TSplashForm.form ${CMAKE_CURRENT_LIST_DIR}/forms/TAddProgressForm.form
    ${CMAKE_CURRENT_LIST_DIR}/forms/TInputQueryForm.form)
list(APPEND WORKSPACE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ProgramStart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Splash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AddProgress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InputQuery.cpp
  ${WORKSPACE_FORMS})
list(APPEND WORKSPACE_LIBS controls)
