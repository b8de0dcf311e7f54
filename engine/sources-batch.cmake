# Batch conversion: the batch library binding, the task record and the parallel scheduler.
list(APPEND ENGINE_SOURCES MediaBatchEncoder.cpp MediaParallelEncode.cpp HeapTuning.cpp HugeBlocks.cpp)
list(APPEND ENGINE_LIBS foundation vcmediacore win)
