# DVD menu templates, the diagram canvas, menu pages and the page manager.
list(APPEND DVD_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DVDMenuRes.cpp)
