# The batch window with its overwrite question and shut-down countdown, and their built-in forms.
vc_add_builtin_forms(BATCH_WINDOW_FORMS
  FUNCTION RegisterBatchWindowForms
  FORMS ${CMAKE_CURRENT_LIST_DIR}/forms/TBConverterForm.form ${CMAKE_CURRENT_LIST_DIR}/forms/TConvertQueryForm.form
    ${CMAKE_CURRENT_LIST_DIR}/forms/TShutDownForm.form)
list(APPEND WORKSPACE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BConverterForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConvertQuery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShutDown.cpp
  ${BATCH_WINDOW_FORMS})
list(APPEND WORKSPACE_LIBS controls)
# The checks before a conversion starts.
list(APPEND WORKSPACE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConvertStart.cpp)
list(APPEND WORKSPACE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/OutputFolders.cpp)
