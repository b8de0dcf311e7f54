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
  FontChooserForm.cpp
  SkinnedDialog.cpp
  FSTabControl.cpp
  FSPageDocking.cpp
  SkinImageList.cpp
  FSImage.cpp)

# The message box's built-in form.
vc_add_builtin_forms(CONTROL_FORMS
  FUNCTION RegisterControlForms
  FORMS ${CMAKE_CURRENT_LIST_DIR}/forms/TMsgBoxForm.form)
target_sources(controls PRIVATE ${CONTROL_FORMS})
