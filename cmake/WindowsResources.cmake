# Links a program's resources into a target of the Windows build, from the same resource table
# the Linux build registers at start-up.
#
#   vantrel_windows_resources(<target> <res sources...>)
#
# The res sources are the program's table (e.g. wizard/res/VantrelRes.cpp). The Linux build's
# tool for them (tools/rcgen, found in VANTREL_HOST_TOOLS) writes the table as a resource script
# with its icon, bitmap and manifest files; the resource compiler makes an object of it, which
# the target links: dialog templates, strings, icons, bitmaps, version information and the
# application manifest, as the loader and the resource functions read them.
include_guard(GLOBAL)

include(${CMAKE_CURRENT_LIST_DIR}/../tools/rcgen/RcGen.cmake)

set(VANTREL_HOST_TOOLS "" CACHE PATH "The Linux build's tools/ folder: resource generators run by the cross build")

function(vantrel_windows_resources target)
  set(sources ${ARGN})
  if(NOT sources)
    message(FATAL_ERROR "vantrel_windows_resources(${target}): name the program's res sources")
  endif()
  vantrel_rcgen_tool_name(tool ${sources})
  set(generator ${VANTREL_HOST_TOOLS}/${tool})
  if(NOT EXISTS ${generator})
    message(FATAL_ERROR "vantrel_windows_resources(${target}): ${generator} is missing. The Linux build makes it "
                        "(`make windows` builds vantrel-host-tools in build/default first); VANTREL_HOST_TOOLS names "
                        "its tools/ folder.")
  endif()
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/resources/${target})
  set(object ${dir}/${name}-resources.o)
  add_custom_command(
    OUTPUT ${object}
    BYPRODUCTS ${dir}/${name}.rc
    COMMAND ${generator} --out ${dir} --name ${name}
    COMMAND ${CMAKE_RC_COMPILER} --input-format=rc --output-format=coff --include-dir=${dir}
            --input=${dir}/${name}.rc --output=${object}
    DEPENDS ${generator} ${sources}
    COMMENT "Linking the resources of ${name}"
    VERBATIM)
  set_source_files_properties(${object} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  target_sources(${target} PRIVATE ${object})
endfunction()
