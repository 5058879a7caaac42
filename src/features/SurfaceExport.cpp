/*
 * Renders one surface as a picture and saves it as a PNG. `exportSurface` runs the whole course:
 * it takes the selected surface, makes the mask with QPainter or the effect frame with the GPU,
 * asks the host for a path and writes the file. Both pictures get their size from `dimensions`, so
 * they can be laid over each other pixel for pixel. Failures travel back as text, and only
 * `exportSurface` shows them to the user.
 */
#include "features/SurfaceExport.h"

#include "document/FaceGeometry.h"
#include "editor/Editor.h"
#include "render/Layer.h"
#include "render/RenderTarget.h"
#include "render/Renderer.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace velmo::SurfaceExport {
namespace {

// Builds one closed polygon, joining the last point back to the first. Odd-even filling leaves
// areas that the outline covers twice empty. No points give an empty path, which paints nothing.
QPainterPath closedPath(std::span<const Vec2> points) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    if (points.empty()) return path;
    path.moveTo(points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i].x, points[i].y);
    path.closeSubpath();
    return path;
}

} // namespace

// The height is the limit up to 16:9, the width beyond it: aspect 1.5 gives 1620 × 1080, aspect 4
// gives 1920 × 480. Halving, rounding and doubling makes each side even: for aspect 1.85 the
// height 1037.8 becomes 2 × 519 = 1038. A very narrow surface still gets a width of 2.
ExportSize dimensions(const Face& face) {
    const double aspect = face.aspect;
    const double h = std::min(1920.0 / aspect, 1080.0);
    // std::round rounds half away from zero.
    return {std::max(2, 2 * int(std::round(h * aspect / 2))), 2 * int(std::round(h / 2))};
}

Expected<QImage, std::string> mask(const Face& face) {
    const ExportSize size = dimensions(face);
    QImage image(size.width, size.height, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull()) return Unexpected(std::string(writeUnknown));
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The unit square over the whole image, y down as on the canvas.
    painter.scale(size.width, size.height);
    // `shape` stays a local because the span handed to `closedPath` only points into it.
    const auto shape = silhouette(face);
    painter.fillPath(closedPath(shape ? *shape : std::span<const Vec2>(Layer::unit)), Qt::white);
    // Clear mode erases what the path covers, so the cuts must come after the silhouette is
    // filled. The black brush only gives coverage; its colour never reaches the image.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    for (const auto& cut : face.cuts)
        painter.fillPath(closedPath(cut), Qt::black);
    // The painter still refers to the image, so it has to finish before the image is returned.
    painter.end();
    return image;
}

Expected<QImage, std::string> guide(const Face& face, Editor& editor) {
    // An unset flag counts as false, so only a surface that explicitly shows a camera or a movie
    // is refused.
    if (face.camera.value_or(false) || face.media.value_or(false))
        return Unexpected(std::string(unsupported));
    Renderer* renderer = editor.engine();
    if (!renderer) return Unexpected(std::string(writeUnknown));
    const ExportSize size = dimensions(face);

    // The effect on the flat square, continuing the surface's running animation.
    Face flat = face;
    flat.bends.reset();
    Layer layer(flat, Layer::unit, {double(size.width), double(size.height)}, false, std::nullopt);
    // `layers()` is indexed here by the visible faces alone, so the loop counts those ahead of
    // this one: behind one hidden and two visible faces the index is 2. The bounds check leaves
    // the layer's own phase in place when the list is shorter.
    if (editor.grid() == GridMode::off) {
        std::size_t index = 0;
        const auto& faces = editor.map().faces;
        for (const Face& other : faces) {
            if (other.id == face.id) {
                if (index < editor.layers().size()) layer.phase = editor.layers()[index].phase;
                break;
            }
            if (other.visible) ++index;
        }
    }

    // Read once, so that the music frame and the effect time below belong to the same instant.
    const double now = editor.now();
    const auto uptime = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    const MusicFrame heard = editor.audio().currentMusic(std::uint64_t(uptime.count()));
    const MusicFrame sound = renderer->musicFrame(heard, float(editor.map().sensitivity), now);

    auto target = RenderTarget::make(size.width, size.height, false, "Velmo · export");
    if (!target) return Unexpected(std::string(writeUnknown));
    if (!renderer->render({&*target, {0, 0, 0, 0}}, std::span(&layer, 1), float(now - editor.start()), sound,
                          true, false))
        return Unexpected(std::string(writeUnknown));
    // The one frame is waited for here: the export is a single blocking read-back.
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!fence) return Unexpected(std::string(writeUnknown));
    // The flush bit sends the queued commands to the GPU, without which the fence might never be
    // reached. The wait is capped at 30 seconds; its result is not looked at, as `frame.ready()`
    // decides whether there is a picture.
    glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(30'000'000'000));
    Thumbnail frame(std::move(*target), fence);
    const auto image = frame.ready() ? frame.image() : std::nullopt;
    if (!image) return Unexpected(std::string(writeUnknown));
    // This QImage only wraps the bytes held by `image`. The deep copy returned below is what
    // outlives them.
    QImage picture(image->rgba.data(), image->width, image->height, image->width * 4,
                   QImage::Format_RGBA8888_Premultiplied);
    return picture.copy();
}

std::string fileName(const Face& face, bool guide) {
    std::string name = face.name;
    std::replace(name.begin(), name.end(), '/', '-');
    return name + (guide ? " – Effect.png" : " – Mask.png");
}

// The picture is encoded in memory first, so an encoding failure never touches the disk. QSaveFile
// then writes to a temporary file and puts it in place on commit; leaving early drops that file.
std::optional<std::string> writePng(const QImage& image, const std::filesystem::path& path) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || bytes.isEmpty()) return std::string(writeUnknown);
    QSaveFile file(QString::fromStdString(path.string()));
    const QString name = QString::fromStdString(path.filename().string());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("The file “%1” couldn't be saved: %2")
            .arg(name, file.errorString())
            .toStdString();
    return std::nullopt;
}

} // namespace velmo::SurfaceExport

namespace velmo {

void exportSurface(Editor& editor, bool guide, ExportHost& host, const std::function<bool()>& makeCurrent) {
    const Face* selected = editor.face();
    if (!selected) return;
    const Face face = *selected;
    // The picture is made before the panel opens: it shows the moment of the command, and a
    // failure is reported without first asking for a name. An empty `makeCurrent` skips the
    // context switch, and one that returns false ends in the general error.
    auto image = !guide ? SurfaceExport::mask(face)
                 : makeCurrent && !makeCurrent()
                     ? Expected<QImage, std::string>(Unexpected(std::string(SurfaceExport::writeUnknown)))
                     : SurfaceExport::guide(face, editor);
    if (!image) {
        host.presentError(image.error());
        return;
    }
    const auto path = host.pngLocation(SurfaceExport::fileName(face, guide));
    if (!path) return;
    if (auto failure = SurfaceExport::writePng(*image, *path)) host.presentError(*failure);
}

} // namespace velmo
