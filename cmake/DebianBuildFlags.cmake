# Debian's build flags (dpkg-buildflags, from dpkg-dev) for a build that is to be installed or
# packaged: the hardening of the compiler and linker (stack protector, fortified functions,
# format checks, read-only relocations bound at start-up) and file-prefix maps for
# reproducibility. The release preset turns this on; DEB_BUILD_MAINT_OPTIONS in the environment
# chooses other features, else all hardening features are on. CMake's flags for the build type
# come after these, so -O3 of a Release build stays.
option(PM_DPKG_BUILDFLAGS "Compile and link with the flags of Debian's dpkg-buildflags" OFF)
if(NOT PM_DPKG_BUILDFLAGS)
  return()
endif()

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
  message(FATAL_ERROR "PM_DPKG_BUILDFLAGS=ON, but dpkg-buildflags is not installed: install the Debian "
                      "package dpkg-dev, or configure with -DPM_DPKG_BUILDFLAGS=OFF")
endif()
if(DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
  set(pm_maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
else()
  set(pm_maint_options "hardening=+all")
endif()
foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${pm_maint_options}" ${DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE pm_dpkg_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${rc})")
  endif()
endforeach()
string(APPEND CMAKE_C_FLAGS " ${pm_dpkg_CPPFLAGS} ${pm_dpkg_CFLAGS}")
string(APPEND CMAKE_CXX_FLAGS " ${pm_dpkg_CPPFLAGS} ${pm_dpkg_CXXFLAGS}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${pm_dpkg_LDFLAGS}")
string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${pm_dpkg_LDFLAGS}")
# Modules too (the SDL2 host, loaded with dlopen): bound at load (-z now) and read-only after it.
string(APPEND CMAKE_MODULE_LINKER_FLAGS " ${pm_dpkg_LDFLAGS}")
message(STATUS "dpkg-buildflags (${pm_maint_options}): ${pm_dpkg_CPPFLAGS} ${pm_dpkg_CXXFLAGS} ${pm_dpkg_LDFLAGS}")
