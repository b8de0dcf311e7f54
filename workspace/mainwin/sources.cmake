# The main window: its built-in form, its areas (task list, output bar, preview, format picker)
# and its control states.
vc_add_builtin_forms(MAIN_WINDOW_FORMS
  FUNCTION RegisterMainWindowForms
  FORMS ${CMAKE_CURRENT_LIST_DIR}/forms/TMainForm.form)
list(APPEND WORKSPACE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MainForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFormState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFormTasks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFormOutput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFormPreview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFormPicker.cpp
  ${MAIN_WINDOW_FORMS})
list(APPEND WORKSPACE_LIBS controls)
