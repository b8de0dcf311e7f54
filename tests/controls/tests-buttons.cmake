# The skinned buttons, check boxes, edits and combo boxes on the headless window layer.
vc_add_test(controls_button_tests LABEL controls
  SOURCES FSButtonTest.cpp EditMaskTest.cpp FSEditTest.cpp FSMaskEditTest.cpp FSCheckBoxTest.cpp FSComboBoxTest.cpp FSSkinButtonTest.cpp FSButtonEditTest.cpp
  LIBS controls)
add_dependencies(controls_button_tests vc_data)
target_link_libraries(controls_button_tests PRIVATE vc_test_vcl_input)
target_include_directories(controls_button_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/vcl)
if(CONTROLSTEST_X11_FOUND)
  vc_add_test(controls_buttons_screen_tests LABEL controls SCREEN
    SOURCES ButtonsScreenTest.cpp ScreenProbe.cpp
    LIBS controls PkgConfig::CONTROLSTEST_X11 PkgConfig::CONTROLSTEST_CAIRO)
  target_include_directories(controls_buttons_screen_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/vcl)
  add_dependencies(controls_buttons_screen_tests vc_data)
endif()
