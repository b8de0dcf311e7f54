# Panels, labels, images, tabs, bars, lists, radio buttons, the message box and the file dialog.
target_sources(controls PRIVATE
  FSTrackBar.cpp
  FSGaugeBar.cpp
  FSRadioButton.cpp
  FSPanel.cpp
  FSLabel.cpp
  FSSkinImage.cpp
  FSListBox.cpp
  QZMsgBox.cpp
  FileChooserForm.cpp
  FSTabControl.cpp
  SkinImageList.cpp
  FSImage.cpp)
