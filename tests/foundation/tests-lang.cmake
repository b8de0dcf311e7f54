# Languages, run-time translation, form streams as XML, XML form files, built-in forms.
vc_add_builtin_forms(LANG_TEST_FORMS
  FUNCTION RegisterLangTestForms
  FORMS ${CMAKE_CURRENT_LIST_DIR}/lang/TestForm.form)
# One library, so the test and the driver share the compiled forms.
add_library(foundation_lang_test_forms STATIC ${LANG_TEST_FORMS})
target_link_libraries(foundation_lang_test_forms PUBLIC foundation)

vc_add_test(foundation_lang_tests LABEL foundation
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/lang/LangTestComponents.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lang/LangMgrTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lang/LangTranslateTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lang/FormXMLTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lang/LangResourceTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lang/XFormReaderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lang/FormTextTest.cpp
    ${PROJECT_SOURCE_DIR}/tools/formc/FormText.cpp
  LIBS foundation_lang_test_forms foundation)
target_include_directories(foundation_lang_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/lang
  ${PROJECT_SOURCE_DIR}/tools/formc)

# Starts like the program with respect to languages, for the command-line switches.
add_executable(foundation_lang_driver ${CMAKE_CURRENT_LIST_DIR}/lang/LangDriver.cpp)
target_link_libraries(foundation_lang_driver PRIVATE foundation_lang_test_forms foundation)
set_target_properties(foundation_lang_driver PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(foundation_lang_tests foundation_lang_driver)
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/lang/LangResourceTest.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  LANG_DRIVER="$<TARGET_FILE:foundation_lang_driver>")
