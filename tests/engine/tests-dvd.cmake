# DVD structure reader, title-set analysis and burner binding over the real libraries.
vc_add_test(engine_dvd_tests LABEL engine
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DVDIFOInfoTest.cpp ${CMAKE_CURRENT_LIST_DIR}/VTSAnalysisTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/QzBurnerTest.cpp
  LIBS engine dvdfixture vcmediacore)
add_dependencies(engine_dvd_tests dvdreader vtslist qzburn dvdprobe)
