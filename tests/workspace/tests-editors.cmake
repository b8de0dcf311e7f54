# The video editor and the clip editor on the headless display, over generated clips.
vc_add_test(workspace_editors_tests LABEL workspace
  SOURCES editors/VideoEditFormTest.cpp editors/VideoClipFormTest.cpp editors/VideoClipListTest.cpp
    editors/VideoEditMarksTest.cpp
    editors/EditorFilesTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp
  LIBS workspace)
target_include_directories(workspace_editors_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_editors_tests vc_data qz_player qz_decmgr qz_dataprocess)
# The real program with both editors, driven by synthetic input on the display.
vc_add_test(workspace_editors_e2e_tests LABEL workspace SCREEN
  SOURCES editors/EditorsEndToEndTest.cpp ${PROJECT_SOURCE_DIR}/tests/common/XdndSource.cpp
  LIBS rtl X11)
target_include_directories(workspace_editors_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_editors_e2e_tests videoconverter vc_data vcscramble)
# The clip editor's rows given room and shot on the display; a burst of crop keys and numbers
# typed into the crop edits in the video editor.
vc_add_test(workspace_editors_screen_tests LABEL workspace SCREEN
  SOURCES editors/ClipListScreenTest.cpp editors/CropBurstScreenTest.cpp ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp
  LIBS workspace)
target_include_directories(workspace_editors_screen_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_editors_screen_tests vc_data qz_player qz_decmgr qz_dataprocess)
# The clip editor's range taken from its player, in the real program on the display.
vc_add_test(workspace_cliprange_e2e_tests LABEL workspace SCREEN
  SOURCES editors/ClipRangeEndToEndTest.cpp ${PROJECT_SOURCE_DIR}/tests/common/XdndSource.cpp
  LIBS rtl X11)
target_include_directories(workspace_cliprange_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_cliprange_e2e_tests videoconverter vc_data vcscramble)
# A watermark as large as the output in the real program: its place greys and the editor keeps
# answering the keys and clicks that reach it, with and without a window manager.
vc_add_test(workspace_mark_e2e_tests LABEL workspace SCREEN
  SOURCES editors/MarkAsLargeAsTheOutputEndToEnd.cpp ${PROJECT_SOURCE_DIR}/tests/common/XdndSource.cpp
  LIBS rtl X11)
target_include_directories(workspace_mark_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_mark_e2e_tests videoconverter vc_data vcscramble)
