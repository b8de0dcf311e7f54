# Base classes and containers; wide file, path and command-line functions.
list(APPEND FOUNDATION_SOURCES
  FSClasses.cpp
  WideFileUtils.cpp
  WidePaths.cpp)
list(APPEND FOUNDATION_LIBS shell)
# The program's version, stamped from the project's, answers WideGetFileVersion.
if(NOT PROJECT_VERSION_TWEAK)
  set(_vc_tweak 0)
else()
  set(_vc_tweak ${PROJECT_VERSION_TWEAK})
endif()
set_source_files_properties(WidePaths.cpp PROPERTIES COMPILE_DEFINITIONS
  "VC_VERSION_MAJOR=${PROJECT_VERSION_MAJOR};VC_VERSION_MINOR=${PROJECT_VERSION_MINOR};VC_VERSION_PATCH=${PROJECT_VERSION_PATCH};VC_VERSION_TWEAK=${_vc_tweak}")
