// The surface programs on the headless GL driver: every one of the 23 compiles and links from the
// embedded sources, and the bend mesh index buffer follows the geometry's triangle order.

#include "harness/GlContext.h"
#include "render/SurfacePipelines.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velmo {
namespace {

using SurfacePipelinesGl = test::GlTest;

TEST_F(SurfacePipelinesGl, EveryProgramCompilesAndLinks) {
    try {
        SurfacePipelines pipelines;
        for (int index = 0; index < SurfacePipelines::count; ++index) {
            GLint linked = GL_FALSE;
            glGetProgramiv(pipelines.program(index), GL_LINK_STATUS, &linked);
            EXPECT_TRUE(linked) << "program " << index;
        }
    } catch (const RendererError& error) {
        FAIL() << error.what();
    }
}

// The real sources with one file replaced (or removed, when `text` is empty).
std::vector<ShaderFile> replaced(std::string_view path, std::string_view text) {
    std::vector<ShaderFile> files;
    for (const auto& file : embeddedShaders())
        if (file.path != path) files.push_back(file);
    if (!text.empty()) files.push_back({path, text});
    return files;
}

std::string creationFailure(const std::vector<ShaderFile>& files) {
    try {
        SurfacePipelines pipelines(files);
    } catch (const RendererError& error) {
        return error.what();
    }
    return "";
}

TEST_F(SurfacePipelinesGl, AMissingOrBrokenShaderFailsCreationWithItsName) {
    EXPECT_EQ(creationFailure(replaced("surface.vert", "")), "shader file \"surface.vert\" is missing");
    EXPECT_EQ(creationFailure(replaced("effects/effects.glsl", "")),
              "shader file \"effects/effects.glsl\" is missing (included from surface.frag, line 17)");
    const std::string broken = creationFailure(
        replaced("effects/effects.glsl", "vec4 effectColor(vec2 uv) {\n  return nonsense;\n}\n"));
    EXPECT_NE(broken.find("shader \"surface.frag\" (#define PIPELINE 0) does not compile"), std::string::npos)
        << broken;
    EXPECT_NE(broken.find("effects/effects.glsl:2"), std::string::npos) << broken;
}

TEST(SurfaceMesh, CellsSplitAlongTheirRisingDiagonal) {
    const auto indices = SurfacePipelines::meshIndices();
    ASSERT_EQ(indices.size(), 6144u);
    EXPECT_EQ(sizeof indices, 12288u);
    // Cell (row 0, column 0), then cell (row 0, column 1), then the last cell (row 31, column 31).
    EXPECT_EQ((std::array<int, 6>{indices[0], indices[1], indices[2], indices[3], indices[4], indices[5]}),
              (std::array<int, 6>{0, 1, 33, 33, 1, 34}));
    EXPECT_EQ(indices[6], 1);
    const int a = 31 * 33 + 31;
    EXPECT_EQ((std::array<int, 6>{indices[6138], indices[6139], indices[6140], indices[6141], indices[6142],
                                  indices[6143]}),
              (std::array<int, 6>{a, a + 1, a + 33, a + 33, a + 1, a + 34}));
}

} // namespace
} // namespace velmo
