# The DVD builder driver over the authoring library, and the burn thread.
list(APPEND DVD_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DVDBuilder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DVDMenuBuildInput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DVDVideoTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThreadedBurn.cpp)
