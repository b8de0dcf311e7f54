# The standard control windows (edit, list box, combo box) and their framework classes.
list(APPEND VCL_SOURCES StdWindows.cpp ControlText.cpp EditWindow.cpp ListBoxWindow.cpp ComboBoxWindow.cpp Edits.cpp ListControls.cpp ComboBoxes.cpp)
# The common dialogs; the font dialog lists fontconfig's families.
# The file dialogs ask the desktop's chooser over the session bus (sd-bus) first and start in
# the user's folders.
pkg_check_modules(VCL_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(VCL_SDBUS REQUIRED IMPORTED_TARGET libsystemd)
list(APPEND VCL_SOURCES FileDialog.cpp DialogFolders.cpp PortalFileChooser.cpp ChooseDialogs.cpp)
list(APPEND VCL_LIBS PkgConfig::VCL_FONTCONFIG PkgConfig::VCL_SDBUS shell)
# Pictures and cursors from embedded resources.
list(APPEND VCL_SOURCES ResourcePictures.cpp)
