# The profile picker: the pop-up list of formats and the edit that drops it down.
list(APPEND WORKSPACE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ProfilePane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfilePaneInput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileEdit.cpp)
list(APPEND WORKSPACE_LIBS controls)
