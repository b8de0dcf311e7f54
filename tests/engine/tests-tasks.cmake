# Conversion tasks: the task tree, sources, encode and edit parameters, on generated media.
vc_add_test(engine_tasks_tests LABEL engine
  SOURCES tasks/TaskModelTests.cpp tasks/TaskSourceTests.cpp tasks/TaskParamsTests.cpp
  LIBS engine dvdfixture)
target_include_directories(engine_tasks_tests PRIVATE ${PROJECT_SOURCE_DIR})
add_dependencies(engine_tasks_tests qz_decmgr qz_dataprocess qz_converter qz_encmgr dvdreader)
foreach(_lib qz_slidedecoder qz_imageproc qz_text dvdprobe)
  if(TARGET ${_lib})
    add_dependencies(engine_tasks_tests ${_lib})
  endif()
endforeach()
