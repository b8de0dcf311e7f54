# Conversion tasks: the task tree, sources, encode and edit parameters, task encoders.
list(APPEND ENGINE_SOURCES
  MediaTaskPro.cpp MediaTaskList.cpp MediaTaskSource.cpp MediaTaskParams.cpp MediaTaskEditParams.cpp
  MediaTaskEncoder.cpp)
list(APPEND ENGINE_LIBS foundation vcmediacore)
