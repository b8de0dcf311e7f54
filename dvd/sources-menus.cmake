# DVD menu templates, the diagram canvas, menu pages and the page manager.
list(APPEND DVD_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DVDMenuRes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DiagramItem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DiagramPanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DiagramCursors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DVDMenuDesign.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DVDMenuLabel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DVDMenuPageMgr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DVDMenuThumbnail.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/DiagramCursorData.cpp)
list(APPEND DVD_LIBS skin vcmediaff)

# The "Rotate" and "Rotating" cursors, drawn at build time and embedded.
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/DiagramCursorData.cpp
  COMMAND menugen --cursors ${CMAKE_CURRENT_BINARY_DIR}/DiagramCursorData.cpp
  DEPENDS menugen
  COMMENT "Drawing the diagram cursors"
  VERBATIM)
