# The skinned list views: rows and columns, the list view, the tree-list view.
target_sources(controls PRIVATE
  FSComCtrls.cpp
  FSListView.cpp
  FSListGroups.cpp
  FSListViewEdit.cpp
  FSListViewPaint.cpp
  FSTreeListView.cpp
  FSPhotoView.cpp
  ThumbThread.cpp
  FSRadioListView.cpp
  FSToolBar.cpp)
