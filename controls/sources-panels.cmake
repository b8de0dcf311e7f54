# Panels, labels, images, tabs, bars, lists, radio buttons and the message box.
target_sources(controls PRIVATE
  FSTrackBar.cpp
  FSGaugeBar.cpp
  FSRadioButton.cpp
  FSPanel.cpp
  FSLabel.cpp
  FSSkinImage.cpp
  FSListBox.cpp
  QZMsgBox.cpp
  FSTabControl.cpp
  SkinImageList.cpp
  FSImage.cpp)
