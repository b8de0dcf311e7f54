# Batch conversion: the batch library through its binding, and the parallel scheduler.
vc_add_test(engine_batch_tests LABEL engine
  SOURCES batch/BatchEncoderTests.cpp batch/ParallelEncodeTests.cpp batch/PictureEditTests.cpp
          batch/OddSizeTests.cpp
  LIBS engine vcmediaff dvdfixture)
# The heap's settings and the kept huge blocks, measured on the allocator the program runs with.
vc_add_test(engine_heap_tests LABEL engine ALLOCATOR
  SOURCES batch/HeapTuningTests.cpp batch/HugeBlocksTests.cpp
  LIBS engine vcmediaff dvdfixture)
# The same heap where the user set the number of arenas (a program of its own: the C library
# keeps the number it first went by).
vc_add_test(engine_heap_arena_tests LABEL engine ALLOCATOR
  SOURCES batch/HeapArenaTests.cpp
  LIBS engine vcmediaff dvdfixture)
foreach(_t engine_batch_tests engine_heap_tests engine_heap_arena_tests)
  target_include_directories(${_t} PRIVATE ${PROJECT_SOURCE_DIR})
  add_dependencies(${_t} qz_batchconvproc qz_decmgr qz_dataprocess qz_encmgr qz_imageproc qz_log
    dvdreader dvdprobe qzburn)
endforeach()
