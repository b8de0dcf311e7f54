# The options and update windows with their built-in forms.
vc_add_builtin_forms(OPTION_FORMS
  FUNCTION RegisterOptionForms
  FORMS ${CMAKE_CURRENT_LIST_DIR}/forms/TOptionsForm.form ${CMAKE_CURRENT_LIST_DIR}/forms/TUpdateMainForm.form)
list(APPEND WORKSPACE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MainFormOptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OptionsForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkinChoice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HtmlView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpdateMainForm.cpp
  ${OPTION_FORMS})
list(APPEND WORKSPACE_LIBS controls network)
