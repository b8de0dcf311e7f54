# The skin reader's fuzz target, replayed over its corpus and a fixed series of mutations.
vc_add_test(skin_fuzz_tests LABEL skin
  SOURCES
    ${PROJECT_SOURCE_DIR}/fuzz/SkinReaderFuzz.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fuzz/SkinReaderFuzzReplay.cpp
  LIBS skin)
