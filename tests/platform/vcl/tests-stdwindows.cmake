# The edit, list box and combo box windows, their framework classes and the dialogs.
vc_add_test(vcl_stdctl_tests LABEL vcl SOURCES StdWindowsTest.cpp StdControlsTest.cpp DialogsTest.cpp VclTestInput.cpp LIBS vcl)
# On a real display: the controls typed into and clicked, with screenshots.
vc_add_test(vcl_stdctl_screen_tests LABEL vcl SCREEN SOURCES StdControlsScreenTest.cpp LIBS vcl)
