# Object model, containers, streams and form streams.
list(APPEND RTL_SOURCES
  Collection.cpp
  Component.cpp
  FormLoading.cpp
  Lists.cpp
  Persistent.cpp
  Reader.cpp
  Streams.cpp
  StringList.cpp
  TypInfo.cpp
  Writer.cpp)
