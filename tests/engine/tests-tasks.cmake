# Conversion tasks: the task tree, sources, encode and edit parameters, on generated media.
vc_add_test(engine_tasks_tests LABEL engine
  SOURCES tasks/TaskModelTests.cpp tasks/TaskSourceTests.cpp tasks/TaskParamsTests.cpp
          tasks/TaskEditCallsTests.cpp tasks/TaskPlayerTests.cpp
  LIBS engine dvdfixture win)
target_include_directories(engine_tasks_tests PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests/platform/media)
add_dependencies(engine_tasks_tests qz_decmgr qz_dataprocess qz_converter qz_encmgr qz_player dvdreader)
foreach(_lib qz_slidedecoder qz_imageproc qz_text dvdprobe)
  if(TARGET ${_lib})
    add_dependencies(engine_tasks_tests ${_lib})
  endif()
endforeach()
# A processing library that records the calls it receives, in a folder of its own.
add_library(engine_tasks_recording_dataprocess SHARED tasks/RecordingDataProcess.cpp)
target_include_directories(engine_tasks_recording_dataprocess PRIVATE ${PROJECT_SOURCE_DIR}/platform)
target_link_libraries(engine_tasks_recording_dataprocess PRIVATE vcmediacore)
set_target_properties(engine_tasks_recording_dataprocess PROPERTIES PREFIX "" SUFFIX ".so"
  OUTPUT_NAME QZ_DataProcess LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/recording-media)
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/tasks/TaskEditCallsTests.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  VC_RECORDING_MEDIA_DIR="${CMAKE_BINARY_DIR}/tests/recording-media")
add_dependencies(engine_tasks_tests engine_tasks_recording_dataprocess)
