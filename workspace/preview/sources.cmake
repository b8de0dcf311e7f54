# The preview view with its crop frame, and the main window's playback and snapshots.
list(APPEND WORKSPACE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MPVCropControl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MediaPlayView.cpp)
list(APPEND WORKSPACE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/PreviewPlayback.cpp)
