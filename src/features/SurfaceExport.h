#pragma once
// Pictures of one surface in its own frame (its unit square stretched over the whole image), at
// one size for every such picture: the mask (white where the surface shows), one frame of its
// effect, and the command that writes either as a PNG file the user names.

#include "document/Face.h"
#include "support/Expected.h"

#include <QImage>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace velmo {

class Editor;

struct ExportSize {
    int width = 0;
    int height = 0;
    bool operator==(const ExportSize&) const = default;
};

// What the export command needs of the desktop: a save panel and the presentation of an error.
class ExportHost {
public:
    virtual ~ExportHost() = default;
    // A modal save panel offering PNG images only, proposing `name`; none when not confirmed.
    virtual std::optional<std::filesystem::path> pngLocation(const std::string& name) = 0;
    // Shows an error the user has to read, modally.
    virtual void presentError(const std::string& message) = 0;
};

namespace SurfaceExport {

// The errors an export reports.
inline constexpr const char* unsupported =
    "The effect frame can't be exported for a surface that shows the camera or a movie.";
inline constexpr const char* writeUnknown = "The image couldn't be made.";

// The surface's aspect fitted into 1920 × 1080, both sides even.
ExportSize dimensions(const Face& face);

// Opaque white inside the surface's silhouette (the unit square when it has none, filled
// even-odd), transparent in its cut-outs and outside; premultiplied RGBA.
Expected<QImage, std::string> mask(const Face& face);

// One frame of the surface's effect drawn flat over the whole image, continuing its running
// animation, with the sound of this moment; the renderer's context must be current. Blocks until
// the GPU has finished.
Expected<QImage, std::string> guide(const Face& face, Editor& editor);

// The name the save panel proposes: the surface's name with "/" made "-", then " – Effect.png" or
// " – Mask.png".
std::string fileName(const Face& face, bool guide);

// Encodes the image as PNG and replaces `path` with it in one step; the error text otherwise,
// with the old file left whole.
std::optional<std::string> writePng(const QImage& image, const std::filesystem::path& path);

} // namespace SurfaceExport

// The export of the selected surface: its mask (`guide` false) or one effect frame, written where
// the user chooses. Nothing without a selection or when the panel is cancelled; every failure is
// presented. `makeCurrent` makes the renderer's context current for the effect frame.
void exportSurface(Editor& editor, bool guide, ExportHost& host, const std::function<bool()>& makeCurrent);

} // namespace velmo
