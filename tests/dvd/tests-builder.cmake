# The DVD authoring library and its driver, the burn thread, and a DVD built end to end.
vc_add_test(dvd_builder_tests LABEL dvd
  SOURCES builder/BurnThreadTests.cpp builder/DVDBuilderTests.cpp
  LIBS dvd)
add_dependencies(dvd_builder_tests dvdbuild qzburn qz_log)
