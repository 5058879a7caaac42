#pragma once
// One stage: the preview in the main window or the picture on the projector. A GL widget that
// shows what the renderer drew in its own context. Its frame loop runs from each swapped frame to
// the next update, paced to the display's refresh: the projector at most at the display's rate,
// the preview at most 30 frames a second, and neither while it is hidden or minimised.

#include "audio/MusicFrame.h"
#include "render/RenderTarget.h"
#include "render/StageFrame.h"

#include <QOpenGLWidget>
#include <QTimer>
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
    // Arms the next frame after one has been swapped. While the view cannot be seen (hidden,
    // minimised, or not exposed by the window system) it draws nothing and only looks again a few
    // times a second.
    void scheduleFrame();
    void nextFrame();
    bool seen() const;

    Editor& editor_;
    RendererContext& gpu_;
    const bool output_;
    FrameCounter counter_;
    std::optional<RenderTarget> own_; // lives in the renderer's context
    GLsync ready_ = nullptr;
    GLuint vao_ = 0;
    FramePacer pacer_;
    QTimer next_;
};

} // namespace velmo
