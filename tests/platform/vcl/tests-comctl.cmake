# The standard controls: notifications, list view with header, tab control, tool bar.
vc_add_test(vcl_comctl_tests LABEL vcl SOURCES NotifyTest.cpp ListViewTest.cpp TabToolBarTest.cpp ComCtrlsTest.cpp VclTestInput.cpp LIBS vcl)
# On the real display: the controls on a form, driven by xdotool, with screenshots.
vc_add_test(vcl_comctl_screen_tests LABEL vcl SCREEN SOURCES ComCtlScreenTest.cpp LIBS vcl)
