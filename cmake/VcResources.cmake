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
    COMMENT "Embedding resources ${name}"
    VERBATIM)
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()

# vc_program_resources(<out-var>)
# The program's own pictures and cursors (the diagram's "Rotate" and "Rotating", the list views'
# drag cursors, the picture view's hands "ImageHandleUp" and "ImageHandleDown" and the program's
# icon "MAINICON", the update window's "QZLiveUpdate" and the thumbnail view's "PhotoError", drawn by menugen) as the resource table `VcResources_program`; <out-var>
# receives the source.
function(vc_program_resources out_var)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/program_resources)
  set(cursors Rotate Rotating DragMultiIcon AutoScrollUp AutoScrollDown AutoScrollLeft AutoScrollRight
    ImageHandleUp ImageHandleDown)
  list(TRANSFORM cursors PREPEND ${dir}/)
  list(TRANSFORM cursors APPEND .cur)
  list(APPEND cursors ${dir}/MAINICON.ico ${dir}/QZLiveUpdate.ico ${dir}/PhotoError.png)
  add_custom_command(OUTPUT ${cursors}
    COMMAND ${VC_TOOL_ENV} $<TARGET_FILE:menugen> --cursors ${dir}
    DEPENDS menugen
    COMMENT "Drawing the program's cursors"
    VERBATIM)
  vc_embed_resources(program src ${cursors})
  set(${out_var} ${src} PARENT_SCOPE)
endfunction()
