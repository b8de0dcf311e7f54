vc_add_test(rtl_ini_tests LABEL rtl
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ProfileTest.cpp
  LIBS rtl)
