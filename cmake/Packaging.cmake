# Installing HueSampler like any Linux program, and its Debian package.
#   cmake --install build [--prefix DIR]   bin/huesampler, its desktop entry, AppStream metadata,
#                                          icons in the hicolor theme, its man page, and the
#                                          licence and changes under share/doc/huesampler
#   cpack --config build/CPackConfig.cmake -G DEB
#                                          huesampler_<version>-<revision>_<arch>.deb, which
#                                          depends on the Debian packages of the libraries and
#                                          the font it uses
include(GNUInstallDirs)

# A browser build (scripts/web) is served as a page, not installed.
if(NOT TARGET huesampler OR EMSCRIPTEN)
  return()
endif()

# The release: its date goes into the man page, the AppStream release and the Debian changelog.
# Change both spellings with the project version.
set(HUESAMPLER_RELEASE_DATE 2026-12-22)
set(HUESAMPLER_RELEASE_DATE_RFC2822 "Tue, 22 Dec 2026 00:00:00 +0000")
# The project has no mail domain of its own: the maintainer's address is in the reserved domain
# .invalid (RFC 2606), which says so to any reader and which no mail will ever reach, and the
# AppStream id is the reverse of the same name. A packager with an address sets their own.
set(HUESAMPLER_MAINTAINER "HueSampler developers <maintainers@huesampler.invalid>"
    CACHE STRING "The package's maintainer, as Name <address>")
set(HUESAMPLER_APPSTREAM_ID invalid.huesampler.HueSampler)
set(HUESAMPLER_DEB_REVISION 1)
set(HUESAMPLER_DEB_VERSION ${PROJECT_VERSION}-${HUESAMPLER_DEB_REVISION})

set(pkg ${CMAKE_BINARY_DIR}/packaging)
set(docdir ${CMAKE_INSTALL_DATADIR}/doc/huesampler)
find_program(GZIP gzip REQUIRED)

# pm_gzip(SOURCE NAME): SOURCE, copied to packaging/NAME and compressed to packaging/NAME.gz the
# way Debian wants it (best compression, no name or time stamp inside); the .gz is returned in
# pm_gzipped.
set(pm_gzipped)
function(pm_gzip source name)
  add_custom_command(
    OUTPUT ${pkg}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${pkg}/${name}
    COMMAND ${GZIP} -9nf ${pkg}/${name}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  set(pm_gzipped ${pm_gzipped} ${pkg}/${name}.gz PARENT_SCOPE)
endfunction()

install(TARGETS huesampler RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The SDL2 host, which the program loads from PM_MODULE_DIR beside its own directory.
if(TARGET pm_host_sdl_module)
  install(TARGETS pm_host_sdl_module LIBRARY DESTINATION ${PM_MODULE_DIR})
endif()
# The AT-SPI bridge, loaded from there too, on its own thread, when a session bus is about.
if(TARGET pm_a11y_atspi_module)
  install(TARGETS pm_a11y_atspi_module LIBRARY DESTINATION ${PM_MODULE_DIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/huesampler.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${PROJECT_SOURCE_DIR}/packaging/huesampler.metainfo.xml.in
               ${pkg}/${HUESAMPLER_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${pkg}/${HUESAMPLER_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

configure_file(${PROJECT_SOURCE_DIR}/packaging/huesampler.1 ${pkg}/man/huesampler.1 @ONLY)
pm_gzip(${pkg}/man/huesampler.1 huesampler.1)
install(FILES ${pkg}/huesampler.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Licence and changes: the machine-readable copyright, the upstream changes as changelog.gz
# and the package's own changelog.Debian.gz, where Debian looks for them.
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.Debian.in ${pkg}/deb/changelog.Debian @ONLY)
pm_gzip(${pkg}/deb/changelog.Debian changelog.Debian)
pm_gzip(${PROJECT_SOURCE_DIR}/CHANGELOG.md changelog)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${pkg}/changelog.gz ${pkg}/changelog.Debian.gz
        DESTINATION ${docdir})

# Where a lintian check does not apply to a package built outside Debian, the package says why.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME huesampler)

# The icon is the shrink button's pointer (resource 100), drawn by the resource compiler in each
# size that task bars, menus and software centres ask of the hicolor theme. The sizes that are
# whole multiples of its 32x32 pixels repeat pixels; 48 takes the pixel under each centre and 16
# and 24 the colour that covers most of each pixel, so that every size stays pixel art with the
# art's own colours, never a blur. They are drawn at build time from the art, so that they can
# never disagree with it, and cost a fraction of a second.
set(HUESAMPLER_ICON_ART ${PROJECT_SOURCE_DIR}/resources/shrink.ptr.txt)
set(HUESAMPLER_ICON_SIZES 16 24 32 48 64 128 256)
set(icons)
if(TARGET pmrc AND EXISTS ${HUESAMPLER_ICON_ART})
  foreach(px ${HUESAMPLER_ICON_SIZES})
    set(png ${pkg}/icons/${px}x${px}/huesampler.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${pkg}/icons/${px}x${px}
      COMMAND pmrc --png ${png} --size ${px} ${HUESAMPLER_ICON_ART}
      DEPENDS pmrc ${HUESAMPLER_ICON_ART}
      COMMENT "Drawing the ${px}x${px} icon"
      VERBATIM)
    list(APPEND icons ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${px}x${px}/apps)
  endforeach()
else()
  message(STATUS "huesampler: pmrc or the pointer art is missing; the icons are not installed")
endif()
add_custom_target(huesampler_package_files ALL DEPENDS ${icons} ${pm_gzipped})

# The Debian package. The libraries' packages come from dpkg-shlibdeps where it is installed
# (package dpkg-dev), with the versions the build machine's libraries need; the font, which no
# library link shows, is named here. Without dpkg-shlibdeps the list is written out.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME huesampler)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${HUESAMPLER_DEB_REVISION})
set(CPACK_PACKAGE_VENDOR "the HueSampler developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mix a colour with shaded push buttons")
# Debian wants the lines of the long description under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "HueSampler steps the red, green and blue parts of a colour with shaded push\n\
buttons, and shrinks and grows its window with two more. It shows a small\n\
Presentation Manager desktop of its own in a window: the window system, its\n\
graphics and its controls are the program's, drawn through SDL2 and FreeType.\n\
Without a display it runs in memory and plays a script of input, screenshot\n\
and window-dump commands.")
set(CPACK_PACKAGE_CONTACT "${HUESAMPLER_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HUESAMPLER_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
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
