# The launcher's icon 128, drawn by the kit's own generator: a green tile with an arrow. One
# description for every target that links the launcher's resource table.
include(${CMAKE_CURRENT_LIST_DIR}/../../tools/resgen/ResGen.cmake)

function(vantrel_launcher_images target)
  vantrel_embed_image(${target} ICON kUninstallerIcon COLOUR 2E8B57 GLYPH arrow SIZES 16,24,32,48,256)
endfunction()
