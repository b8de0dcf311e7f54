# Threads, locks, dates and dynamic libraries.
# Two tiny libraries for the loader: one with names and an ordinal table, one it depends on.
add_library(rtl_test_dyndep SHARED ${CMAKE_CURRENT_LIST_DIR}/TestDynDep.cpp)
set_target_properties(rtl_test_dyndep PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/dyn)
add_library(rtl_test_dynlib SHARED ${CMAKE_CURRENT_LIST_DIR}/TestDynLib.cpp)
target_include_directories(rtl_test_dynlib PRIVATE ${PROJECT_SOURCE_DIR}/platform)
target_link_libraries(rtl_test_dynlib PRIVATE rtl_test_dyndep)
set_target_properties(rtl_test_dynlib PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/dyn
                                                 BUILD_RPATH ${CMAKE_BINARY_DIR}/tests/dyn)

vc_add_test(rtl_threads_tests LABEL rtl
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ThreadsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SyncObjsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DateUtilsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DynLibsTest.cpp
  LIBS rtl)
add_dependencies(rtl_threads_tests rtl_test_dynlib)
# Build-tree paths go on the one source that needs them: the others' objects stay the same in
# every clone (ccache).
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/DynLibsTest.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  VC_TEST_DYNLIB="$<TARGET_FILE:rtl_test_dynlib>" VC_TEST_DYNDEP="$<TARGET_FILE:rtl_test_dyndep>")
