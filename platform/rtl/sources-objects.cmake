# Object model, containers, streams and form streams.
list(APPEND RTL_SOURCES
  Lists.cpp
  Streams.cpp
  TypInfo.cpp)
