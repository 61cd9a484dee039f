# vantrel-resgen, the program that draws the kit's icons and banner, and the function that
# embeds one of its images into a program's target. Include this file from a program's
# CMakeLists.txt; the generator is defined once, whoever includes it first.
#
#   vantrel_embed_image(<target> ICON|BANNER <symbol> COLOUR <RRGGBB> GLYPH bin|arrow
#                       [SIZES 16,24,32,48,256])
#
# The target gets a generated source defining
#   extern const unsigned char <symbol>[];  extern const std::size_t <symbol>Size;
# with the bytes of the .ico (ICON) or .bmp (BANNER) file, which is also left beside it in
# the build folder under generated/.
include_guard(GLOBAL)

# A cross build runs the generator that the host's build made (VANTREL_HOST_TOOLS, see
# cmake/WindowsResources.cmake).
if(NOT CMAKE_CROSSCOMPILING AND NOT TARGET vantrel-resgen)
  add_executable(vantrel-resgen
    ${CMAKE_CURRENT_LIST_DIR}/ResGen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Canvas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageFiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IconArt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BannerArt.cpp)
  set_target_properties(vantrel-resgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endif()

function(vantrel_embed_image target kind symbol)
  cmake_parse_arguments(ARG "" "COLOUR;GLYPH;SIZES" "" ${ARGN})
  if(kind STREQUAL "ICON")
    set(subcommand icon)
    set(extension ico)
  elseif(kind STREQUAL "BANNER")
    set(subcommand banner)
    set(extension bmp)
  else()
    message(FATAL_ERROR "vantrel_embed_image: kind is ICON or BANNER, not '${kind}'")
  endif()
  if(NOT ARG_COLOUR OR NOT ARG_GLYPH)
    message(FATAL_ERROR "vantrel_embed_image: COLOUR and GLYPH are required")
  endif()
  set(sizes)
  if(ARG_SIZES)
    set(sizes --sizes ${ARG_SIZES})
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(generator vantrel-resgen)
  if(CMAKE_CROSSCOMPILING)
    set(generator ${VANTREL_HOST_TOOLS}/vantrel-resgen)
  endif()
  add_custom_command(
    OUTPUT ${dir}/${symbol}.cpp ${dir}/${symbol}.${extension}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${generator} ${subcommand} --colour ${ARG_COLOUR} --glyph ${ARG_GLYPH} ${sizes}
            --out ${dir}/${symbol}.${extension} --cpp ${dir}/${symbol}.cpp --symbol ${symbol}
    DEPENDS ${generator}
    COMMENT "Drawing ${symbol}.${extension}"
    VERBATIM)
  target_sources(${target} PRIVATE ${dir}/${symbol}.cpp)
endfunction()
