# The project helpers and the scrambler of the shipped configuration.
vc_add_test(workspace_tests LABEL workspace
  SOURCES services/ScrambleTest.cpp services/PrjUtilsTest.cpp services/PrjFilesTest.cpp
    services/WindowServicesTest.cpp services/SelectFolderTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp ${PROJECT_SOURCE_DIR}/tools/scrambler/Scramble.cpp
  LIBS workspace)
target_include_directories(workspace_tests PRIVATE ${PROJECT_SOURCE_DIR}/tools/scrambler)
# The shipped configuration and skin are read, and the burner library is asked about its stand-in drive.
add_dependencies(workspace_tests vc_data qzburn)
