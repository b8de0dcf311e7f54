# INI access, the configuration record and the log front end.
list(APPEND FOUNDATION_SOURCES
  IniConfig.cpp
  Log.cpp)
