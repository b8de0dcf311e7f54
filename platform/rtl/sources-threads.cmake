# Threads, locks, dates and dynamic libraries.
list(APPEND RTL_SOURCES
  DateUtils.cpp
  DynLibs.cpp
  SyncObjs.cpp
  Processors.cpp
  Threads.cpp)
