#pragma once
// Assembles one shader stage from the embedded sources: the version line, a prelude of defines,
// then the named file with its `#include "path"` lines replaced by the files they name. A path is
// looked up next to the including file first, then from the shaders/ root; each file is included
// once per stage, so shared headers may be included from several places.

#include "render/ShaderFiles.h"

#include <span>
#include <string>
#include <vector>

namespace velmo {

struct AssembledShader {
    std::string text;               // the source handed to the compiler
    std::vector<std::string> files; // `#line` source-string number k names files[k]
    std::string error;              // empty when assembly succeeded
};

// `prelude` goes right after the version line (for instance "#define PIPELINE 3\n").
AssembledShader assembleShader(std::string_view path, std::string_view prelude,
                               std::span<const ShaderFile> files = embeddedShaders());

// Rewrites the "0(12)" / "0:12" source references of a compiler log into "path:12".
std::string describeLog(std::string_view log, const std::vector<std::string>& files);

} // namespace velmo
