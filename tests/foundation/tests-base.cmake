# Base classes and containers; wide file, path and command-line functions.
add_executable(foundation_lock_helper ${CMAKE_CURRENT_LIST_DIR}/FileLockHelper.cpp)
target_link_libraries(foundation_lock_helper PRIVATE foundation)
set_target_properties(foundation_lock_helper PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

vc_add_test(foundation_base_tests LABEL foundation
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FSClassesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WideFileUtilsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WidePathsTest.cpp
  LIBS foundation)
add_dependencies(foundation_base_tests foundation_lock_helper)
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/WideFileUtilsTest.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  LOCK_HELPER="$<TARGET_FILE:foundation_lock_helper>")
target_compile_definitions(foundation_base_tests PRIVATE VC_PROJECT_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  VC_PROJECT_VERSION_MINOR=${PROJECT_VERSION_MINOR} VC_PROJECT_VERSION_PATCH=${PROJECT_VERSION_PATCH})
