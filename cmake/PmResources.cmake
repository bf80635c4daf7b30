# pm_add_resources(<target> <script.rc>)
# Compiles a resource script with pmrc at build time into a resource table source and makes it
# the OBJECT library <target>. Link it into a program (or a test) to give that program its own
# resources; an object library is linked whole, so its table replaces the empty default.
# pmrc writes a depfile naming every file it read (the script, the headers it includes and the
# pointer art), so a change to any of them compiles the table again.
function(pm_add_resources target rcfile)
  get_filename_component(rc ${rcfile} ABSOLUTE)
  get_filename_component(rcdir ${rc} DIRECTORY)
  get_filename_component(name ${rc} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${name}_resources.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND pmrc -o ${out} -d ${out}.d ${rc}
    DEPENDS pmrc ${rc}
    DEPFILE ${out}.d
    WORKING_DIRECTORY ${rcdir}
    COMMENT "Compiling resources ${name}.rc"
    VERBATIM)
  add_library(${target} OBJECT ${out})
  target_link_libraries(${target} PRIVATE pm_res)
endfunction()
