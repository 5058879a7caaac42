/*
 * Draws one view of the stage and keeps its own frame loop running. A paint renders in the
 * renderer's context, then switches to the view's context to put the resulting texture on screen.
 * The buffer swap calls `scheduleFrame`, whose timer leads to `nextFrame` and the next paint; a
 * view that cannot be seen keeps the timer going without drawing. `planStage` decides from a
 * snapshot of the state whether this view skips, renders the shared frame, copies it or renders a
 * target of its own.
 */
#include "render/views/StageView.h"

#include "editor/Editor.h"
#include "render/Renderer.h"
#include "render/views/RendererContext.h"

#include <QScreen>
#include <QWindow>
#include <chrono>
#include <cmath>

namespace velmo {

StageView::StageView(Editor& editor, RendererContext& gpu, bool output, QWidget* parent)
    : QOpenGLWidget(parent), editor_(editor), gpu_(gpu), output_(output) {
    counter_.last = Editor::hostTime();
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    // Single shot: each swap or rest arms the timer for one more step, so frames cannot pile up.
    next_.setSingleShot(true);
    next_.setTimerType(Qt::PreciseTimer);
    connect(&next_, &QTimer::timeout, this, &StageView::nextFrame);
    connect(this, &QOpenGLWidget::frameSwapped, this, &StageView::scheduleFrame);
}

StageView::~StageView() {
    // The target was made in the renderer's context and is released there, before the view's own
    // objects are deleted in the view's context.
    if (own_ && gpu_.makeCurrent()) own_.reset();
    if (context()) {
        makeCurrent();
        if (ready_) glDeleteSync(ready_);
        glDeleteVertexArrays(1, &vao_);
        doneCurrent();
    }
}

void StageView::initializeGL() {
    // Vertex arrays are not shared between contexts, so the view needs its own; a core profile
    // draws nothing without one bound.
    glCreateVertexArrays(1, &vao_);
}

void StageView::paintGL() {
    pacer_.started = Editor::hostTime();
    const GLuint texture = renderFrame();
    makeCurrent(); // back to the view's context and framebuffer
    present(texture);
}

GLuint StageView::renderFrame() {
    Renderer& renderer = gpu_.renderer();
    const double now = Editor::hostTime();
    const Size canvas = editor_.map().size;
    const qreal ratio = devicePixelRatioF();

    StageState state;
    state.output = output_;
    state.projecting = editor_.projecting();
    state.blackout = editor_.blackout();
    state.scanLayers = editor_.scanLayers().has_value();
    state.canvas = {int(std::lround(canvas.width)), int(std::lround(canvas.height))};
    // Widget sizes are in logical pixels: 1280 × 720 at a ratio of 1.5 gives 1920 × 1080.
    state.backing = {int(std::lround(width() * ratio)), int(std::lround(height() * ratio))};
    state.now = now;
    state.lastOutput = renderer.lastOutput();
    if (const auto shared = renderer.sharedFrameSize())
        state.sharedFrame = PixelSize{(*shared)[0], (*shared)[1]};
    const StagePlan plan = planStage(state);
    if (plan.draw == StagePlan::Draw::skip) return 0;
    if (!gpu_.makeCurrent()) return 0;

    MusicFrame sound{};
    // Only a view that leads samples camera, media and sound; for the others `sound` stays zeroed.
    if (plan.leads) sound = sampleInputs(now);

    static const std::vector<Layer> none;
    const std::vector<Layer>& layers =
        !plan.drawLayers ? none : (editor_.scanLayers() ? *editor_.scanLayers() : editor_.layers());
    // Subtracted in double before narrowing, since a large clock value in a float would lose the
    // fractions that animation needs.
    const float time = float(now - editor_.start());

    if (plan.releaseShared) renderer.releaseSharedFrame();
    GLuint shown = 0;
    switch (plan.draw) {
    case StagePlan::Draw::skip:
        break;
    case StagePlan::Draw::shared:
        if (plan.makeShared) renderer.makeSharedFrame(plan.size.width, plan.size.height);
        shown = renderer.renderSharedFrame(layers, time, sound, now);
        break;
    case StagePlan::Draw::copyShared:
        shown = renderer.sharedFrameTexture();
        break;
    case StagePlan::Draw::own:
        // Remade only when the size changes or there is no target yet. If making it fails, `shown`
        // stays 0 and the view turns black.
        if (!own_ || own_->width() != plan.size.width || own_->height() != plan.size.height)
            own_ = RenderTarget::make(plan.size.width, plan.size.height, false, "Velmo · stage");
        if (own_ && renderer.render({&*own_}, layers, time, sound, true, false)) shown = own_->texture();
        break;
    }
    if (shown) {
        // The fence marks the end of this rendering for `present`, which waits on it from the
        // view's context. Without the flush it might never reach the GPU, and that wait could
        // hang.
        ready_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
    }

    // Only the output view reports a frame rate, and only on frames where the counter yields one.
    if (output_) {
        if (auto rate = counter_.tick(now)) editor_.setFps(*rate);
    }
    return shown;
}

namespace {

// How often a view that cannot be seen looks whether it can again.
constexpr int restMilliseconds = 250;

} // namespace

bool StageView::seen() const {
    const QWidget* top = window();
    const QWindow* handle = top->windowHandle();
    return isVisible() && !top->isMinimized() && handle && handle->isExposed();
}

// Runs after each swap. An unseen view may get no further swaps, so the rest timer takes over and
// checks again.
void StageView::scheduleFrame() {
    if (!seen()) {
        next_.start(restMilliseconds);
        return;
    }
    const QScreen* display = screen();
    const double rate = FramePacer::rate(output_, display ? display->refreshRate() : 0);
    // Whole milliseconds, rounded up so the view never draws faster than the rate.
    const double wait = pacer_.wait(Editor::hostTime(), rate);
    // A wait of 0.0121 s becomes 13 ms.
    next_.start(int(std::ceil(wait * 1000)));
}

// Updating a hidden widget would bring no paint and no swap, and the loop would end; the timer is
// armed again instead.
void StageView::nextFrame() {
    if (seen())
        update();
    else
        next_.start(restMilliseconds);
}

MusicFrame StageView::sampleInputs(double now) {
    Renderer& renderer = gpu_.renderer();
    // A camera picture older than this is not shown: camera surfaces then go dark.
    constexpr double cameraLifetime = 0.6;
    const auto& frame = editor_.feed().frame();
    // A picture stamped 10.0 is still used at 10.5 and dropped at 10.7.
    renderer.useCamera(frame && now - frame->time < cameraLifetime ? frame : std::nullopt);
    renderer.sampleMedia(editor_.media().sources(), now);
    // The audio side is asked in steady-clock nanoseconds, not in the seconds of `now`.
    const auto uptime = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    const MusicFrame heard = editor_.audio().currentMusic(std::uint64_t(uptime.count()));
    return renderer.musicFrame(heard, float(editor_.map().sensitivity), now);
}

void StageView::present(GLuint texture) {
    if (ready_) {
        // Makes the GPU wait, not this thread. The fence serves one frame and is cleared so that
        // it is not waited on or deleted twice.
        glWaitSync(ready_, 0, GL_TIMEOUT_IGNORED);
        glDeleteSync(ready_);
        ready_ = nullptr;
    }
    const qreal ratio = devicePixelRatioF();
    glViewport(0, 0, GLsizei(std::lround(width() * ratio)), GLsizei(std::lround(height() * ratio)));
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const GLuint program = gpu_.renderer().presentProgram();
    // The clear has already happened, so a skipped or failed frame shows black.
    if (!texture || !program) return;
    glUseProgram(program);
    glBindVertexArray(vao_);
    glBindTextureUnit(0, texture);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTextureUnit(0, 0);
    glBindVertexArray(0);
    glUseProgram(0);
}

} // namespace velmo
