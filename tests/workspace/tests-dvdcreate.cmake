# The DVD creation windows, on Xvfb (SCREEN).
vc_add_test(workspace_dvdcreate_screen_tests LABEL workspace SCREEN
  SOURCES dvdcreate/ConfirmEraseScreenTest.cpp ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp
  LIBS workspace)
target_include_directories(workspace_dvdcreate_screen_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_dvdcreate_screen_tests vc_data)

# The DVD creation window's arithmetic.
vc_add_test(dvdcreate_rules_tests LABEL dvd
  SOURCES dvdcreate/DVDCreateRulesTests.cpp
  LIBS workspace)

# The DVD creation window on the headless display, converting and building generated clips.
pkg_check_modules(VCDVDREADWS REQUIRED IMPORTED_TARGET dvdread)
vc_add_test(workspace_dvdcreate_tests LABEL workspace
  SOURCES dvdcreate/DVDCreateWindowTests.cpp ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp
  LIBS workspace PkgConfig::VCDVDREADWS)
target_include_directories(workspace_dvdcreate_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_dvdcreate_tests vc_data qz_batchconvproc qz_decmgr qz_dataprocess qz_converter
  qz_encmgr qz_slidedecoder qz_player qz_imageproc qz_log dvdbuild qzburn)

# On a real display (skipped without DISPLAY): the window driven by X input to a DVD folder, an
# image and a disc on the burner's pseudo-drive, read back with libdvdread.
vc_add_test(workspace_dvdcreate_e2e_tests LABEL workspace SCREEN
  SOURCES dvdcreate/DVDCreateEndToEndTests.cpp ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp
  LIBS workspace PkgConfig::VCDVDREADWS)
target_include_directories(workspace_dvdcreate_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_dvdcreate_e2e_tests vc_data qz_batchconvproc qz_decmgr qz_dataprocess qz_converter
  qz_encmgr qz_slidedecoder qz_player qz_imageproc qz_log dvdbuild qzburn)

# The whole program under Xvfb (skipped without DISPLAY): two clips dropped on the main window, the
# burn button, Next, and the DVD window driven to a DVD folder read back with libdvdread.
vc_add_test(workspace_dvdcreate_road_e2e_tests LABEL workspace SCREEN
  SOURCES dvdcreate/BurnRoadEndToEnd.cpp ${PROJECT_SOURCE_DIR}/tests/common/XdndSource.cpp
  LIBS rtl X11 PkgConfig::VCDVDREADWS)
target_include_directories(workspace_dvdcreate_road_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_dvdcreate_road_e2e_tests videoconverter vc_data vcscramble dvdbuild qzburn)

# The menu step in the whole program under Xvfb (skipped without DISPLAY): the preview's sound
# captured, a long label in the preview and on the disc, a DVD made with No Menu.
vc_add_test(workspace_dvdcreate_menu_e2e_tests LABEL workspace SCREEN
  SOURCES dvdcreate/MenuRoadEndToEnd.cpp ${PROJECT_SOURCE_DIR}/tests/common/XdndSource.cpp
  LIBS rtl X11 PkgConfig::VCDVDREADWS)
target_include_directories(workspace_dvdcreate_menu_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(workspace_dvdcreate_menu_e2e_tests videoconverter vc_data vcscramble dvdbuild qzburn)
