# OLE start-up, clipboard formats and dropped files.
vc_add_test(foundation_ole_tests LABEL foundation
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/OleInitTest.cpp
  LIBS foundation)
