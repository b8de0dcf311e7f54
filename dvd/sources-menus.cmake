# DVD menu templates, the diagram canvas, menu pages and the page manager.
list(APPEND DVD_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DVDMenuRes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DiagramItem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DiagramPanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DiagramCursors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DVDMenuDesign.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DVDMenuLabel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DVDMenuPageMgr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DVDMenuThumbnail.cpp)
list(APPEND DVD_LIBS skin vcmediacore)
