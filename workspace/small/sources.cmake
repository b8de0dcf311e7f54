# The about and properties windows with their built-in forms.
vc_add_builtin_forms(SMALL_WINDOW_FORMS
  FUNCTION RegisterSmallWindowForms
  FORMS ${CMAKE_CURRENT_LIST_DIR}/forms/TAboutForm.form ${CMAKE_CURRENT_LIST_DIR}/forms/TPropertiesForm.form)
list(APPEND WORKSPACE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/About.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Properties.cpp
  ${SMALL_WINDOW_FORMS})
list(APPEND WORKSPACE_LIBS controls)
