/*
 * Creates the OpenGL context, its offscreen surface and the renderer, in that order, because the
 * renderer is constructed with the context current. Any failing step throws, so a caller of
 * `create` gets a complete object or none.
 */
#include "render/views/RendererContext.h"

namespace velmo {

QSurfaceFormat RendererContext::format() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(4, 5);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    return format;
}

std::unique_ptr<RendererContext> RendererContext::create() {
    std::unique_ptr<RendererContext> result(new RendererContext);
    result->context_.setFormat(format());
    // Sharing takes effect only when set before the context is created.
    result->context_.setShareContext(QOpenGLContext::globalShareContext());
    if (!result->context_.create()) throw RendererError("the system offers no OpenGL context");
    // A driver may return another version or profile than requested, so the format actually made
    // is checked.
    const QSurfaceFormat made = result->context_.format();
    if (made.version() < qMakePair(4, 5) || made.profile() != QSurfaceFormat::CoreProfile)
        throw RendererError("the system offers no OpenGL 4.5 core context");
    // The surface takes the context's real format so that the two are compatible.
    result->surface_.setFormat(result->context_.format());
    result->surface_.create();
    if (!result->makeCurrent()) throw RendererError("the OpenGL context cannot be made current");
    result->renderer_ = std::make_unique<Renderer>();
    return result;
}

RendererContext::~RendererContext() {
    // GPU objects are released in their own context.
    if (renderer_ && makeCurrent()) renderer_.reset();
    context_.doneCurrent();
}

bool RendererContext::makeCurrent() {
    return context_.makeCurrent(&surface_);
}

} // namespace velmo
