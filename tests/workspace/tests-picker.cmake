# The profile picker and its edit on the headless window layer.
vc_add_test(workspace_picker_tests LABEL workspace
  SOURCES picker/ProfilePaneTests.cpp
  LIBS workspace)
add_dependencies(workspace_picker_tests vc_data)

# On a real display (skipped without DISPLAY): the picker open, and a format chosen by clicks.
pkg_check_modules(PICKERTEST_X11 IMPORTED_TARGET x11)
pkg_check_modules(PICKERTEST_CAIRO IMPORTED_TARGET cairo)
if(PICKERTEST_X11_FOUND AND PICKERTEST_CAIRO_FOUND)
  vc_add_test(workspace_picker_screen_tests LABEL workspace SCREEN
    SOURCES picker/PickerScreenTests.cpp ${PROJECT_SOURCE_DIR}/tests/controls/ScreenProbe.cpp
    LIBS workspace PkgConfig::PICKERTEST_X11 PkgConfig::PICKERTEST_CAIRO)
  target_include_directories(workspace_picker_screen_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/controls)
  add_dependencies(workspace_picker_screen_tests vc_data)
endif()

# The running program's picker by the user's input (skipped without DISPLAY).
vc_add_test(workspace_picker_e2e_tests LABEL workspace SCREEN
  SOURCES picker/PickerEndToEndTests.cpp ${PROJECT_SOURCE_DIR}/tests/common/XdndSource.cpp
  LIBS rtl X11)
target_include_directories(workspace_picker_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_picker_e2e_tests videoconverter vc_data vcscramble)
