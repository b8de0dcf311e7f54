vc_add_test(skin_pictures_tests LABEL skin
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BlendTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NineGridTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BitmapUtilsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QuantizerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PictureTest.cpp
  LIBS skin)
