// Opening, saving and loading map documents: the title, the atomic save, the unsaved-changes
// question and the fixed reset order that installs a new document.

#include "editor/DocumentFile.h"
#include "editor/DocumentHost.h"
#include "editor/Editor.h"
#include "render/Renderer.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cctype>

namespace velmo {
namespace {

// A map document is text of a few megabytes at most; a larger file is refused before it is read.
constexpr qint64 largestDocument = qint64(MapFile::largestFile);

QString qtPath(const std::filesystem::path& path) {
    return QFile::decodeName(path.c_str());
}

// The file name between curly quotes, as every message about a file names it.
std::string quoted(const std::filesystem::path& path) {
    return "\u201C" + path.filename().string() + "\u201D";
}

// Where the file panels start: the folder of the open document's file; none for a document
// without one, so the panels pick their own place.
std::optional<std::filesystem::path> folderOf(const std::optional<std::filesystem::path>& url) {
    if (!url || !url->has_parent_path()) return std::nullopt;
    return url->parent_path();
}

} // namespace

bool isMapDocument(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".velmo";
}

Expected<std::string, std::string> readDocument(const std::filesystem::path& path) {
    QFile file(qtPath(path));
    const auto failed = [&](const QString& reason) {
        return Unexpected{"The file " + quoted(path) + " couldn't be opened: " + reason.toStdString() + "."};
    };
    if (!file.open(QIODevice::ReadOnly)) return failed(file.errorString());
    if (file.size() > largestDocument) return failed(QStringLiteral("it is too large to be a map"));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return failed(file.errorString());
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

std::string Editor::title() const {
    if (url_) return url_->stem().string();
    if (exampleTitle_) return *exampleTitle_;
    return "Untitled";
}

bool Editor::save(bool as) {
    std::filesystem::path target;
    if (!as && url_) {
        target = *url_;
    } else {
        if (!documents_) return false;
        const auto chosen = documents_->saveLocation(title() + ".velmo", folderOf(url_));
        if (!chosen || chosen->empty()) return false;
        target = *chosen;
    }

    // Written beside the target, flushed to disk and renamed over it: an interrupted or failed
    // write leaves the old file whole.
    const std::string bytes = map_.encode();
    QSaveFile file(qtPath(target));
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size()) &&
                         file.commit();
    if (!written) {
        if (documents_)
            documents_->presentError("The file " + quoted(target) +
                                     " couldn't be saved: " + file.errorString().toStdString() + ".");
        return false;
    }
    setSaved(map_);
    setUrl(target);
    return true;
}

bool Editor::canReplace() {
    if (!isDirty()) return true;
    // Unsaved changes are never dropped without an answer.
    if (!documents_) return false;
    switch (documents_->askSave("Save changes to \u201C" + title() + "\u201D?")) {
    case DocumentHost::Choice::save:
        return save(false);
    case DocumentHost::Choice::discard:
        return true;
    case DocumentHost::Choice::cancel:
        break;
    }
    return false;
}

void Editor::load(MapFile map, std::optional<std::filesystem::path> file,
                  std::optional<std::string> example) {
    if (!canReplace()) return;
    install(std::move(map), std::move(file), std::move(example));
}

void Editor::open() {
    if (!documents_) return;
    const auto location = documents_->openLocation(folderOf(url_));
    if (!location || location->empty() || !isMapDocument(*location)) return;
    // The question comes first and the file is read after it, so a "Save" onto the very file
    // being opened is what gets loaded.
    if (!canReplace()) return;
    auto bytes = readDocument(*location);
    if (!bytes) {
        documents_->presentError(bytes.error());
        return;
    }
    auto document = MapFile::decode(*bytes);
    if (!document) {
        documents_->presentError(document.error().message);
        return;
    }
    install(std::move(*document), *location, std::nullopt);
}

void Editor::install(MapFile map, std::optional<std::filesystem::path> file,
                     std::optional<std::string> example) {
    stopOutput();
    feed_.cancelCapture(std::nullopt);
    dropHistory();
    setReferences({});
    setClocks({});
    if (Renderer* renderer = gpu()) renderer->retainSimulations({});
    exampleTitle_ = std::move(example);
    setMap(std::move(map));
    setSaved(map_);
    setUrl(std::move(file));
    show(false);

    const auto& faces = map_.faces;
    const auto particles = std::find_if(faces.begin(), faces.end(), [](const Face& f) {
        return f.visible && f.library() == MaterialLibrary::particles;
    });
    if (particles != faces.end())
        select(particles->id);
    else
        select(faces.empty() ? std::nullopt : std::optional(faces.front().id));
}

} // namespace velmo
