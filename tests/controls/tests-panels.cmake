# Panels, labels, images, tabs, bars, lists, radio buttons and the message box.
vc_add_test(controls_panels_tests LABEL controls
  SOURCES FSTrackBarTest.cpp ChangeEventsTest.cpp FSGaugeBarTest.cpp FSRadioButtonTest.cpp FSPanelTest.cpp FSLabelTest.cpp QZMsgBoxTest.cpp FSTabControlTest.cpp SkinImageListTest.cpp FSImageTest.cpp FSListBoxTest.cpp
  LIBS controls controls_test_resources)
add_dependencies(controls_panels_tests vc_data qz_log)
target_link_libraries(controls_panels_tests PRIVATE vc_test_vcl_input)
target_include_directories(controls_panels_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/vcl
  ${PROJECT_SOURCE_DIR}/tests/platform/rtl)

if(CONTROLSTEST_X11_FOUND)
  vc_add_test(controls_panels_screen_tests LABEL controls SCREEN
    SOURCES PanelsScreenTest.cpp ScreenProbe.cpp
    LIBS controls PkgConfig::CONTROLSTEST_X11 PkgConfig::CONTROLSTEST_CAIRO)
  add_dependencies(controls_panels_screen_tests vc_data)
endif()
# The skinned file dialog: its listing and completion headless, its keys on the display.
vc_add_test(controls_filechooser_tests LABEL controls SOURCES FileChooserTest.cpp LIBS controls)
if(CONTROLSTEST_X11_FOUND)
  vc_add_test(controls_filechooser_screen_tests LABEL controls SCREEN
    SOURCES FileChooserScreenTest.cpp ScreenProbe.cpp
    LIBS controls PkgConfig::CONTROLSTEST_X11 PkgConfig::CONTROLSTEST_CAIRO)
  add_dependencies(controls_filechooser_screen_tests vc_data)
  # The skinned font window driven by keys on the display.
  vc_add_test(controls_fontchooser_screen_tests LABEL controls SCREEN
    SOURCES FontChooserScreenTest.cpp ScreenProbe.cpp
    LIBS controls PkgConfig::CONTROLSTEST_X11 PkgConfig::CONTROLSTEST_CAIRO)
  add_dependencies(controls_fontchooser_screen_tests vc_data)
endif()
