# The options and update windows, the release-notes view and the main window's menus, on the
# headless display.
vc_program_resources(OPTIONS_TEST_RESOURCES)
vc_add_test(workspace_options_tests LABEL workspace
  SOURCES options/OptionsFormTest.cpp options/UpdateWindowTest.cpp options/HtmlViewTest.cpp options/MainMenusTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp ${OPTIONS_TEST_RESOURCES}
  LIBS workspace)
add_dependencies(workspace_options_tests vc_data qz_decmgr)

# The update check, the options window and a language switch in the running program, against an
# HTTPS server of the test's own (SCREEN: a private Xvfb).
find_package(OpenSSL REQUIRED)
vc_add_test(workspace_options_e2e_tests LABEL workspace SCREEN
  SOURCES options/UpdateEndToEndTests.cpp ${PROJECT_SOURCE_DIR}/tests/common/XdndSource.cpp
  LIBS rtl X11 OpenSSL::Crypto)
target_include_directories(workspace_options_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_options_e2e_tests videoconverter vc_data vcscramble)

# The options window and the update window's pages drawn from the Default skin (SCREEN).
vc_add_test(workspace_options_screen_tests LABEL workspace SCREEN
  SOURCES options/OptionsScreenTest.cpp ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp
  LIBS workspace)
target_include_directories(workspace_options_screen_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_options_screen_tests vc_data qz_decmgr)
