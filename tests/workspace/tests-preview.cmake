# The preview view with its crop frame and the main window's playback and snapshots, on the
# headless window layer with the player library.
vc_add_test(workspace_preview_tests LABEL workspace
  SOURCES preview/CropControlTests.cpp preview/PreviewPlaybackTests.cpp
  LIBS workspace)
target_include_directories(workspace_preview_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_preview_tests qz_player qz_decmgr qz_dataprocess)
