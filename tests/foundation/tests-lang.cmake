# Languages, run-time translation, form streams as XML, XML form files, built-in forms.
vc_add_builtin_forms(${CMAKE_CURRENT_BINARY_DIR}/LangTestForms.cpp
  FUNCTION RegisterLangTestForms
  FORMS ${CMAKE_CURRENT_LIST_DIR}/lang/TestForm.form)

vc_add_test(foundation_lang_tests LABEL foundation
  SOURCES
    ${CMAKE_CURRENT_BINARY_DIR}/LangTestForms.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lang/LangTestComponents.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lang/LangMgrTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lang/LangTranslateTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lang/FormXMLTest.cpp
  LIBS foundation)
target_include_directories(foundation_lang_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/lang)
