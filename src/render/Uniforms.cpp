#include "render/Uniforms.h"

namespace velmo {

// The shaders read the block at these exact offsets (std140); tests/render/UniformsGlTest.cpp asks
// the GL driver for its own and compares. Checked here once rather than in every includer.
static_assert(offsetof(Uniforms, warp) == 0);
static_assert(offsetof(Uniforms, top) == 48);
static_assert(offsetof(Uniforms, bottom) == 64);
static_assert(offsetof(Uniforms, center) == 80);
static_assert(offsetof(Uniforms, tintAspect) == 96);
static_assert(offsetof(Uniforms, params) == 112);
static_assert(offsetof(Uniforms, mode) == 128);
static_assert(offsetof(Uniforms, starts) == 144);
static_assert(offsetof(Uniforms, spans) == 160);
static_assert(offsetof(Uniforms, bands) == 176);
static_assert(offsetof(Uniforms, wave) == 192);
static_assert(offsetof(Uniforms, echo) == 256);
static_assert(offsetof(Uniforms, low) == 320);
static_assert(offsetof(Uniforms, middle) == 384);
static_assert(offsetof(Uniforms, upper) == 448);
static_assert(offsetof(Uniforms, mapping) == 512);

} // namespace velmo
