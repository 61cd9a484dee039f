# The resource-script tools: for each program, a host tool that links the program's resource
# table (its res sources and the images drawn for it) and writes it as a resource script for
# the Windows resource compiler (cmake/WindowsResources.cmake is the Windows side).
#
#   vantrel_resource_script_tool(<images function> <res sources...>)
#
# builds vantrel-rcgen-<stem of the first res source> into the build's tools/ folder; the
# images function (e.g. vantrel_wizard_images) draws the table's images into it.
include_guard(GLOBAL)

# The tool's name for a program's res sources; the Windows build finds the tool by it.
function(vantrel_rcgen_tool_name out)
  list(GET ARGN 0 first)
  get_filename_component(stem ${first} NAME_WE)
  set(${out} vantrel-rcgen-${stem} PARENT_SCOPE)
endfunction()

function(vantrel_resource_script_tool images)
  set(sources ${ARGN})
  if(NOT sources)
    message(FATAL_ERROR "vantrel_resource_script_tool: name the program's res sources")
  endif()
  vantrel_rcgen_tool_name(tool ${sources})
  add_executable(${tool} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Main.cpp ${sources})
  target_link_libraries(${tool} PRIVATE vantrel_rcgen)
  cmake_language(CALL ${images} ${tool})
  set_target_properties(${tool} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  add_dependencies(vantrel-host-tools ${tool})
endfunction()
