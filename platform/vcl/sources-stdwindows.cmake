# The standard control windows (edit, list box, combo box) and their framework classes.
list(APPEND VCL_SOURCES StdWindows.cpp ControlText.cpp EditWindow.cpp ListBoxWindow.cpp ComboBoxWindow.cpp Edits.cpp ListControls.cpp ComboBoxes.cpp)
# The common dialogs; the font dialog lists fontconfig's families.
pkg_check_modules(VCL_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
list(APPEND VCL_SOURCES FileDialog.cpp ChooseDialogs.cpp)
list(APPEND VCL_LIBS PkgConfig::VCL_FONTCONFIG)
# Pictures and cursors from embedded resources.
list(APPEND VCL_SOURCES ResourcePictures.cpp)
