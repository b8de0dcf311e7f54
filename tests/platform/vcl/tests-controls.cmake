vc_add_test(vcl_controls_tests LABEL vcl SCREEN SOURCES ControlsTest.cpp FormsTest.cpp FormStreamTest.cpp ReadingOrderTest.cpp ExtTest.cpp DestroyedControlTest.cpp ImgListTest.cpp DisplayTest.cpp VclTestInput.cpp LIBS vcl)
# The program: refuses to start without a display; under Xvfb shows its form and closes cleanly.
if(TARGET videoconverter)
  vc_add_test(vcl_program_e2e_tests LABEL vcl SCREEN SOURCES ProgramTest.cpp LIBS)
  add_dependencies(vcl_program_e2e_tests videoconverter)
endif()
