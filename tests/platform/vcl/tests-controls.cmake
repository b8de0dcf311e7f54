vc_add_test(vcl_controls_tests LABEL vcl SOURCES ControlsTest.cpp FormsTest.cpp VclTestInput.cpp LIBS vcl)
