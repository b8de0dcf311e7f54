# The edit, list box and combo box windows, their framework classes and the dialogs.
vc_add_test(vcl_stdctl_tests LABEL vcl SOURCES StdWindowsTest.cpp StdControlsTest.cpp DialogsTest.cpp VclTestInput.cpp LIBS vcl)
# On a real display: the controls typed into and clicked, with screenshots.
vc_add_test(vcl_stdctl_screen_tests LABEL vcl SCREEN SOURCES StdControlsScreenTest.cpp LIBS vcl)
# Resources embedded at build time, pictures and cursors by name.
vc_embed_resources(vcl_test VCL_TEST_RESOURCES ${CMAKE_CURRENT_LIST_DIR}/resources/Greeting.txt)
vc_add_test(vcl_resources_tests LABEL vcl SOURCES ResourcesTest.cpp VclTestInput.cpp ${VCL_TEST_RESOURCES} LIBS vcl)
