# The main window's task list: its rows and the adding of media files on a worker.
list(APPEND WORKSPACE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TaskListItem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TypedOutputName.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MediaInfoReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFormTaskCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFormTaskGroups.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFormApplyToAll.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFormDVDSources.cpp)
list(APPEND WORKSPACE_LIBS controls)
