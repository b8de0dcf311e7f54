# The batch window with its overwrite question and shut-down countdown, on the headless display
# with the batch library converting generated clips.
vc_add_test(workspace_batch_tests LABEL workspace
  SOURCES batch/BatchWindowTests.cpp batch/BatchQuestionTests.cpp batch/ConvertStartTests.cpp batch/StartConvertTests.cpp ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp
  LIBS workspace)
target_include_directories(workspace_batch_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_batch_tests vc_data qz_batchconvproc qz_decmgr qz_dataprocess qz_converter qz_encmgr
  qz_slidedecoder)

# On a real display (skipped without DISPLAY): the batch window in the middle of a run.
vc_add_test(workspace_batch_screen_tests LABEL workspace SCREEN
  SOURCES batch/BatchScreenTests.cpp ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp
  LIBS workspace)
target_include_directories(workspace_batch_screen_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_batch_screen_tests vc_data qz_batchconvproc qz_decmgr qz_dataprocess qz_converter
  qz_encmgr qz_slidedecoder)

# The whole program under Xvfb (skipped without DISPLAY): files dropped, MP4 picked, Start, the
# run to its end.
vc_add_test(workspace_batch_e2e_tests LABEL workspace SCREEN
  SOURCES batch/EndToEndTests.cpp batch/StartRefusalEndToEndTests.cpp batch/OverwriteEndToEndTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/common/XdndSource.cpp
  LIBS rtl X11)
target_include_directories(workspace_batch_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_batch_e2e_tests videoconverter vc_data vcscramble)
