# FreeType for the browser build, compiled from the unpacked Debian source package that
# scripts/web puts in PM_FREETYPE_SOURCE_DIR: the version and the configuration (Debian's
# ftoption.h, with Debian's patches) of the native library, so glyphs come out identical. Only the
# modules that the text path uses are compiled and registered (web/freetype/pm_ftmodule.h).
set(PM_FREETYPE_SOURCE_DIR "" CACHE PATH "Unpacked FreeType source for the browser build")
if(NOT EXISTS "${PM_FREETYPE_SOURCE_DIR}/include/freetype/freetype.h")
  message(FATAL_ERROR "PM_FREETYPE_SOURCE_DIR does not hold FreeType's source; scripts/web unpacks it")
endif()
set(ft ${PM_FREETYPE_SOURCE_DIR})
add_library(freetype_web STATIC
  ${ft}/src/base/ftsystem.c
  ${ft}/src/base/ftinit.c
  ${ft}/src/base/ftdebug.c
  ${ft}/src/base/ftbase.c
  ${ft}/src/base/ftbitmap.c
  ${ft}/src/truetype/truetype.c
  ${ft}/src/sfnt/sfnt.c
  ${ft}/src/smooth/smooth.c)
target_include_directories(freetype_web SYSTEM PUBLIC ${ft}/include)
# Debian's configuration less what the page's face never asks for (web/freetype/pm_ftoption.h);
# whatever includes FreeType's headers sees the same configuration.
target_include_directories(freetype_web PUBLIC ${PROJECT_SOURCE_DIR}/web/freetype)
target_compile_definitions(freetype_web PRIVATE FT2_BUILD_LIBRARY "FT_CONFIG_MODULES_H=<pm_ftmodule.h>"
                           PUBLIC "FT_CONFIG_OPTIONS_H=<pm_ftoption.h>")
# FreeType's own code, not ours: its warnings are not ours to mend.
target_compile_options(freetype_web PRIVATE -w)
unset(ft)
