# The DVD authoring library and its driver, the burn thread, and a DVD built end to end.
vc_add_test(dvd_builder_tests LABEL dvd
  SOURCES builder/BurnThreadTests.cpp builder/DVDBuilderTests.cpp
  LIBS dvd vcmediaff)
add_dependencies(dvd_builder_tests dvdbuild qzburn qz_log)

pkg_check_modules(VCDVDREADTEST REQUIRED IMPORTED_TARGET dvdread)
vc_add_test(dvd_end_to_end_tests LABEL dvd
  SOURCES builder/DVDEndToEndTests.cpp
  LIBS dvd workspace vcmediaff PkgConfig::VCDVDREADTEST)
add_dependencies(dvd_end_to_end_tests dvdbuild qzburn dvdreader dvdprobe qz_batchconvproc qz_decmgr
  qz_dataprocess qz_encmgr qz_imageproc qz_log vc_data)
