# The standard control windows (edit, list box, combo box) and their framework classes.
list(APPEND VCL_SOURCES StdWindows.cpp EditWindow.cpp ListBoxWindow.cpp ComboBoxWindow.cpp Edits.cpp ListControls.cpp ComboBoxes.cpp)
