# OLE start-up, clipboard formats and dropped files.
list(APPEND FOUNDATION_SOURCES OleInit.cpp)
list(APPEND FOUNDATION_LIBS win)
