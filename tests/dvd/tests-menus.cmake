# DVD menu templates, the diagram canvas, menu pages and the page manager.
vc_add_test(dvd_menu_tests LABEL dvd
  SOURCES menus/DVDMenuResTests.cpp menus/DiagramTests.cpp menus/MenuPageTests.cpp
  LIBS dvd)
add_dependencies(dvd_menu_tests qz_log vc_data)
