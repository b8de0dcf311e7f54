# Embedded resources looked up by name.
list(APPEND RTL_SOURCES Resources.cpp)
