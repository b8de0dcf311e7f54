# The preview view with its crop frame and the main window's playback and snapshots, on the
# headless window layer with the player library.
# The DVD made at test time; built here too when the media tests are left out.
if(NOT TARGET dvdfixture)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/platform/media/dvdfixture ${CMAKE_BINARY_DIR}/tests/dvdfixture)
endif()
vc_add_test(workspace_preview_tests LABEL workspace
  SOURCES preview/CropControlTests.cpp preview/PreviewPlaybackTests.cpp preview/PlaybackMediaTests.cpp
          preview/MainWindowPreviewTest.cpp ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp
  LIBS workspace dvdfixture)
target_include_directories(workspace_preview_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_preview_tests qz_player qz_decmgr qz_dataprocess dvdreader vc_data)

# On a real display (skipped without DISPLAY): playing, a snapshot against the clip's frame, and a
# screenshot of the crop frame.
pkg_check_modules(PREVIEWTEST_X11 IMPORTED_TARGET x11)
pkg_check_modules(PREVIEWTEST_CAIRO IMPORTED_TARGET cairo)
if(PREVIEWTEST_X11_FOUND AND PREVIEWTEST_CAIRO_FOUND)
  vc_add_test(workspace_preview_screen_tests LABEL workspace SCREEN
    SOURCES preview/PreviewScreenTests.cpp ${PROJECT_SOURCE_DIR}/tests/controls/ScreenProbe.cpp
    LIBS workspace PkgConfig::PREVIEWTEST_X11 PkgConfig::PREVIEWTEST_CAIRO)
  target_include_directories(workspace_preview_screen_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media
    ${PROJECT_SOURCE_DIR}/tests/controls)
  add_dependencies(workspace_preview_screen_tests qz_player qz_decmgr qz_dataprocess)
endif()
foreach(_lib qz_slidedecoder qz_imageproc dvdprobe)
  if(TARGET ${_lib})
    add_dependencies(workspace_preview_tests ${_lib})
  endif()
endforeach()

# The main window previewing a clip on a real display (skipped without DISPLAY): a double-clicked
# row plays, its snapshot against the clip's frame, keys, full screen, and MainForm_preview.png
# among its shots.
vc_add_test(workspace_mainwin_preview_screen_tests LABEL workspace SCREEN
  SOURCES preview/MainWindowPreviewScreenTest.cpp ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp
  LIBS workspace)
target_include_directories(workspace_mainwin_preview_screen_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_mainwin_preview_screen_tests vc_data qz_player qz_decmgr qz_dataprocess)

# The running program's preview around a batch, by the user's input (skipped without DISPLAY).
vc_add_test(workspace_preview_e2e_tests LABEL workspace SCREEN
  SOURCES preview/PreviewEndToEndTests.cpp ${PROJECT_SOURCE_DIR}/tests/common/XdndSource.cpp
  LIBS rtl X11)
target_include_directories(workspace_preview_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_preview_e2e_tests videoconverter vc_data vcscramble)
