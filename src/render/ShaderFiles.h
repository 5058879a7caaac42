#pragma once
// The shader sources built into the program: every file under shaders/, by its path there
// ("common/uniforms.glsl"). The table is generated at build time (cmake/EmbedShaders.cmake).

#include <span>
#include <string_view>

namespace velmo {

struct ShaderFile {
    std::string_view path;
    std::string_view text;
};

std::span<const ShaderFile> embeddedShaders();

} // namespace velmo
