# The skinned list views: rows and columns, the list view, the tree-list view.
target_sources(controls PRIVATE
  FSComCtrls.cpp
  FSListView.cpp
  FSListGroups.cpp
  FSListViewEdit.cpp
  FSListViewDrag.cpp
  FSListViewPaint.cpp
  FSTreeListView.cpp
  FSPhotoView.cpp
  FSPhotoViewDrag.cpp
  ThumbThread.cpp
  SystemIcons.cpp
  FSRadioListView.cpp
  FSToolBar.cpp
  VideoThumb.cpp)
# Video thumbnails decode a first frame with the media libraries.
pkg_check_modules(CONTROLS_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale)
target_link_libraries(controls PRIVATE PkgConfig::CONTROLS_FFMPEG)
# The desktop's file icons for the photo view's system image lists.
target_link_libraries(controls PRIVATE shell)
