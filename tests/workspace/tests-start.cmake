# Program start and stop, and the splash window.
vc_add_test(workspace_start_tests LABEL workspace
  SOURCES start/ProgramStartTest.cpp start/AddProgressTest.cpp start/InputQueryTest.cpp ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp
  LIBS workspace)
# The log library is copied beside the test's program folder; the shipped skin is read.
add_dependencies(workspace_start_tests vc_data qz_log)
vc_add_test(workspace_start_screen_tests LABEL workspace SCREEN
  SOURCES start/SplashScreenTest.cpp
  LIBS workspace)
add_dependencies(workspace_start_screen_tests vc_data)

# The real program started on damaged and missing files, and its windows on a desktop.
vc_add_test(workspace_start_program_tests LABEL workspace
  SOURCES start/ProgramFaultsTest.cpp start/DesktopWindowsTest.cpp ${PROJECT_SOURCE_DIR}/tests/common/WindowWatch.cpp
  LIBS rtl)
add_dependencies(workspace_start_program_tests videoconverter vc_data qz_log)

# The real program under Xvfb (skipped without DISPLAY) with a main-window form file that cannot
# make the window.
vc_add_test(workspace_form_file_e2e_tests LABEL workspace SCREEN
  SOURCES start/FormFileEndToEnd.cpp ${PROJECT_SOURCE_DIR}/tests/common/XdndSource.cpp
  LIBS rtl X11)
target_include_directories(workspace_form_file_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_form_file_e2e_tests videoconverter vc_data vcscramble)
