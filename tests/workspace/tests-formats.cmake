# The format settings and custom formats windows on the headless window layer.
vc_add_test(workspace_formats_tests LABEL workspace
  SOURCES formats/FormatWindowsTest.cpp ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp
  LIBS workspace)
add_dependencies(workspace_formats_tests vc_data qz_decmgr qz_encmgr)
vc_add_test(workspace_formats_screen_tests LABEL workspace SCREEN
  SOURCES formats/FormatWindowsScreenTest.cpp ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp
  LIBS workspace)
add_dependencies(workspace_formats_screen_tests vc_data qz_decmgr qz_encmgr)
vc_add_test(workspace_formats_e2e_tests LABEL workspace SCREEN
  SOURCES formats/FormatsEndToEndTest.cpp ${PROJECT_SOURCE_DIR}/tests/common/XdndSource.cpp
  LIBS rtl X11)
target_include_directories(workspace_formats_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_formats_e2e_tests videoconverter vc_data vcscramble)
