# The tool window, the copy window and the device settings on the headless display, with a device
# manager that records what they ask of it.
vc_add_test(workspace_tools_tests LABEL workspace
  SOURCES tools/ToolsWindowTests.cpp ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp
  LIBS workspace)
target_include_directories(workspace_tools_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_tools_tests vc_data qz_decmgr qz_slidedecoder)
