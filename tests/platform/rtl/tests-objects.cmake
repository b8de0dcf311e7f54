vc_add_test(rtl_objects_tests LABEL rtl
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ListsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StreamsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/objects/TestComponents.cpp
    ${CMAKE_CURRENT_LIST_DIR}/objects/TypInfoTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/objects/ComponentTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/objects/StringListTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/objects/FormStreamTest.cpp
  LIBS rtl)
