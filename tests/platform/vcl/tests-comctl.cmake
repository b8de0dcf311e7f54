# The standard controls: notifications, list view with header, tab control, tool bar.
vc_add_test(vcl_comctl_tests LABEL vcl SOURCES NotifyTest.cpp ListViewTest.cpp TabToolBarTest.cpp ComCtrlsTest.cpp VclTestInput.cpp LIBS vcl)
