vc_add_test(vcl_graphics_tests LABEL vcl
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GraphicsTest.cpp
  LIBS vcl)
