# Media library bindings: real libraries from the program folder, and a stand-in processing
# library without some entries in a folder of its own.
add_library(engine_media_fake_dataprocess SHARED media/FakeDataProcess.cpp)
target_include_directories(engine_media_fake_dataprocess PRIVATE ${PROJECT_SOURCE_DIR}/platform)
set_target_properties(engine_media_fake_dataprocess PROPERTIES PREFIX "" SUFFIX ".so" OUTPUT_NAME QZ_DataProcess
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fake-media)
vc_add_test(engine_media_tests LABEL engine
  SOURCES media/MediaBindingTests.cpp media/SegmentTests.cpp media/DibImageTests.cpp media/DvdBindingTests.cpp
  LIBS engine dvdfixture)
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/media/MediaBindingTests.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  VC_FAKE_MEDIA_DIR="${CMAKE_BINARY_DIR}/tests/fake-media")
add_dependencies(engine_media_tests engine_media_fake_dataprocess qz_decmgr qz_dataprocess qz_converter qz_encmgr)
foreach(_lib qz_slidedecoder qz_imageproc qz_text qzburn dvdprobe)
  if(TARGET ${_lib})
    add_dependencies(engine_media_tests ${_lib})
  endif()
endforeach()
