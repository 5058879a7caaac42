#pragma once
// One stage: the preview in the main window or the picture on the projector. A GL widget that
// shows what the renderer drew in its own context; the display loop (a frame swapped, then the
// next update) drives it, the projector at the display's rate and the preview at every second one.

#include "audio/MusicFrame.h"
#include "render/RenderTarget.h"
#include "render/StageFrame.h"

#include <QOpenGLWidget>
#include <optional>

namespace velmo {

class Editor;
class RendererContext;

class StageView : public QOpenGLWidget {
    Q_OBJECT
public:
    StageView(Editor& editor, RendererContext& gpu, bool output, QWidget* parent = nullptr);
    ~StageView() override;

    bool output() const { return output_; }

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    // Draws the next picture in the renderer's context; the texture to show, or 0.
    GLuint renderFrame();
    // The leading view samples the camera, the media and the sound once a frame.
    MusicFrame sampleInputs(double now);
    void present(GLuint texture);

    Editor& editor_;
    RendererContext& gpu_;
    const bool output_;
    FrameCounter counter_;
    std::optional<RenderTarget> own_; // lives in the renderer's context
    GLsync ready_ = nullptr;
    GLuint vao_ = 0;
    bool skipNext_ = false;
};

} // namespace velmo
