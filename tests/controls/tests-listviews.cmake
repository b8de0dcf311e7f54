# The skinned list views on the headless window layer.
vc_add_test(controls_listview_tests LABEL controls
  SOURCES FSListViewTest.cpp FSTreeListViewTest.cpp FSPhotoViewTest.cpp FSRadioListViewTest.cpp FSToolBarTest.cpp
  LIBS controls)
add_dependencies(controls_listview_tests vc_data)
