# The standard controls: header, list view, tab control, tool bar and their framework classes.
list(APPEND VCL_SOURCES CommCtrl.cpp HeaderCtl.cpp ListViewCtl.cpp ListViewData.cpp ListViewPaint.cpp
  ListViewInput.cpp TabCtl.cpp ToolBarCtl.cpp
  Panels.cpp Label.cpp TabControl.cpp ToolBar.cpp ListView.cpp
  DragImageList.cpp)
