# vc_embed_resources(<name> <out-var> <files...>)
# Generates a source that holds the files as resources named after them (without the
# extension) and defines `const TResourceEntry* VcResources_<name>(size_t& Count)`; the program
# hands the table to RegisterResources at start. <out-var> receives the generated source.
set(VC_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedResources.cmake)
function(vc_embed_resources name out_var)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/resources_${name}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DNAME=${name} "-DFILES=${ARGN}" -P ${VC_EMBED_SCRIPT}
    DEPENDS ${ARGN} ${VC_EMBED_SCRIPT}
    COMMENT "Embedding resources ${name}")
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()
