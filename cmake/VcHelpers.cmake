# vc_add_test(<name> LABEL <label> SOURCES <files...> LIBS <targets...>)
# One GoogleTest program whose cases are registered with ctest under the folder's label.
function(vc_add_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE VC_PROGRAM_DIR="${VC_PROGRAM_DIR}"
                                             VC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${T_LABEL}
    DISCOVERY_TIMEOUT 60
    TEST_PREFIX "${T_LABEL}.")
endfunction()

# vc_add_media_library(<target> <OutputName> <sources...>)
# A shared library of ours that the program loads from its folder as "<OutputName>.so".
function(vc_add_media_library target output)
  add_library(${target} SHARED ${ARGN})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".so" OUTPUT_NAME ${output}
    LIBRARY_OUTPUT_DIRECTORY ${VC_PROGRAM_DIR})
endfunction()
