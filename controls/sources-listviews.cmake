# The skinned list views: rows and columns, the list view, the tree-list view.
target_sources(controls PRIVATE
  FSComCtrls.cpp
  FSListView.cpp
  FSListGroups.cpp
  FSListViewEdit.cpp
  FSListViewDrag.cpp
  FSListViewPaint.cpp
  FSListViewStyles.cpp
  FSListViewEmpty.cpp
  FSFindAnimation.cpp
  FSTreeListView.cpp
  FSPhotoView.cpp
  FSPhotoViewDrag.cpp
  ThumbThread.cpp
  SystemIcons.cpp
  FSRadioListView.cpp
  FSToolBar.cpp
  VideoThumb.cpp)
# Video thumbnails decode a first frame through the picture library, loaded on first use.
target_link_libraries(controls PRIVATE vcmediacore)
add_dependencies(controls vcstill)
# The desktop's file icons for the photo view's system image lists.
target_link_libraries(controls PRIVATE shell)
