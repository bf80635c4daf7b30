# Installing HueSampler like any Linux program, and its Debian package.
#   cmake --install build [--prefix DIR]   bin/huesampler, its .desktop entry, its icon in the
#                                          hicolor theme and its man page
#   cpack --config build/CPackConfig.cmake -G DEB
#                                          huesampler_<version>_<arch>.deb, which depends on the
#                                          Debian packages of the libraries and the font it uses
include(GNUInstallDirs)

if(NOT TARGET huesampler)
  return()
endif()

install(TARGETS huesampler RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The SDL2 host, which the program loads from ../lib/huesampler beside its own directory.
if(TARGET pm_host_sdl_module)
  install(TARGETS pm_host_sdl_module LIBRARY DESTINATION lib/huesampler)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/huesampler.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

configure_file(${PROJECT_SOURCE_DIR}/packaging/huesampler.1 ${CMAKE_BINARY_DIR}/packaging/huesampler.1 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/huesampler.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The icon is the shrink button's pointer (resource 100), drawn by the resource compiler at 32x32
# and, for dense screens, at 64x64.
set(HUESAMPLER_ICON_ART ${PROJECT_SOURCE_DIR}/resources/shrink.ptr.txt)
if(TARGET pmrc AND EXISTS ${HUESAMPLER_ICON_ART})
  set(icons)
  foreach(scale 1 2)
    math(EXPR px "32 * ${scale}")
    set(png ${CMAKE_BINARY_DIR}/packaging/icons/${px}x${px}/huesampler.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/icons/${px}x${px}
      COMMAND pmrc --png ${png} --scale ${scale} ${HUESAMPLER_ICON_ART}
      DEPENDS pmrc ${HUESAMPLER_ICON_ART}
      COMMENT "Drawing the ${px}x${px} icon"
      VERBATIM)
    list(APPEND icons ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${px}x${px}/apps)
  endforeach()
  add_custom_target(huesampler_icons ALL DEPENDS ${icons})
else()
  message(STATUS "huesampler: pmrc or the pointer art is missing; the icon is not installed")
endif()

# The Debian package. The libraries' packages come from dpkg-shlibdeps where it is installed
# (package dpkg-dev), with the versions the build machine's libraries need; the font, which no
# library link shows, is named here. Without dpkg-shlibdeps the list is written out.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME huesampler)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "HueSampler")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mix a colour with shaded push buttons")
set(CPACK_PACKAGE_DESCRIPTION
    "HueSampler shows a small Presentation Manager desktop in a window, with a program whose\n\
shaded push buttons step the red, green and blue parts of a colour. Its window system,\n\
graphics and controls are its own, drawn through SDL2 and FreeType.")
if(NOT CPACK_PACKAGE_CONTACT)
  set(CPACK_PACKAGE_CONTACT "HueSampler maintainers <huesampler@localhost>")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
else()
  set(sdl_dep "")
  if(PM_WITH_SDL2)
    set(sdl_dep "libsdl2-2.0-0 (>= 2.26.0), ")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1, ${sdl_dep}libfreetype6 (>= 2.10), libfontconfig1 (>= 2.12), libpng16-16 (>= 1.6), fonts-dejavu-core")
endif()
include(CPack)
