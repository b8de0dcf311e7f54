# The hooking tests need a second module whose imports are patched.
add_library(hookcaller SHARED ${CMAKE_CURRENT_LIST_DIR}/HookCaller.cpp)
target_link_libraries(hookcaller PRIVATE win)
set_target_properties(hookcaller PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
vc_add_test(skin_hook_tests LABEL skin
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ApiHookTest.cpp
  LIBS skin win hookcaller)
target_include_directories(skin_hook_tests PRIVATE ${PROJECT_SOURCE_DIR})
vc_add_test(skin_ncscroll_tests LABEL skin
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NCScrollBarTest.cpp
  LIBS skin win hookcaller)
target_include_directories(skin_ncscroll_tests PRIVATE ${PROJECT_SOURCE_DIR})
add_dependencies(skin_ncscroll_tests vc_data skingen)
vc_add_test(skin_form_tests LABEL skin
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SkinFormTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SkinFormFileTest.cpp
          ${PROJECT_SOURCE_DIR}/tests/platform/vcl/VclTestInput.cpp ${PROJECT_SOURCE_DIR}/tools/formc/FormText.cpp
  LIBS skin)
target_include_directories(skin_form_tests PRIVATE ${PROJECT_SOURCE_DIR})
add_dependencies(skin_form_tests vc_data skingen)
# On the real display: a skinned form from its file, shaped, dragged by its caption.
pkg_check_modules(SKINSCREEN_X11 IMPORTED_TARGET x11)
vc_add_test(skin_form_screen_tests LABEL skin SCREEN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SkinFormScreenTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FormBehaviourScreenTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScreenPixel.cpp
  LIBS skin PkgConfig::SKINSCREEN_X11)
target_include_directories(skin_form_screen_tests PRIVATE ${PROJECT_SOURCE_DIR})
add_dependencies(skin_form_screen_tests vc_data skingen)
