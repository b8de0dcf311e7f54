vc_add_test(rtl_objects_tests LABEL rtl
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ListsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StreamsTest.cpp
  LIBS rtl)
