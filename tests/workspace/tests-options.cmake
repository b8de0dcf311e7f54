# The options and update windows, the release-notes view and the main window's menus, on the
# headless display.
vc_add_test(workspace_options_tests LABEL workspace
  SOURCES options/OptionsFormTest.cpp options/UpdateWindowTest.cpp options/HtmlViewTest.cpp options/MainMenusTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp
  LIBS workspace)
add_dependencies(workspace_options_tests vc_data qz_decmgr)
