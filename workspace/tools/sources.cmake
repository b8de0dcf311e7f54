# The file-list tool window and the device copy windows with their built-in forms.
vc_add_builtin_forms(TOOL_FORMS
  FUNCTION RegisterToolForms
  FORMS ${CMAKE_CURRENT_LIST_DIR}/forms/TToolsForm.form ${CMAKE_CURRENT_LIST_DIR}/forms/TTransferForm.form
    ${CMAKE_CURRENT_LIST_DIR}/forms/TUsbSetForm.form)
list(APPEND WORKSPACE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MainFormTools.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ToolsForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TransferForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UsbSetForm.cpp
  ${TOOL_FORMS})
list(APPEND WORKSPACE_LIBS controls)
