# Each layer of the window system shows its users its own headers and no others, so that an
# include of a layer above does not compile (scripts/check-layers says the same of the sources).
#
#   pm_layer_headers(TARGET DIR [PRIVATE] [CLIENT HEADER...])
#
# TARGET's users (and TARGET itself) see the headers directly in src/pm/DIR, as <pm/DIR/NAME.h>
# ("pm/DIR/NAME.h"), and nothing of its subdirectories, which are layers of their own (the seam
# src/pm/host and each host beneath it). DIR "." is the composition root's own src/pm/*.h. The
# headers are links in the build tree to the sources, remade at each configure; a new header is
# seen once the configure runs again (the glob asks for that). PRIVATE keeps them to TARGET.
#
# CLIENT names the only headers of DIR that TARGET's users see (the window manager shows the
# window system's classes its class interface, not its internals); TARGET itself sees them all,
# and so does whoever links the interface library TARGET_internals (the composition root).
function(pm_layer_headers target dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "PRIVATE" "" "CLIENT")
  if(dir STREQUAL ".")
    set(src ${PROJECT_SOURCE_DIR}/src/pm)
    set(sub pm)
  else()
    set(src ${PROJECT_SOURCE_DIR}/src/pm/${dir})
    set(sub pm/${dir})
  endif()
  file(GLOB headers CONFIGURE_DEPENDS ${src}/*.h)

  # _pm_link_headers(ROOT NAMES...): ROOT/SUB/NAME links to the sources, nothing else there.
  function(_pm_link_headers root)
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root}/${sub})
    foreach(h ${ARGN})
      get_filename_component(name ${h} NAME)
      file(CREATE_LINK ${h} ${root}/${sub}/${name} SYMBOLIC)
    endforeach()
  endfunction()

  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  if(NOT arg_CLIENT)
    _pm_link_headers(${root} ${headers})
    set(scope PUBLIC)
    if(arg_PRIVATE)
      set(scope PRIVATE)
    endif()
    target_include_directories(${target} ${scope} ${root})
    return()
  endif()

  set(client)
  foreach(name ${arg_CLIENT})
    if(NOT EXISTS ${src}/${name})
      message(FATAL_ERROR "pm_layer_headers(${target}): no header ${dir}/${name}")
    endif()
    list(APPEND client ${src}/${name})
  endforeach()
  _pm_link_headers(${root} ${client})
  _pm_link_headers(${root}_internals ${headers})
  target_include_directories(${target} PRIVATE ${root}_internals INTERFACE ${root})
  add_library(${target}_internals INTERFACE)
  target_include_directories(${target}_internals INTERFACE ${root}_internals)
  target_link_libraries(${target}_internals INTERFACE ${target})
endfunction()
