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
# .invalid (RFC 2606), which says so to any reader and which no mail will ever reach. AppStream
# wants its id in reverse-DNS form, in lower case, under a top-level domain it knows, which
# .invalid is not: the id and the web addresses are under example.org, reserved by the same RFC
# for names that belong to no one. A packager with a domain and a site sets their own.
set(HUESAMPLER_MAINTAINER "HueSampler developers <maintainers@huesampler.invalid>"
    CACHE STRING "The package's maintainer, as Name <address>")
set(HUESAMPLER_APPSTREAM_ID org.example.huesampler CACHE STRING "The AppStream id, lower-case reverse DNS")
set(HUESAMPLER_HOMEPAGE "https://huesampler.example.org/" CACHE STRING "The project's web page (ends in /)")
set(HUESAMPLER_BUGTRACKER "https://huesampler.example.org/issues" CACHE STRING "Where bugs are reported")
# The screenshots are the project's own renderings (docs/*.png, drawn by the headless host and
# the web page's test), published beside the home page; their sizes come from the files.
set(shots ${PROJECT_SOURCE_DIR}/docs/screenshot.png ${PROJECT_SOURCE_DIR}/docs/web.png)
set(i 0)
foreach(shot ${shots})
  file(READ ${shot} ihdr OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING "${ihdr}" 0 8 w)
  string(SUBSTRING "${ihdr}" 8 8 h)
  math(EXPR HUESAMPLER_SCREENSHOT_WIDTH_${i} "0x${w}")
  math(EXPR HUESAMPLER_SCREENSHOT_HEIGHT_${i} "0x${h}")
  get_filename_component(name ${shot} NAME)
  set(HUESAMPLER_SCREENSHOT_URL_${i} "${HUESAMPLER_HOMEPAGE}screenshots/${name}")
  math(EXPR i "${i} + 1")
endforeach()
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
# Only the package carries it: lintian reads overrides from /usr/share/lintian/overrides, and a
# plain `cmake --install` (to /usr/local) leaves it out (pm_deb_files.cmake adds it in CPack's
# staging tree).
configure_file(${PROJECT_SOURCE_DIR}/cmake/pm_deb_files.cmake.in ${pkg}/pm_deb_files.cmake @ONLY)
set(CPACK_INSTALL_SCRIPTS ${pkg}/pm_deb_files.cmake)

# The binaries lose the .comment section on their way into an installation (the compilers'
# version strings, of no use at run time; Debian's own strip removes it too).
find_program(PM_OBJCOPY NAMES ${CMAKE_OBJCOPY} objcopy)
if(PM_OBJCOPY)
  set(pm_installed_binaries "${CMAKE_INSTALL_BINDIR}/huesampler")
  if(TARGET pm_host_sdl_module)
    list(APPEND pm_installed_binaries "${PM_MODULE_DIR}/$<TARGET_FILE_NAME:pm_host_sdl_module>")
  endif()
  if(TARGET pm_a11y_atspi_module)
    list(APPEND pm_installed_binaries "${PM_MODULE_DIR}/$<TARGET_FILE_NAME:pm_a11y_atspi_module>")
  endif()
  install(CODE "foreach(f ${pm_installed_binaries})
    set(p \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${f}\")
    execute_process(COMMAND \"${PM_OBJCOPY}\" --remove-section=.comment \"\${p}\" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR \"objcopy could not remove .comment from \${p}\")
    endif()
  endforeach()")
endif()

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
# (package dpkg-dev), with the versions the build machine's libraries need: the program's as
# Depends and the SDL2 host module's as Recommends (pm_cpack_config.cmake). The font, which no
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
buttons, and shrinks and grows its window with two more. Its window system,\n\
graphics and controls are the program's own, a small Presentation Manager:\n\
each of its windows is a window of the desktop, which the window manager and\n\
the task bar handle like any other, drawn straight on X11 or on a Wayland\n\
compositor (SDL2 is a third way, loaded only when asked for), with FreeType\n\
for its text. Keyboard and mouse reach everything, colour and font palettes\n\
included. Without a display it runs in memory and plays a script of input,\n\
screenshot and window-dump commands.")
set(CPACK_PACKAGE_CONTACT "${HUESAMPLER_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HUESAMPLER_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries the program loads by their sonames when it first needs them (shared_library.h):
# the linker records none of them, so dpkg-shlibdeps cannot see them, and they are named here.
set(PM_LOADED_DEPENDS "libfontconfig1 (>= 2.12.6)")
if(PM_WITH_X11 OR PM_WITH_WAYLAND)
  string(APPEND PM_LOADED_DEPENDS ", libxkbcommon0 (>= 0.5.0)")
endif()
if(PM_WITH_X11)
  string(APPEND PM_LOADED_DEPENDS ", libxkbcommon-x11-0 (>= 0.5.0), libxcb-xkb1")
endif()
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(pm_module_file "")
  if(TARGET pm_host_sdl_module)
    set(pm_module_file "$<TARGET_FILE:pm_host_sdl_module>")
  endif()
  # The AT-SPI bridge is loaded whenever a session bus is about: what it links is a Depends.
  set(pm_depends_modules "")
  if(TARGET pm_a11y_atspi_module)
    set(pm_depends_modules "$<TARGET_FILE:pm_a11y_atspi_module>")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/pm_cpack_config.cmake.in ${pkg}/pm_cpack_config.cmake.gen @ONLY)
  file(GENERATE OUTPUT ${pkg}/pm_cpack_config.cmake INPUT ${pkg}/pm_cpack_config.cmake.gen)
  set(CPACK_PROJECT_CONFIG_FILE ${pkg}/pm_cpack_config.cmake)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1, libfreetype6 (>= 2.10), ${PM_LOADED_DEPENDS}, libpng16-16 (>= 1.6), fonts-dejavu-core")
  if(PM_WITH_SDL2)
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsdl2-2.0-0 (>= 2.26.0)")
  endif()
endif()
include(CPack)
