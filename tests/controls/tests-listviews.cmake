# The skinned list views on the headless window layer, with the program's cursors for the drag
# cursors.
vc_add_test(controls_listview_tests LABEL controls
  SOURCES FSListViewTest.cpp FSListViewDragTest.cpp FSListViewWindowTest.cpp FSTreeListViewTest.cpp FSPhotoViewTest.cpp
          FSRadioListViewTest.cpp
          FSToolBarTest.cpp
  LIBS controls controls_test_resources PkgConfig::VCTEST_SCREEN)
add_dependencies(controls_listview_tests vc_data)
