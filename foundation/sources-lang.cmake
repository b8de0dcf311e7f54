# Language files, run-time translation, form streams as XML, XML form files, built-in forms.
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
list(APPEND FOUNDATION_SOURCES
  BuiltInForms.cpp
  FormXML.cpp
  LangMgr.cpp
  LangResource.cpp
  LangTranslate.cpp
  XFormReader.cpp
  XmlDoc.cpp)
list(APPEND FOUNDATION_LIBS PkgConfig::LIBXML2)
