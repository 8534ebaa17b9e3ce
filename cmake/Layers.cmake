# The product's folders are layers, each a library of its own that uses only
# itself and the layers below it (docs/layers.md). Two checks run with every
# build of the product:
# - includes: cmake/CheckLayers.cmake fails the build on a source of a layer
#   that includes a file of a higher layer (or of a folder outside the
#   product);
# - links (GCC and MinGW): each layer is also linked alone, as a shared
#   library of its own objects and the layers below it that must leave
#   nothing undefined, so a call upward fails to link.

# murvek_layers(LOWEST ... HIGHEST [EDGE folder USES header ...]): the
# layers' folder names, lowest first; each folder's library is
# murvek_<name>. The edge (an adapter to another host) may include only
# itself and the product headers listed after USES ('*' matches within a
# folder).
function(murvek_layers)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "EDGE" "USES")
  set(layerNames ${arg_UNPARSED_ARGUMENTS})
  set(stamp ${CMAKE_BINARY_DIR}/layers/includes.checked)
  set(sources)
  foreach(layer ${layerNames} ${arg_EDGE})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${layer}/*.cpp ${CMAKE_SOURCE_DIR}/${layer}/*.hpp)
    list(APPEND sources ${found})
  endforeach()
  string(REPLACE ";" "," layers "${layerNames}")
  string(REPLACE ";" "," uses "${arg_USES}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DLAYERS=${layers} -DSTAMP=${stamp}
            -DEDGE=${arg_EDGE} -DEDGE_USES=${uses}
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${sources} ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking that each layer includes only itself and the layers below it"
    VERBATIM)
  add_custom_target(murvek_layer_includes DEPENDS ${stamp})

  set(below)
  foreach(layer ${layerNames})
    set(lib murvek_${layer})
    target_include_directories(${lib} PUBLIC ${CMAKE_SOURCE_DIR})
    if(below)
      target_link_libraries(${lib} PUBLIC ${below})
    endif()
    add_dependencies(${lib} murvek_layer_includes)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      add_library(${lib}_alone SHARED $<TARGET_OBJECTS:${lib}>)
      target_link_libraries(${lib}_alone PRIVATE ${lib})
      if(NOT WIN32)
        target_link_options(${lib}_alone PRIVATE LINKER:--no-undefined)
      endif()
      set_target_properties(${lib}_alone PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layers
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layers
        ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layers)
    endif()
    set(below ${lib})
  endforeach()
endfunction()
