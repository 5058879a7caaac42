# velmo_embed_shaders(TARGET): a static library TARGET holding every file under shaders/ as text,
# so the program carries its own shader sources. The table is regenerated whenever a shader file
# changes, is added or is removed. Lookup: render/ShaderFiles.h.
function(velmo_embed_shaders target)
  set(root ${PROJECT_SOURCE_DIR}/shaders)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${root} ${root}/*)
  list(SORT files)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/EmbeddedShaders.cpp)
  set(inputs)
  foreach(file IN LISTS files)
    list(APPEND inputs ${root}/${file})
  endforeach()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DROOT=${root} "-DFILES=${files}" -DOUTPUT=${output}
            -P ${PROJECT_SOURCE_DIR}/cmake/WriteShaderTable.cmake
    DEPENDS ${inputs} ${PROJECT_SOURCE_DIR}/cmake/WriteShaderTable.cmake
    COMMENT "Embedding shader sources"
    VERBATIM)
  add_library(${target} STATIC ${output})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  velmo_target_options(${target})
endfunction()
