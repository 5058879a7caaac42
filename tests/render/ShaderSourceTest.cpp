// Assembling shader stages from the embedded files: includes, include-once, missing files, and
// compiler logs turned back into file paths.

#include "render/ShaderSource.h"

#include <array>
#include <gtest/gtest.h>

namespace velmo {
namespace {

// a.glsl asks for b.glsl twice, once by its name beside the includer and once by its path from the
// root, the first with spaces around the #. Both spellings must lead to the same file, or
// include-once would let it in twice.
const std::array<ShaderFile, 5> files{{
    {"main.frag", "#include \"common/a.glsl\"\nvoid main() {}\n"},
    {"common/a.glsl", "  #  include \"b.glsl\"\nfloat a;\n#include \"common/b.glsl\"\n"},
    {"common/b.glsl", "float b;\n"},
    {"broken.frag", "#include \"common/none.glsl\"\n"},
    {"effects/up.glsl", "#include \"../common/b.glsl\"\n"},
}};

TEST(ShaderSource, InlinesIncludesOnceAfterVersionAndPrelude) {
    const auto shader = assembleShader("main.frag", "#define PIPELINE 3\n", files);
    ASSERT_EQ(shader.error, "");
    EXPECT_EQ(shader.text, "#version 450 core\n#define PIPELINE 3\n"
                           "#line 1 0\n"
                           "#line 1 1\n"
                           "#line 1 2\nfloat b;\n"
                           "#line 2 1\nfloat a;\n"
                           "#line 4 1\n"
                           "#line 2 0\nvoid main() {}\n");
    EXPECT_EQ(shader.files, (std::vector<std::string>{"main.frag", "common/a.glsl", "common/b.glsl"}));
}

TEST(ShaderSource, ResolvesBesideTheIncluderAndAboveIt) {
    const auto shader = assembleShader("effects/up.glsl", "", files);
    ASSERT_EQ(shader.error, "");
    EXPECT_NE(shader.text.find("float b;"), std::string::npos);
}

TEST(ShaderSource, MissingFilesAreNamed) {
    EXPECT_EQ(assembleShader("nothing.frag", "", files).error, "shader file \"nothing.frag\" is missing");
    const auto broken = assembleShader("broken.frag", "", files);
    EXPECT_EQ(broken.error,
              "shader file \"common/none.glsl\" is missing (included from broken.frag, line 1)");
    // A failed include leaves no partial text, so error and text are never both filled here.
    EXPECT_EQ(broken.text, "");
}

TEST(ShaderSource, LogsNameTheFiles) {
    const std::vector<std::string> names{"surface.frag", "effects/trace.glsl"};
    // Two log styles are read: index:line(column) and, below, index(line). Index 1 picks names[1],
    // so "1:12(7)" becomes effects/trace.glsl:12:7.
    EXPECT_EQ(describeLog("1:12(7): error: `x' undeclared\n0:3(1): error: y\n", names),
              "effects/trace.glsl:12:7: error: `x' undeclared\nsurface.frag:3:1: error: y\n");
    EXPECT_EQ(describeLog("0(4) : error C1008\n", names), "surface.frag:4 : error C1008\n");
    // Index 7 lies past the two names, so the line passes through unchanged.
    EXPECT_EQ(describeLog("7:1(1): error\n", names), "7:1(1): error\n");
}

TEST(ShaderSource, EveryEmbeddedSurfaceStageAssembles) {
    for (const char* path : {"surface.vert", "surface.frag"}) {
        const auto shader = assembleShader(path, "#define PIPELINE 0\n");
        EXPECT_EQ(shader.error, "") << path;
        EXPECT_NE(shader.text.find("layout(std140, binding = 0) uniform Surface"), std::string::npos) << path;
    }
}

} // namespace
} // namespace velmo
