# The file dialogs over a private session bus with a stub file chooser portal, and where
# they start.
pkg_check_modules(VCL_TEST_SDBUS REQUIRED IMPORTED_TARGET libsystemd)
add_executable(vcl_stub_portal StubPortal.cpp)
target_link_libraries(vcl_stub_portal PRIVATE PkgConfig::VCL_TEST_SDBUS)
set_target_properties(vcl_stub_portal PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
vc_add_test(vcl_portal_tests LABEL vcl SOURCES PortalDialogTest.cpp DialogFoldersTest.cpp VclTestInput.cpp LIBS vcl)
add_dependencies(vcl_portal_tests vcl_stub_portal)
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/PortalDialogTest.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  VC_STUB_PORTAL="$<TARGET_FILE:vcl_stub_portal>")
