# The project helpers: identity, folders, configuration values, files, drives, processes, power
# and device notices.
list(APPEND WORKSPACE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PrjUtils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrjFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrjSystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Unscramble.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceChange.cpp)
