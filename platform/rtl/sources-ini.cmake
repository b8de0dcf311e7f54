# INI engine: the private-profile calls.
list(APPEND RTL_SOURCES Profile.cpp)
