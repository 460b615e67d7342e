# vst3_add_module(<target> [BUNDLE_NAME <name>] [OUTPUT_DIRECTORY <dir>] [RESOURCES <dir>]
#                 SOURCES <files>...)
#
# Builds a VST3 module as <dir>/<name>.vst3/Contents/x86_64-linux/<name>.so (dir defaults to
# the current binary folder, name to the target) exporting exactly GetPluginFactory,
# ModuleEntry and ModuleExit, and copies the RESOURCES folder's content into
# <name>.vst3/Contents/Resources/. The sources define GetPluginFactory, InitModule and
# DeinitModule; link further libraries with target_link_libraries(<target> PRIVATE ...).
# The bundle folder is left in the target property VST3_BUNDLE_DIR.
function(vst3_add_module target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "BUNDLE_NAME;OUTPUT_DIRECTORY;RESOURCES" "SOURCES")
  if(NOT ARG_BUNDLE_NAME)
    set(ARG_BUNDLE_NAME ${target})
  endif()
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(bundle "${ARG_OUTPUT_DIRECTORY}/${ARG_BUNDLE_NAME}.vst3")
  set(map "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/module.map")

  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE vst3_module vst3 ${CMAKE_DL_LIBS})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${ARG_BUNDLE_NAME}
    LIBRARY_OUTPUT_DIRECTORY "${bundle}/Contents/x86_64-linux"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    VST3_BUNDLE_DIR "${bundle}"
    LINK_DEPENDS "${map}")
  target_link_options(${target} PRIVATE
    "LINKER:--version-script=${map}" "LINKER:-z,defs")

  if(ARG_RESOURCES)
    get_filename_component(resources "${ARG_RESOURCES}" ABSOLUTE)
    add_custom_target(${target}_resources
      COMMAND ${CMAKE_COMMAND} -E make_directory "${bundle}/Contents/Resources"
      COMMAND ${CMAKE_COMMAND} -E copy_directory "${resources}" "${bundle}/Contents/Resources"
      COMMENT "Copying the resources of ${ARG_BUNDLE_NAME}.vst3"
      VERBATIM)
    add_dependencies(${target} ${target}_resources)
  endif()
endfunction()
