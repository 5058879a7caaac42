#pragma once
// A headless OpenGL 4.5 core context: EGL on Mesa's surfaceless platform, no display server
// needed. Tests, tools and benchmarks draw in it.

#include <memory>
#include <string>

namespace velmo::test {

class GlContext {
public:
    // Creates and makes current a 4.5 core context; `error` says why when it fails.
    static std::unique_ptr<GlContext> create(std::string& error);
    ~GlContext();
    void makeCurrent();

private:
    GlContext() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
};

} // namespace velmo::test
