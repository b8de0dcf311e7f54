# vc_use_test_dirs(<target>)
# Gives a test or benchmark program VC_SOURCE_DIR, VC_BINARY_DIR, VC_PROGRAM_DIR and
# VC_SCREENS_DIR (tests/common/TestDirs.h): no absolute path on its compile lines, which would
# keep ccache from reusing its objects in a clone elsewhere.
# NO_INCLUDE: the program's precompiled header already holds TestDirs.h.
function(vc_use_test_dirs target)
  cmake_parse_arguments(D "NO_INCLUDE" "" "" ${ARGN})
  if(NOT TARGET vc_test_dirs)
    configure_file(${PROJECT_SOURCE_DIR}/tests/common/TestDirs.cpp.in ${CMAKE_BINARY_DIR}/generated/TestDirs.cpp @ONLY)
    add_library(vc_test_dirs STATIC ${CMAKE_BINARY_DIR}/generated/TestDirs.cpp)
    target_include_directories(vc_test_dirs PRIVATE ${PROJECT_SOURCE_DIR})
  endif()
  if(NOT D_NO_INCLUDE)
    target_compile_options(${target} PRIVATE "SHELL:-include ${PROJECT_SOURCE_DIR}/tests/common/TestDirs.h")
  endif()
  target_link_libraries(${target} PRIVATE vc_test_dirs)
endfunction()

# The options every test source compiles with, test helpers and precompiled headers alike: a
# precompiled header is taken only where the options are the ones it was built with. Test code is
# thin glue over the libraries, which keep the tree's optimisation; optimising it fully tripled
# its compile time (gtest's macros make large functions) for nothing at run time.
# -pthread: several libraries' pkg-config flags add it, and a header is taken only where it agrees
# (gcc checks the _REENTRANT it defines, clang the option itself).
set(VC_TEST_OPTIONS -Og -g1 -pthread)

# vc_add_test_pch(<target> <headers...> [LIBS <targets...>])
# One precompiled test header, built once per tree; LIBS give the include folders its headers need.
function(vc_add_test_pch target)
  cmake_parse_arguments(P "" "" "LIBS" ${ARGN})
  file(WRITE ${CMAKE_BINARY_DIR}/generated/${target}.cpp "// The precompiled test header's own object.\n")
  add_library(${target} OBJECT ${CMAKE_BINARY_DIR}/generated/${target}.cpp)
  target_compile_options(${target} PRIVATE ${VC_TEST_OPTIONS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE GTest::gtest Threads::Threads ${P_LIBS})
  target_precompile_headers(${target} PRIVATE ${P_UNPARSED_ARGUMENTS})
  # The header holds its checkout's absolute paths, which ccache's base folder does not rewrite:
  # one taken from the cache of a clone elsewhere defines every type twice.
  set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "")
endfunction()

# vc_use_test_header(<target> [UI])
# A test source spends most of its compile time reading GoogleTest, the standard library and the
# window and skin headers: every test program and helper reuses one precompiled header of those.
# UI: the program links the skinned controls, and its header holds their common headers too.
function(vc_use_test_header target)
  cmake_parse_arguments(P "UI" "" "" ${ARGN})
  if(NOT TARGET vc_test_pch)
    vc_add_test_pch(vc_test_pch ${PROJECT_SOURCE_DIR}/tests/common/TestPch.h)
    vc_add_test_pch(vc_test_pch_ui ${PROJECT_SOURCE_DIR}/tests/common/TestPch.h
      ${PROJECT_SOURCE_DIR}/tests/common/TestPchUi.h LIBS controls)
  endif()
  if(P_UI)
    target_precompile_headers(${target} REUSE_FROM vc_test_pch_ui)
  else()
    target_precompile_headers(${target} REUSE_FROM vc_test_pch)
  endif()
  # Programs and helper objects alike compile as position independent code, as the header was;
  # a header the compiler could not take is read as text: say so rather than lose the time.
  target_compile_options(${target} PRIVATE ${VC_TEST_OPTIONS} -fPIC -Winvalid-pch)
  vc_use_test_dirs(${target} NO_INCLUDE)
endfunction()

# vc_add_test_helper(<target> <source> [LIBS <targets...>])
# A source file that many test programs list: compiled once, as the tests compile theirs, into an
# object library that vc_add_test links in wherever a program lists the file (every object is
# kept, as when it was compiled in). Built only for the programs that use it.
function(vc_add_test_helper target source)
  cmake_parse_arguments(H "" "" "LIBS" ${ARGN})
  get_filename_component(_abs ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  add_library(${target} OBJECT EXCLUDE_FROM_ALL ${_abs})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${H_LIBS} GTest::gtest Threads::Threads)
  vc_use_test_header(${target})
  set_property(GLOBAL PROPERTY "VC_TEST_HELPER:${_abs}" ${target})
endfunction()

# vc_add_test(<name> LABEL <label> [SCREEN] [ALLOCATOR] [LOCK <resource>] SOURCES <files...> LIBS <targets...>)
# One GoogleTest program whose cases are registered with ctest under the folder's label.
# LOCK: its cases hold something of the machine's that no two may change at once (ctest's
# RESOURCE_LOCK), one at a time among every case that names it.
# ALLOCATOR: its cases measure the allocator, which the sanitizers replace (there they are
# skipped or check less), so it is built and run even where VC_TEST_E2E_ONLY_LABELS leaves its
# label to the sanitizer tree.
# SCREEN: its cases map windows and read the screen back, each on an X server of its own
# (common/OwnDisplay.cpp). Each takes a slot of the "screen" resource: scripts/test.sh gives
# ctest as many as there are processors (two to four), since a case mostly waits on its windows
# while its program and X server take turns; a ctest run without a resource file runs them
# unbounded.
function(vc_add_test name)
  cmake_parse_arguments(T "SCREEN;ALLOCATOR" "LABEL;LOCK" "SOURCES;LIBS" ${ARGN})
  set(_lock "")
  if(T_SCREEN)
    # They start first: they spend most of their time waiting on windows, and left to the end of
    # a run (ctest keeps no costs on a fresh machine) they would stretch its tail.
    set(_lock RESOURCE_GROUPS screen:1 COST 100)
  endif()
  if(T_LOCK)
    list(APPEND _lock RESOURCE_LOCK ${T_LOCK})
  endif()
  # A helper that many programs share is compiled once (vc_add_test_helper) and linked in.
  set(_sources)
  set(_helpers)
  # Every program reports a hang with its threads' stacks (common/HangReport.cpp), but those that
  # measure the allocator: its thread would count among theirs.
  if(NOT T_ALLOCATOR)
    list(APPEND _helpers vc_test_hang_report)
  endif()
  if(T_SCREEN)
    list(APPEND _helpers vc_test_own_display)
  endif()
  foreach(_src IN LISTS T_SOURCES)
    get_filename_component(_abs ${_src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_property(_helper GLOBAL PROPERTY "VC_TEST_HELPER:${_abs}")
    if(_helper)
      list(APPEND _helpers ${_helper})
    else()
      list(APPEND _sources ${_src})
      file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_abs})
      if(_rel IN_LIST VC_TEST_UNITY_SKIP)
        set_source_files_properties(${_abs} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
  add_executable(${name} ${_sources})
  # A program's sources compile as one unit: each file spends most of its time on the same
  # templates (GoogleTest's, the standard library's), which one unit instantiates once.
  # A fixture in an anonymous namespace is then "in a header" for gcc's linkage warning.
  if(VC_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  target_link_libraries(${name} PRIVATE ${_helpers})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  if(TARGET vc_test_screen_read)
    target_link_libraries(${name} PRIVATE vc_test_screen_read)
  endif()
  # Shared test helpers are included as "tests/common/..." from every folder.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if("controls" IN_LIST T_LIBS OR "workspace" IN_LIST T_LIBS)
    vc_use_test_header(${name} UI)
  else()
    vc_use_test_header(${name})
  endif()
  # A program that runs in the other tree is neither built by default nor run here: the end-to-end
  # programs where VC_TEST_E2E is off (the sanitizer tree: the program's own conversions under the
  # sanitizers would take most of CI's time), a label's other programs where
  # VC_TEST_E2E_ONLY_LABELS leaves the label to the sanitizer tree.
  if(name MATCHES "_e2e_tests$")
    set(_elsewhere NOT VC_TEST_E2E)
  else()
    set(_elsewhere T_LABEL IN_LIST VC_TEST_E2E_ONLY_LABELS AND NOT T_ALLOCATOR)
  endif()
  if(${_elsewhere})
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY VC_TEST_PROGRAMS ${name})
  # No test reaches the desktop's session bus: dialogs fall back to our own unless a test
  # starts a bus of its own.
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${T_LABEL} ${_lock}
    ENVIRONMENT "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/vc-no-session-bus"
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

# Folders shared by several areas keep one file "sources-<area>.cmake" per area, each
# appending its explicit source list (and libraries) to the folder's variables.
macro(vc_include_parts)
  file(GLOB _vc_parts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sources-*.cmake)
  list(SORT _vc_parts)
  foreach(_vc_part IN LISTS _vc_parts)
    include(${_vc_part})
  endforeach()
endmacro()

# Folders made of one subfolder per library (platform/media) add every subfolder that has
# a CMakeLists.txt.
macro(vc_add_child_folders)
  file(GLOB _vc_children CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT _vc_children)
  foreach(_vc_child IN LISTS _vc_children)
    get_filename_component(_vc_dir ${_vc_child} DIRECTORY)
    add_subdirectory(${_vc_dir})
  endforeach()
endmacro()
