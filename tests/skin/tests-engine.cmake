pkg_check_modules(SKINTEST_CAIRO REQUIRED IMPORTED_TARGET cairo)
vc_add_test(skin_engine_tests LABEL skin
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SkinModelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkinEngineTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkinDrawTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkinAnimatorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkinSliceTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DefaultSkinTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CommonFuncsTest.cpp
  LIBS skin PkgConfig::SKINTEST_CAIRO)
add_dependencies(skin_engine_tests vc_data skingen)
