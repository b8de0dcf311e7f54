# The output-profile catalogue: its files, its model, the shipped data, and every shipped
# format converted end to end.
vc_add_test(workspace_profile_tests LABEL workspace
  SOURCES profiles/ProfileCatalogueTests.cpp
  LIBS workspace)
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/profiles/ProfileCatalogueTests.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  VC_PROFILEGEN="$<TARGET_FILE:profilegen>")
add_dependencies(workspace_profile_tests profilegen qz_encmgr vc_data)

vc_add_test(workspace_profile_convert_tests LABEL workspace
  SOURCES profiles/ProfileConvertTests.cpp
  LIBS workspace vcmediaff dvdfixture)
add_dependencies(workspace_profile_convert_tests qz_batchconvproc qz_decmgr qz_dataprocess qz_encmgr
  qz_imageproc qz_log vc_data)
