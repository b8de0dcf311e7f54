# Batch conversion: the batch library through its binding, and the parallel scheduler.
vc_add_test(engine_batch_tests LABEL engine
  SOURCES batch/BatchEncoderTests.cpp batch/ParallelEncodeTests.cpp batch/PictureEditTests.cpp
          batch/HeapTuningTests.cpp batch/HugeBlocksTests.cpp batch/OddSizeTests.cpp
  LIBS engine vcmediaff dvdfixture)
target_include_directories(engine_batch_tests PRIVATE ${PROJECT_SOURCE_DIR})
add_dependencies(engine_batch_tests qz_batchconvproc qz_decmgr qz_dataprocess qz_encmgr qz_imageproc qz_log
  dvdreader dvdprobe qzburn)
