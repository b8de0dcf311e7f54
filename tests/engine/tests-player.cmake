# The preview player through its binding, on the headless window layer.
vc_add_test(engine_player_tests LABEL engine
  SOURCES player/MediaPlayerTests.cpp
  LIBS engine win)
target_include_directories(engine_player_tests PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(engine_player_tests qz_player qz_decmgr qz_dataprocess)

# On a real display (skipped without DISPLAY).
pkg_check_modules(PLAYERTEST_X11 IMPORTED_TARGET x11)
if(PLAYERTEST_X11_FOUND)
  vc_add_test(engine_player_x11_tests LABEL engine SCREEN
    SOURCES player/PlayerX11Tests.cpp
    LIBS engine win PkgConfig::PLAYERTEST_X11)
  target_include_directories(engine_player_x11_tests PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests/platform/media)
  add_dependencies(engine_player_x11_tests qz_player qz_decmgr qz_dataprocess)
endif()

# Sound through a clock the test moves and through SDL2's disk driver (its own program: the
# driver is chosen once per process).
vc_add_test(engine_player_sound_tests LABEL engine
  SOURCES player/PlayerSoundTests.cpp
  LIBS engine win)
target_include_directories(engine_player_sound_tests PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(engine_player_sound_tests qz_player qz_decmgr qz_dataprocess)
