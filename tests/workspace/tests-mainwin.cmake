# The main window: its control states, translation at run time, and (SCREEN) its look.
vc_program_resources(MAINWIN_SCREEN_RESOURCES)
vc_add_test(workspace_mainwin_screen_tests LABEL workspace SCREEN
  SOURCES mainwin/MainWindowScreenTest.cpp ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp
    ${MAINWIN_SCREEN_RESOURCES}
  LIBS workspace)
add_dependencies(workspace_mainwin_screen_tests vc_data qz_decmgr)
vc_add_test(workspace_mainwin_tests LABEL workspace
  SOURCES mainwin/MainFormLanguageTest.cpp mainwin/MainFormLinksTest.cpp mainwin/MainFormStructureTest.cpp
    mainwin/MainFormStateTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp ${PROJECT_SOURCE_DIR}/tools/scrambler/Scramble.cpp
  LIBS workspace)
target_include_directories(workspace_mainwin_tests PRIVATE ${PROJECT_SOURCE_DIR}/tools/scrambler)
add_dependencies(workspace_mainwin_tests vc_data qz_decmgr)

# The running program's main window by the user's input (skipped without DISPLAY): the top row's
# links and the play button's hint.
vc_add_test(workspace_mainwin_e2e_tests LABEL workspace SCREEN
  SOURCES mainwin/MainWindowEndToEndTests.cpp ${PROJECT_SOURCE_DIR}/tests/common/XdndSource.cpp
  LIBS rtl X11)
target_include_directories(workspace_mainwin_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_mainwin_e2e_tests videoconverter vc_data vcscramble)
