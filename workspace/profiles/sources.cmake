# The output-profile catalogue and its files.
list(APPEND WORKSPACE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ContainerCache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileItems.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileCatalogue.cpp)
