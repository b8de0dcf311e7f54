# The about and properties windows, on the headless display and (SCREEN) on Xvfb.
vc_add_test(workspace_small_tests LABEL workspace
  SOURCES small/PropertiesTest.cpp small/AboutTest.cpp small/EnglishFormsTest.cpp small/BuiltInFormsTest.cpp ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp
    ${PROJECT_SOURCE_DIR}/tools/scrambler/Scramble.cpp
  LIBS workspace)
target_include_directories(workspace_small_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media
  ${PROJECT_SOURCE_DIR}/tools/scrambler)
add_dependencies(workspace_small_tests vc_data qz_decmgr)
vc_add_test(workspace_small_screen_tests LABEL workspace SCREEN
  SOURCES small/SmallWindowsScreenTest.cpp ${PROJECT_SOURCE_DIR}/tools/scrambler/Scramble.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp
  LIBS workspace)
target_include_directories(workspace_small_screen_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media
  ${PROJECT_SOURCE_DIR}/tools/scrambler)
add_dependencies(workspace_small_screen_tests vc_data qz_decmgr)

# The shipped English file's "Forms" node is what the program's -MakeLangRes switch writes now
# (scripts/make-lang.sh regenerates it).
add_test(NAME workspace.LanguageFileFormsNode
  COMMAND langforms --check $<TARGET_FILE:videoconverter> ${PROJECT_SOURCE_DIR}/data/Languages/ENU.dat)
set_tests_properties(workspace.LanguageFileFormsNode PROPERTIES LABELS workspace)

# The whole program under Xvfb (skipped without DISPLAY): each window it opens closed by its close
# button, Esc and Cancel while the pointer rests on a hint, the program going on after each.
vc_add_test(workspace_close_windows_e2e_tests LABEL workspace SCREEN
  SOURCES small/CloseWindowsEndToEnd.cpp ${PROJECT_SOURCE_DIR}/tests/common/XdndSource.cpp
    ${PROJECT_SOURCE_DIR}/tests/common/WindowWatch.cpp
  LIBS rtl X11)
target_include_directories(workspace_close_windows_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_close_windows_e2e_tests videoconverter vc_data vcscramble dvdbuild qzburn)

# The whole program under seeded random keys, clicks and drags, window by window (skipped without
# DISPLAY): it must keep answering its window system and must not die. VC_RANDOM_SEED replays a
# round, VC_RANDOM_MINUTES makes each case a longer run (README). Each case has a display of its
# own, so the cases run beside each other.
vc_add_test(workspace_random_input_e2e_tests LABEL workspace
  SOURCES small/RandomInputEndToEnd.cpp ${PROJECT_SOURCE_DIR}/tests/common/XdndSource.cpp
    ${PROJECT_SOURCE_DIR}/tests/common/WindowWatch.cpp
  LIBS rtl X11)
target_include_directories(workspace_random_input_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_random_input_e2e_tests videoconverter vc_data vcscramble dvdbuild qzburn)

# The whole program among other windows (skipped without DISPLAY): keys let go elsewhere, Esc in
# a box with OK alone, and the picker closing on a click outside or another program's keyboard.
vc_add_test(workspace_other_windows_e2e_tests LABEL workspace SCREEN
  SOURCES small/OtherWindowsEndToEnd.cpp ${PROJECT_SOURCE_DIR}/tests/common/XdndSource.cpp
  LIBS rtl X11)
target_include_directories(workspace_other_windows_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_other_windows_e2e_tests videoconverter vc_data vcscramble)
