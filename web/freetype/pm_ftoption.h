/*
 * FreeType's configuration in the browser build: Debian's own (ftoption.h, with Debian's patches),
 * less what the page's one face never asks for. DejaVu Sans, cut for the page, is a plain
 * TrueType file (glyf outlines, bytecode hints, Unicode cmaps of format 4): it has no variations,
 * no embedded bitmaps (which the text path does not load either: FT_LOAD_NO_BITMAP), no colour
 * layers, no SVG glyphs and no BDF properties, it is not compressed (WOFF, gzip) nor in a Mac
 * resource fork, and nothing asks for its glyph names or its PostScript name. Its glyphs take the
 * same route through the same code as natively; the rest stays out of the download.
 */
#include <freetype/config/ftoption.h>

#undef FT_CONFIG_OPTION_USE_LZW
#undef FT_CONFIG_OPTION_USE_ZLIB
#undef FT_CONFIG_OPTION_POSTSCRIPT_NAMES
#undef FT_CONFIG_OPTION_ADOBE_GLYPH_LIST
#undef FT_CONFIG_OPTION_MAC_FONTS
#undef FT_CONFIG_OPTION_GUESSING_EMBEDDED_RFORK
#undef FT_CONFIG_OPTION_INCREMENTAL
#undef FT_CONFIG_OPTION_SVG
#undef TT_CONFIG_OPTION_EMBEDDED_BITMAPS
#undef TT_CONFIG_OPTION_COLOR_LAYERS
#undef TT_SUPPORT_COLRV1
#undef TT_CONFIG_OPTION_POSTSCRIPT_NAMES
#undef TT_CONFIG_OPTION_GX_VAR_SUPPORT
#undef TT_CONFIG_OPTION_BDF
#undef TT_CONFIG_CMAP_FORMAT_0
#undef TT_CONFIG_CMAP_FORMAT_2
#undef TT_CONFIG_CMAP_FORMAT_6
#undef TT_CONFIG_CMAP_FORMAT_8
#undef TT_CONFIG_CMAP_FORMAT_10
#undef TT_CONFIG_CMAP_FORMAT_12
#undef TT_CONFIG_CMAP_FORMAT_13
#undef TT_CONFIG_CMAP_FORMAT_14
