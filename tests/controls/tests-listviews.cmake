# The skinned list views on the headless window layer; the program's cursors are embedded for
# the drag cursors.
vc_program_resources(LISTVIEW_TEST_RESOURCES)
vc_add_test(controls_listview_tests LABEL controls
  SOURCES FSListViewTest.cpp FSListViewDragTest.cpp FSTreeListViewTest.cpp FSPhotoViewTest.cpp FSRadioListViewTest.cpp
          FSToolBarTest.cpp ${LISTVIEW_TEST_RESOURCES}
  LIBS controls)
add_dependencies(controls_listview_tests vc_data)
