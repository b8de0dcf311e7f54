# A second copy of the program for the log tests.
add_executable(foundation_log_helper ${CMAKE_CURRENT_LIST_DIR}/LogHelper.cpp)
target_link_libraries(foundation_log_helper PRIVATE foundation)
set_target_properties(foundation_log_helper PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

vc_add_test(foundation_config_tests LABEL foundation
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/IniConfigTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LogTest.cpp
  LIBS foundation)
add_dependencies(foundation_config_tests foundation_log_helper qz_log)
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/LogTest.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  LOG_HELPER="$<TARGET_FILE:foundation_log_helper>")
