# The skinned buttons, check boxes, edits and combo boxes.
target_sources(controls PRIVATE
  EditMask.cpp
  FSButton.cpp
  FSButtonEdit.cpp
  FSCheckBox.cpp
  FSCheckControl.cpp
  FSComboBox.cpp
  FSEdit.cpp
  FSMaskEdit.cpp
  FSSkinButton.cpp
  FSSpinEdit.cpp
  SkinLookup.cpp)
