# DVD menu templates, the diagram canvas, menu pages and the page manager.
vc_add_test(dvd_menu_tests LABEL dvd
  SOURCES menus/DVDMenuResTests.cpp menus/DiagramTests.cpp menus/MenuPageTests.cpp
  LIBS dvd)
add_dependencies(dvd_menu_tests qz_log vc_data)

pkg_check_modules(DVDTEST_X11 IMPORTED_TARGET x11)
pkg_check_modules(DVDTEST_CAIRO IMPORTED_TARGET cairo)
pkg_check_modules(DVDTEST_XFIXES IMPORTED_TARGET xfixes)
if(DVDTEST_X11_FOUND AND DVDTEST_XFIXES_FOUND)
  # The program's cursors, as the program embeds them.
  vc_program_resources(DVDTEST_RESOURCES)
  vc_add_test(dvd_screen_tests LABEL dvd SCREEN
    SOURCES menus/DiagramScreenTest.cpp menus/XCursorProbe.cpp ${PROJECT_SOURCE_DIR}/tests/controls/ScreenProbe.cpp
      ${DVDTEST_RESOURCES}
    LIBS dvd PkgConfig::DVDTEST_X11 PkgConfig::DVDTEST_XFIXES PkgConfig::DVDTEST_CAIRO)
endif()
