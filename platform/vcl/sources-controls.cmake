# Controls, forms, the application and screen, menus and the push button.
list(APPEND VCL_SOURCES Controls.cpp ChangeEvents.cpp WinControl.cpp WinControlLayout.cpp ReadingOrder.cpp TabStops.cpp CustomControl.cpp Forms.cpp Application.cpp Screen.cpp StopSignals.cpp WinLayer.cpp Menus.cpp StdCtrls.cpp
  ExtCtrls.cpp ActnList.cpp ImgList.cpp DragDrop.cpp)
list(APPEND VCL_LIBS win gdi gdiwin)
