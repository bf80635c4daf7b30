/*
 * The FreeType modules of the browser build: TrueType outlines (with their bytecode hints) from
 * the sfnt container, drawn by the anti-aliasing rasteriser. This is everything the window
 * system's text path uses natively, where the same TrueType face takes the same route through
 * the same code; the other font formats and renderers are left out of the download.
 */

FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
