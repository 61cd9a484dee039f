# The wizard's icon 128 and banner 129, drawn by our own generator: a blue tile with a waste
# bin. One description for every target that links the wizard's resource table.
include(${CMAKE_CURRENT_LIST_DIR}/../../tools/resgen/ResGen.cmake)

function(vantrel_wizard_images target)
  vantrel_embed_image(${target} ICON kVantrelIcon COLOUR 2F6FB2 GLYPH bin SIZES 16,24,32,48,256)
  vantrel_embed_image(${target} BANNER kVantrelBanner COLOUR 2F6FB2 GLYPH bin)
endfunction()
