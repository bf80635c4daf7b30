# Each layer of the window system shows its users its own headers and no others, so that an
# include of a layer above does not compile (scripts/check-layers says the same of the sources).
#
#   pm_layer_headers(TARGET DIR [PRIVATE])
#
# TARGET's users (and TARGET itself) see the headers directly in src/pm/DIR, as <pm/DIR/NAME.h>
# ("pm/DIR/NAME.h"), and nothing of its subdirectories, which are layers of their own (the seam
# src/pm/host and each host beneath it). DIR "." is the composition root's own src/pm/*.h. The
# headers are links in the build tree to the sources, remade at each configure; a new header is
# seen once the configure runs again (the glob asks for that). PRIVATE keeps them to TARGET.
function(pm_layer_headers target dir)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  if(dir STREQUAL ".")
    set(src ${PROJECT_SOURCE_DIR}/src/pm)
    set(dst ${root}/pm)
  else()
    set(src ${PROJECT_SOURCE_DIR}/src/pm/${dir})
    set(dst ${root}/pm/${dir})
  endif()
  file(GLOB headers CONFIGURE_DEPENDS ${src}/*.h)
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${dst})
  foreach(h ${headers})
    get_filename_component(name ${h} NAME)
    file(CREATE_LINK ${h} ${dst}/${name} SYMBOLIC)
  endforeach()
  set(scope PUBLIC)
  if(ARGV2 STREQUAL "PRIVATE")
    set(scope PRIVATE)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()
