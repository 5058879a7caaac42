#pragma once
// The renderer with the OpenGL context it lives in: an OpenGL 4.5 core context of its own, shared
// with every view's context (Qt::AA_ShareOpenGLContexts), current on a small offscreen surface
// whenever the renderer works. Made once at start, before any window.

#include "render/Renderer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <memory>

namespace velmo {

class RendererContext {
public:
    // Throws RendererError, saying why, when the context cannot be made or the renderer cannot
    // be prepared in it.
    static std::unique_ptr<RendererContext> create();
    ~RendererContext();

    // The surface format every GL context of the program asks for.
    static QSurfaceFormat format();

    // Makes the renderer's context current, for any work with the renderer.
    bool makeCurrent();
    Renderer& renderer() { return *renderer_; }
    QOpenGLContext& context() { return context_; }

private:
    RendererContext() = default;
    QOffscreenSurface surface_;
    QOpenGLContext context_;
    std::unique_ptr<Renderer> renderer_;
};

} // namespace velmo
