# Sources that keep a file-local name another source of their library or test program also keeps
# (or that reach such a name through an overload, or include X11 after a name it takes): each
# compiles on its own in a unity build.
set(VC_UNITY_SKIP
  controls/FSListViewPaint.cpp
  controls/FontChooserForm.cpp
  engine/QzBurner.cpp
  engine/VTSAnalysis.cpp
  platform/vcl/ComboBoxWindow.cpp
  platform/vcl/EditWindow.cpp
  tools/menugen/HandCursors.cpp
  tools/menugen/PhotoError.cpp
  tools/skingen/ConvertPictures.cpp
  tools/skingen/DVDCreatePictures.cpp
  tools/skingen/EditorPictures.cpp
  tools/skingen/MainFormPictures.cpp
  tools/skingen/ProfilePictures.cpp
  tools/skingen/TaskIcons.cpp
  workspace/editors/VideoClipForm.cpp
  workspace/preview/MediaPlayView.cpp
)
# The same in the test programs (vc_add_test sets them, where the program is made).
set(VC_TEST_UNITY_SKIP
  tests/dvd/menus/XCursorProbe.cpp
  tests/platform/gdi/BlitTest.cpp
  tests/platform/rtl/objects/ComponentTest.cpp
  tests/skin/ScreenPixel.cpp
  tests/workspace/batch/StartConvertTests.cpp
  tests/workspace/start/DesktopWindowsTest.cpp
  tests/workspace/tasks/TypingEndToEndTests.cpp
)
foreach(_src IN LISTS VC_UNITY_SKIP)
  # The property belongs to the folder whose CMakeLists.txt lists the source.
  get_filename_component(_dir ${PROJECT_SOURCE_DIR}/${_src} DIRECTORY)
  while(NOT EXISTS ${_dir}/CMakeLists.txt)
    get_filename_component(_dir ${_dir} DIRECTORY)
  endwhile()
  set_source_files_properties(${PROJECT_SOURCE_DIR}/${_src} DIRECTORY ${_dir}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
