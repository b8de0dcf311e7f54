# The video editor and the clip editor with their built-in forms.
vc_add_builtin_forms(EDITOR_FORMS
  FUNCTION RegisterEditorForms
  FORMS ${CMAKE_CURRENT_LIST_DIR}/forms/TVideoEditForm.form ${CMAKE_CURRENT_LIST_DIR}/forms/TVideoClipForm.form)
list(APPEND WORKSPACE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/EditorPreview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VideoEditForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VideoEditMarks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VideoClipForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VideoClipList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFormEditors.cpp
  ${EDITOR_FORMS})
list(APPEND WORKSPACE_LIBS controls)
