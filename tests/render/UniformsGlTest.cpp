// The C++ uniform block against the shaders' own: the GL driver compiles the shared header and
// reports where it put every member, and a compute pass reads back values the C++ side wrote.

#include "harness/GlContext.h"
#include "render/ShaderFiles.h"
#include "render/Uniforms.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velmo {
namespace {

// The header as the program ships it.
std::string uniformsHeader() {
    for (const ShaderFile& file : embeddedShaders())
        if (file.path == "common/uniforms.glsl") return std::string(file.text);
    // SetUp turns this empty result into a test failure that names the header.
    return {};
}

// Links one program from a single stage; the log comes back through `log` on failure.
GLuint link(GLenum stage, const std::string& source, std::string& log) {
    // Zero-filled, so the log is a valid empty string even if the driver writes nothing. Longer
    // logs are cut to fit.
    char buffer[4096] = {};
    const char* text = source.c_str();
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glGetShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
        log = buffer;
        // Every failing path deletes what it created and returns 0, which GL never uses as a
        // program name.
        glDeleteShader(shader);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    // An attached shader is only marked for deletion and goes away with the program. Doing it
    // before the link check covers both outcomes.
    glDeleteShader(shader);
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    glGetProgramInfoLog(program, sizeof buffer, nullptr, buffer);
    log = buffer;
    glDeleteProgram(program);
    return 0;
}

// Every member of the block, as the GL names it, with the C++ offset and how many floats the
// shader below copies out of it (a mat3 gives nine, the padding of its columns is not readable).
struct Member {
    // Members of a named block are looked up by the block's name, "Surface", and not by the
    // instance name u that the shader uses. Arrays are named by their first element.
    const char* name;
    std::size_t offset;
    // The value 16 also tells the layout test that the member is an array of four vectors.
    int floats;
};
// The order matters twice: copyProgram writes the members in this sequence, and the layout test
// expects the matrix at index 0. A new member needs an entry here, a copy in the shader and its
// share of copiedFloats.
const Member members[] = {
    {"Surface.warp", offsetof(Uniforms, warp), 9},
    {"Surface.top", offsetof(Uniforms, top), 4},
    {"Surface.bottom", offsetof(Uniforms, bottom), 4},
    {"Surface.center", offsetof(Uniforms, center), 4},
    {"Surface.tintAspect", offsetof(Uniforms, tintAspect), 4},
    {"Surface.params", offsetof(Uniforms, params), 4},
    {"Surface.mode", offsetof(Uniforms, mode), 4},
    {"Surface.starts", offsetof(Uniforms, starts), 4},
    {"Surface.spans", offsetof(Uniforms, spans), 4},
    {"Surface.bands", offsetof(Uniforms, bands), 4},
    {"Surface.wave[0]", offsetof(Uniforms, wave), 16},
    {"Surface.echo[0]", offsetof(Uniforms, echo), 16},
    {"Surface.low[0]", offsetof(Uniforms, low), 16},
    {"Surface.middle[0]", offsetof(Uniforms, middle), 16},
    {"Surface.upper[0]", offsetof(Uniforms, upper), 16},
    {"Surface.mapping", offsetof(Uniforms, mapping), 4},
};
// 9 for the matrix, 36 for nine vectors, 80 for five arrays and 4 for the mapping: 129.
constexpr int copiedFloats = 9 + 9 * 4 + 5 * 16 + 4;

// Copies every member, component by component and in the order of `members`, into `copy`, and
// touches the cut array so that the storage block is active too.
const char* copyProgram = R"(
layout(local_size_x = 1) in;
layout(std430, binding = 2) writeonly buffer Copy { float copy[]; };

void main() {
    int n = 0;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) copy[n++] = u.warp[c][r];
    vec4 single[9] = vec4[](u.top, u.bottom, u.center, u.tintAspect, u.params, u.mode, u.starts, u.spans,
                            u.bands);
    for (int i = 0; i < 9; ++i)
        for (int k = 0; k < 4; ++k) copy[n++] = single[i][k];
    for (int k = 0; k < 16; ++k) copy[n++] = PACKED16(u.wave, k);
    for (int k = 0; k < 16; ++k) copy[n++] = PACKED16(u.echo, k);
    for (int k = 0; k < 16; ++k) copy[n++] = PACKED16(u.low, k);
    for (int k = 0; k < 16; ++k) copy[n++] = PACKED16(u.middle, k);
    for (int k = 0; k < 16; ++k) copy[n++] = PACKED16(u.upper, k);
    for (int k = 0; k < 4; ++k) copy[n++] = u.mapping[k];
    copy[n] = cuts[0].x + cuts[0].y;
}
)";

// Builds the copy program afresh for each test. The same program serves the layout queries and the
// read-back, because it uses every listed member and the cut array, which keeps them active and
// therefore visible to the queries.
class SurfaceBlock : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // An ASSERT in the base SetUp only returns from that function, so its failure has to be
        // checked before any GL call is made here.
        if (HasFatalFailure()) return;
        const std::string header = uniformsHeader();
        ASSERT_FALSE(header.empty()) << "common/uniforms.glsl is not among the embedded shaders";
        std::string log;
        // The version directive has to come first in the source. The header follows it, as the
        // body relies on its u, cuts and PACKED16.
        program_ = link(GL_COMPUTE_SHADER, "#version 450 core\n" + header + copyProgram, log);
        ASSERT_NE(program_, 0u) << log;
    }
    void TearDown() override { glDeleteProgram(program_); }

    // Stays 0 until linking succeeds; glDeleteProgram ignores 0.
    GLuint program_ = 0;
};

TEST_F(SurfaceBlock, DriverPlacesEveryMemberWhereTheStructDoes) {
    const GLuint block = glGetUniformBlockIndex(program_, "Surface");
    ASSERT_NE(block, GL_INVALID_INDEX);
    // The binding starts at -1, so a query that writes nothing cannot pass for the expected 0.
    GLint size = 0, binding = -1;
    glGetActiveUniformBlockiv(program_, block, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
    glGetActiveUniformBlockiv(program_, block, GL_UNIFORM_BLOCK_BINDING, &binding);
    // The total size catches a member or padding at the end of either side that matching offsets
    // would not reveal.
    EXPECT_EQ(size, GLint(sizeof(Uniforms)));
    EXPECT_EQ(binding, 0);

    std::vector<const char*> names;
    for (const Member& m : members)
        names.push_back(m.name);
    std::vector<GLuint> indices(names.size());
    // Turns names into indices in one call. An unknown name gives GL_INVALID_INDEX, which must be
    // ruled out before the indices are used in further queries.
    glGetUniformIndices(program_, GLsizei(names.size()), names.data(), indices.data());
    for (std::size_t i = 0; i < indices.size(); ++i)
        ASSERT_NE(indices[i], GL_INVALID_INDEX) << names[i];

    // Results come back in the order of the indices, so position i means the same member in every
    // list.
    auto query = [&](GLenum what) {
        std::vector<GLint> values(indices.size());
        glGetActiveUniformsiv(program_, GLsizei(indices.size()), indices.data(), what, values.data());
        return values;
    };
    const auto offsets = query(GL_UNIFORM_OFFSET), blocks = query(GL_UNIFORM_BLOCK_INDEX),
               arrayStrides = query(GL_UNIFORM_ARRAY_STRIDE), matrixStrides = query(GL_UNIFORM_MATRIX_STRIDE),
               counts = query(GL_UNIFORM_SIZE);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(blocks[i], GLint(block));
        EXPECT_EQ(offsets[i], GLint(members[i].offset));
        // Sixteen floats are stored as four vectors, so GL reports 4 elements one Float4 apart.
        // Other members report size 1 and array stride 0.
        const bool packed = members[i].floats == 16;
        EXPECT_EQ(counts[i], packed ? 4 : 1);
        EXPECT_EQ(arrayStrides[i], packed ? GLint(sizeof(Float4)) : 0);
        // Only the matrix has a column stride. Each of its three columns takes a full Float4,
        // although just three floats are used.
        EXPECT_EQ(matrixStrides[i], i == 0 ? GLint(sizeof(Float4)) : 0);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SurfaceBlock, CutArrayIsTightlyPackedPairsAtBindingOne) {
    // Storage blocks are not covered by the uniform block queries above, so this goes through the
    // program resource interface.
    const GLuint cuts = glGetProgramResourceIndex(program_, GL_SHADER_STORAGE_BLOCK, "Cuts");
    ASSERT_NE(cuts, GL_INVALID_INDEX);
    const GLenum blockProps[] = {GL_BUFFER_BINDING};
    GLint binding = -1;
    glGetProgramResourceiv(program_, GL_SHADER_STORAGE_BLOCK, cuts, 1, blockProps, 1, nullptr, &binding);
    EXPECT_EQ(binding, 1);

    const GLuint entry = glGetProgramResourceIndex(program_, GL_BUFFER_VARIABLE, "cuts[0]");
    ASSERT_NE(entry, GL_INVALID_INDEX);
    const GLenum props[] = {GL_OFFSET, GL_ARRAY_STRIDE};
    GLint values[2] = {-1, -1};
    glGetProgramResourceiv(program_, GL_BUFFER_VARIABLE, entry, 2, props, 2, nullptr, values);
    EXPECT_EQ(values[0], 0);
    // Two floats per entry without padding, so an array of float pairs can be uploaded as it is.
    EXPECT_EQ(values[1], GLint(2 * sizeof(float)));
}

// The bytes themselves: every float the C++ side writes reaches the shader in the member and
// component it was meant for, the 16-float arrays included.
TEST_F(SurfaceBlock, ShaderReadsEveryValueTheStructHolds) {
    Uniforms u;
    float next = 1;
    // Braced initialisers are evaluated left to right, so the three increments have a fixed order.
    // The columns receive 1 to 9.
    for (Float4& column : u.warp)
        column = {next++, next++, next++, -1}; // padding is never read
    for (Float4* v :
         {&u.top, &u.bottom, &u.center, &u.tintAspect, &u.params, &u.mode, &u.starts, &u.spans, &u.bands})
        for (std::size_t k = 0; k < 4; ++k)
            (*v)[k] = next++;
    // The nine vectors above took 10 to 45; the arrays take 46 to 125 and the mapping 126 to 129.
    // All values differ and are exact as floats, so a misplaced one is found by plain comparison.
    for (Float16* a : {&u.wave, &u.echo, &u.low, &u.middle, &u.upper})
        for (std::size_t k = 0; k < 16; ++k)
            (*a)[k] = next++;
    for (std::size_t k = 0; k < 4; ++k)
        u.mapping[k] = next++;
    // The counter has moved one past the last value written, 130, so subtracting 1 gives the 129
    // floats that the shader copies.
    ASSERT_EQ(int(next) - 1, copiedFloats);

    // The shader reads one cut entry, so a buffer has to be bound for it; its sum lands behind the
    // compared floats.
    const float cutEntry[2] = {0, 0};
    GLuint buffers[3] = {};
    glCreateBuffers(3, buffers);
    glNamedBufferStorage(buffers[0], sizeof u, &u, 0);
    glNamedBufferStorage(buffers[1], sizeof cutEntry, cutEntry, 0);
    // One extra float makes room for the cut sum at index 129.
    glNamedBufferStorage(buffers[2], (copiedFloats + 1) * sizeof(float), nullptr, GL_MAP_READ_BIT);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, buffers[0]);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, buffers[1]);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 2, buffers[2]);
    glUseProgram(program_);
    // One group of one invocation, so the shader's running index fills the copy in sequence.
    glDispatchCompute(1, 1, 1);
    // Shader writes to a storage buffer are not ordered with a later buffer read by themselves;
    // without this barrier the read could return old contents.
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    std::vector<float> copy(copiedFloats);
    glGetNamedBufferSubData(buffers[2], 0, GLsizeiptr(copy.size() * sizeof(float)), copy.data());
    glUseProgram(0);
    glDeleteBuffers(3, buffers);
    // Checked after the buffers are deleted, because a failing ASSERT leaves the test at once.
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    for (int i = 0; i < copiedFloats; ++i)
        EXPECT_EQ(copy[std::size_t(i)], float(i + 1)) << "float " << i;
}

} // namespace
} // namespace velmo
