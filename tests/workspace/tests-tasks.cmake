# The task list and adding media, on the headless display.
vc_add_test(workspace_tasks_tests LABEL workspace
  SOURCES tasks/MediaInfoReaderTest.cpp tasks/TaskListItemTest.cpp tasks/MainFormTasksTest.cpp tasks/TaskGroupsTest.cpp tasks/DvdSourcesTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp
  LIBS workspace dvdfixture)
target_include_directories(workspace_tasks_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_tasks_tests vc_data qz_decmgr qz_encmgr dvdreader qzburn vtslist)
# The test's XDND drag source against a window of ours, on the real display.
vc_add_test(workspace_tasks_screen_tests LABEL workspace SCREEN
  SOURCES tasks/XdndSourceScreenTest.cpp tasks/AddingScreenTest.cpp tasks/RenameScreenTest.cpp
    tasks/ListDrawingScreenTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/common/XdndSource.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp
  LIBS workspace X11)
target_include_directories(workspace_tasks_screen_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_tasks_screen_tests vc_data qz_decmgr qz_encmgr)
# The real program on the display: clips dropped on the main window become rows.
vc_add_test(workspace_mainwin_drop_tests LABEL workspace SCREEN
  SOURCES mainwin/MainWindowDropTest.cpp ${PROJECT_SOURCE_DIR}/tests/common/XdndSource.cpp
  LIBS X11)
add_dependencies(workspace_mainwin_drop_tests videoconverter vc_data)
# The task list's commands in the running program, by synthetic input on the real display.
vc_add_test(workspace_tasks_e2e_tests LABEL workspace SCREEN
  SOURCES tasks/TaskCommandsEndToEndTests.cpp ${PROJECT_SOURCE_DIR}/tests/common/XdndSource.cpp
  LIBS rtl X11 dvdfixture)
target_include_directories(workspace_tasks_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_tasks_e2e_tests videoconverter vc_data vcscramble)
# The user's own mouse and keyboard on the running program: double clicks, the wheel, Space,
# Tab, menus, Ctrl+A and the in-place rename.
vc_add_test(workspace_input_e2e_tests LABEL workspace SCREEN
  SOURCES tasks/DesktopInputEndToEndTests.cpp tasks/TypingEndToEndTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/common/XdndSource.cpp
  LIBS rtl X11 dvdfixture)
target_include_directories(workspace_input_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_input_e2e_tests videoconverter vc_data vcscramble)
# Files added through the program's own file dialog, in the running program on the display.
vc_add_test(workspace_adddialog_e2e_tests LABEL workspace SCREEN
  SOURCES tasks/AddDialogEndToEndTests.cpp ${PROJECT_SOURCE_DIR}/tests/common/XdndSource.cpp
  LIBS rtl X11 dvdfixture)
target_include_directories(workspace_adddialog_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_adddialog_e2e_tests videoconverter vc_data vcscramble)
