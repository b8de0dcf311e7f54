# The tool window, the copy window and the device settings on the headless display, with a device
# manager that records what they ask of it.
vc_add_test(workspace_tools_tests LABEL workspace
  SOURCES tools/ToolsWindowTests.cpp ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp
  LIBS workspace)
target_include_directories(workspace_tools_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_tools_tests vc_data qz_decmgr qz_slidedecoder)

# The whole program under Xvfb (skipped without DISPLAY): two clips converted and copied to a device
# made by the test, and a device too small refused. Some cases mount disks where the desktop
# mounts a user's media, which every program started without a device list of its own would list.
vc_add_test(workspace_tools_e2e_tests LABEL workspace SCREEN LOCK user-media-disks
  SOURCES tools/CopyToDeviceEndToEnd.cpp ${PROJECT_SOURCE_DIR}/tests/common/XdndSource.cpp
  LIBS rtl X11)
target_include_directories(workspace_tools_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_tools_e2e_tests videoconverter vc_data vcscramble)

# On a real display (skipped without DISPLAY): screenshots of the tool window in both modes, the
# copy window mid-copy and the device settings.
vc_add_test(workspace_tools_screen_tests LABEL workspace SCREEN
  SOURCES tools/ToolsScreenTests.cpp ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp
  LIBS workspace)
target_include_directories(workspace_tools_screen_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_tools_screen_tests vc_data qz_decmgr qz_slidedecoder)
