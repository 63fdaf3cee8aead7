# Each layer of the program is one folder and one library. Its include root is a directory of
# its own in the build tree that holds nothing but a link to the layer's folder, under the name
# its includes use ("rules/value_rules.h"), so a target sees exactly the layers it links and an
# include that points up or sideways does not compile.
function(plenvo_layer_include_root target scope name)
  set(root ${PROJECT_BINARY_DIR}/include_roots/${target})
  get_filename_component(parent ${root}/${name} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${name})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${name} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# plenvo_add_layer(<target> <include name> SOURCES ... [DEPENDS <layers below>...])
function(plenvo_add_layer target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${target} ${ARG_SOURCES})
  plenvo_layer_include_root(${target} PUBLIC ${name})
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} PRIVATE plenvo_warnings)
endfunction()
