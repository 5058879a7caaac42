/*
 * Holds the open map and what is derived from it: the layers to draw, a clock for each surface,
 * the selection and tool state, and the thumbnail queues. A new map passes through replaceMap,
 * where observeMap either patches one particle layer or rebuilds the layers before mapChanged goes
 * out. Most other state is set through `publish` with its change signal, at times followed by a
 * redraw or a rebuild. Thumbnails are made one at a time for each run, from calls queued on the
 * event loop, and a run id tells a current call from a stale one.
 */
#include "editor/Editor.h"

#include "document/FaceGeometry.h"
#include "document/TracePath.h"
#include "render/Renderer.h"
#include "support/HostClock.h"

#include <QMetaObject>
#include <QTimer>
#include <algorithm>

namespace velmo {

std::string_view label(GridMode mode) {
    switch (mode) {
    case GridMode::off:
        return "Off";
    case GridMode::full:
        return "Full frame";
    case GridMode::faces:
        return "Surfaces";
    }
    return {};
}

// Compares with the texts of label, so changing a text there changes what is accepted here; an
// unknown text gives none.
std::optional<GridMode> gridMode(std::string_view text) {
    for (GridMode mode : allGridModes)
        if (label(mode) == text) return mode;
    return std::nullopt;
}

double Editor::hostTime() {
    return hostSeconds();
}

Editor::Editor(Renderer* engine, std::function<bool()> makeCurrent, OutputHost* output, QObject* parent)
    : Editor(engine, std::move(makeCurrent), &Editor::hostTime, output, parent) {}

// start_ reads clock_ and saved_ copies map_. Members are initialised in the order the class
// declares them, so clock_ and map_ must be declared first.
Editor::Editor(Renderer* engine, std::function<bool()> makeCurrent, std::function<double()> clock,
               OutputHost* output, QObject* parent)
    : QObject(parent), engine_(engine), makeCurrent_(std::move(makeCurrent)),
      feed_(/*color=*/true, /*keepSample=*/false), clock_(std::move(clock)), start_(clock_()),
      map_(MapFile::example()), saved_(map_), host_(output) {
    if (!map_.faces.empty()) selected_ = map_.faces.front().id;
    fitStartCanvas();
    // Needed in its own right: without a display fitStartCanvas sets no map, and no layers would
    // have been built.
    rebuild();
}

void Editor::fitStartCanvas() {
    refreshDisplays();
    if (const Display* display = screen()) {
        // The canvas starts at the projector's resolution, and the start document still counts
        // as unchanged.
        const PixelSize backing = display->backing();
        MapFile sized = map_;
        sized.size = {double(backing.width), double(backing.height)};
        setMap(sized);
        MapFile saved = saved_;
        saved.size = map_.size;
        setSaved(std::move(saved));
    }
}

Editor::~Editor() {
    // Dropped here rather than by the members' own destruction, because dropThumbnail first tries
    // to make the context current.
    dropThumbnail(effectThumbnails_);
    dropThumbnail(materialThumbnails_);
}

// MARK: - Document

void Editor::setMap(MapFile map) {
    replaceMap(std::move(map));
}

MapFile Editor::replaceMap(MapFile map) {
    // The layers are brought up to date before the signal, so its listeners never see a new map
    // with old layers. The signal goes out even when the new map equals the old one.
    MapFile previous = std::exchange(map_, std::move(map));
    observeMap(previous);
    emit mapChanged();
    return previous;
}

void Editor::setSaved(MapFile saved) {
    publish(saved_, std::move(saved), &Editor::savedChanged);
}

void Editor::setUrl(std::optional<std::filesystem::path> url) {
    publish(url_, std::move(url), &Editor::urlChanged);
}

void Editor::observeMap(const MapFile& previous) {
    // Stands before the early return below, so a control on an emitter that can no longer be shown
    // is cleared on either path.
    if (control_ && control_->kind == Control::Kind::emitter && !emitterPosition()) setControl(std::nullopt);
    if (patchParticles(previous)) return;
    stopUnusedCamera();
    rebuild();
}

// A change confined to the selected particle surface's emitter (a particle slider drags out a
// stream of them) replaces that one layer's settings instead of rebuilding everything. A new
// preset rebuilds: without a stored tint the layer's colour is the preset's.
bool Editor::patchParticles(const MapFile& previous) {
    if (grid_ != GridMode::off) return false;
    const Face* now = face();
    if (!now || now->library() != MaterialLibrary::particles || !now->particles) return false;

    auto before = std::find_if(previous.faces.begin(), previous.faces.end(),
                               [&](const Face& f) { return f.id == now->id; });
    // No earlier emitter, an unchanged one or another preset leaves the work to a full rebuild.
    if (before == previous.faces.end() || !before->particles || before->particles == now->particles ||
        before->particles->preset != now->particles->preset)
        return false;
    auto layer =
        std::find_if(layers_.begin(), layers_.end(), [&](const Layer& l) { return l.id == now->id; });
    if (layer == layers_.end()) return false;

    // Puts the new emitter into a copy of the old map. If that equals the current map, nothing
    // else changed; had a corner moved as well, the copy would differ and everything would be
    // rebuilt.
    MapFile patched = previous;
    patched.faces[std::size_t(before - previous.faces.begin())].particles = now->particles;
    if (patched != map_) return false;

    layer->particles = now->particles;
    emit layersChanged();
    return true;
}

// The live camera stops by itself, without a word, once no visible surface shows it.
void Editor::stopUnusedCamera() {
    if (!feed_.desiredDeviceID()) return;
    const bool shown = std::any_of(map_.faces.begin(), map_.faces.end(),
                                   [](const Face& f) { return f.camera.value_or(false) && f.visible; });
    if (!shown) feed_.cancelCapture(std::nullopt);
}

// The pointer leads into map_.faces, so it must not be kept across a change of the map.
const Face* Editor::face(const Uuid& id) const {
    for (const Face& f : map_.faces)
        if (f.id == id) return &f;
    return nullptr;
}

const Face* Editor::face() const {
    return selected_ ? face(*selected_) : nullptr;
}

// MARK: - Layers

void Editor::rebuild() {
    media_.sync(map_.faces);
    // Skipped while the context cannot be made current; the layers below are built all the same.
    if (Renderer* renderer = gpu()) renderer->retainSimulations(map_.faces);
    // A test pattern shows no globe, so every earth feed stops while one is up. The feed only
    // schedules, so it follows the document even while the context cannot be made current.
    if (engine_)
        engine_->syncEarth(grid_ == GridMode::off ? std::span<const Face>(map_.faces)
                                                  : std::span<const Face>());
    // Leaves clocks_ untouched, so the surfaces continue from their phases when the pattern is
    // taken down.
    if (grid_ == GridMode::full) {
        layers_ = {Layer::grid(map_.size)};
        emit layersChanged();
        return;
    }

    // Every corner is looked up once, for the outlines and the layers.
    const auto corners = TracePath::lookUp(map_);
    const auto paths = TracePath::outlines(map_, corners);
    const float elapsed = float(clock_() - start_);
    std::vector<Layer> layers;
    layers.reserve(map_.faces.size());
    std::vector<Vec2> points;
    for (std::size_t i = 0; i < map_.faces.size(); ++i) {
        const Face& f = map_.faces[i];
        // A hidden surface keeps its entry in clocks_, so it continues when shown again instead of
        // starting as new.
        if (!f.visible) continue;
        points.clear();
        // A corner that was not found is a null entry and is left out of the points.
        for (const Vec2* p : corners[i])
            if (p) points.push_back(*p);
        const auto path = paths.find(f.id);
        Layer layer(f, points, map_.size, grid_ == GridMode::faces,
                    path == paths.end() ? std::nullopt : std::optional<TracePath>(path->second));
        if (auto clock = clocks_.find(f.id); clock != clocks_.end()) {
            // Keeps phase + speed × elapsed where it was, so a new speed continues from here.
            layer.phase = clock->second.offset + (clock->second.speed - f.speed) * elapsed;
        } else if (f.library() == MaterialLibrary::effects && hasOrigin(f.effect)) {
            // Growth starts from nothing at the moment the surface first appears.
            layer.phase = -(f.speed * elapsed);
        }
        // The new speed is stored with the phase it belongs to. With the old speed left in place,
        // the next rebuild would apply the same correction again.
        clocks_[f.id] = {f.speed, layer.phase};
        layers.push_back(std::move(layer));
    }
    layers_ = std::move(layers);
    emit clocksChanged();
    emit layersChanged();
}

void Editor::startProjectedGrowth() {
    for (const Face& f : map_.faces) {
        // Forgetting the clock makes the rebuild below treat the surface as appearing for the
        // first time. One with speed 0 keeps its clock and so its state.
        if (f.visible && f.effect == Effect::overgrowth && f.speed > 0 &&
            f.library() == MaterialLibrary::effects && f.sourceContour() >= 0)
            clocks_.erase(f.id);
    }
    rebuild();
}

void Editor::setScanLayers(std::optional<std::vector<Layer>> layers) {
    publish(scanLayers_, std::move(layers), &Editor::scanLayersChanged);
    redraw();
}

void Editor::setClocks(std::unordered_map<Uuid, SurfaceClock> clocks) {
    publish(clocks_, std::move(clocks), &Editor::clocksChanged);
}

void Editor::setReferences(std::unordered_map<Uuid, SurfacePhoto> references) {
    publish(references_, std::move(references), &Editor::referencesChanged);
}

// MARK: - Handles

std::optional<Vec2> Editor::emitterPosition() const {
    // observeMap relies on these tests too: as soon as one gives none, a selected emitter control
    // is cleared.
    if (tool_ != Tool::select || playing_ || scanLayers_) return std::nullopt;
    const Face* f = face();
    if (!f || !f->visible || f->locked) return std::nullopt;
    return position(Control::emitter(), *f);
}

std::optional<Vec2> Editor::position(const Control& control, const Face& f) const {
    // Resolves a control to a point of the canvas. Bends, outline points and cut points are first
    // found in the patch's local coordinates and then bent with it. The index checks make a
    // control that outlived its point give none.
    const auto patch = velmo::patch(map_, f);
    if (!patch) return std::nullopt;
    std::optional<Vec2> local;
    switch (control.kind) {
    case Control::Kind::bend:
        if (control.index >= 0 && control.index < int(Patch::pins.size())) local = Patch::pins[control.index];
        break;
    case Control::Kind::outline:
        if (f.outline && control.index >= 0 && control.index < int(f.outline->size()))
            local = (*f.outline)[control.index];
        break;
    case Control::Kind::cut:
        if (control.index >= 0 && control.index < int(f.cuts.size()) && control.point >= 0 &&
            control.point < int(f.cuts[control.index].size()))
            local = f.cuts[control.index][control.point];
        break;
    case Control::Kind::emitter: {
        if (f.library() != MaterialLibrary::particles || !f.particles || !f.particles->hasOrigin())
            return std::nullopt;
        // Exactly where the drawn mesh puts the emitter.
        const Vec2 origin{f.particles->origin.x, f.particles->origin.y};
        return patch->meshPosition(origin);
    }
    }
    if (!local) return std::nullopt;
    return patch->bentPosition(*local);
}

// MARK: - Selection, tools and modes

void Editor::setSelected(std::optional<Uuid> id) {
    publish(selected_, id, &Editor::selectedChanged);
}

void Editor::setActive(std::optional<Uuid> id) {
    publish(active_, id, &Editor::activeChanged);
}

void Editor::setControl(std::optional<Control> control) {
    publish(control_, control, &Editor::controlChanged);
}

void Editor::setEdge(std::optional<int> edge) {
    publish(edge_, edge, &Editor::edgeChanged);
}

void Editor::setDraft(std::vector<Pin> draft) {
    publish(draft_, std::move(draft), &Editor::draftChanged);
}

void Editor::setSnapping(bool on) {
    publish(snapping_, on, &Editor::snappingChanged);
}

void Editor::setPointer(std::optional<Vec2> point) {
    // Set directly and without a change signal; only a redraw is asked for.
    pointer_ = point;
    redraw();
}

void Editor::setPlaying(bool on) {
    publish(playing_, on, &Editor::playingChanged);
    redraw();
}

void Editor::setGrid(GridMode mode) {
    publish(grid_, mode, &Editor::gridChanged);
    // Follows the change of grid_, which decides in rebuild between the pattern and the surfaces.
    rebuild();
}

void Editor::setBlackout(bool on) {
    publish(blackout_, on, &Editor::blackoutChanged);
    redraw();
}

void Editor::setProjecting(bool on) {
    publish(projecting_, on, &Editor::projectingChanged);
}

void Editor::setTarget(std::optional<std::uint32_t> display) {
    publish(target_, display, &Editor::targetChanged);
}

void Editor::setFps(int fps) {
    publish(fps_, fps, &Editor::fpsChanged);
}

void Editor::setMessage(std::string message) {
    publish(message_, std::move(message), &Editor::messageChanged);
}

void Editor::redraw() {
    emit redrawRequested();
}

void Editor::select(std::optional<Uuid> id) {
    setSelected(id);
    setActive(std::nullopt);
    setEdge(std::nullopt);
    // Also clears the control, the draft, the snap and the message, but leaves the grid and
    // playback as they are.
    setTool(Tool::select);
}

void Editor::setTool(Tool tool) {
    setControl(std::nullopt);
    tool_ = tool;
    emit toolChanged();
    setDraft({});
    snap_ = std::nullopt;
    setMessage("");
    // The select tool stops here and so keeps playback, pattern, active point and edge. The other
    // tools go on to clear them, apart from the pattern kept for warping.
    if (tool == Tool::select) return;
    setPlaying(false);
    // Warping over the surfaces test pattern keeps the pattern up.
    if (!(tool == Tool::warp && grid_ == GridMode::faces)) setGrid(GridMode::off);
    setActive(std::nullopt);
    setEdge(std::nullopt);
    if (tool == Tool::draw || tool == Tool::polygon) setSelected(std::nullopt);
}

void Editor::showGrid(GridMode mode) {
    // The mode set here survives the setTool call below, since switching to the select tool does
    // not touch the grid.
    setGrid(mode);
    setPlaying(false);
    // The full-frame pattern always returns to the select tool; warping over the surfaces pattern
    // keeps the warp tool.
    if (mode == GridMode::full || tool_ != Tool::warp) setTool(Tool::select);
}

void Editor::show(bool playing) {
    setTool(Tool::select);
    setPlaying(playing);
    setGrid(GridMode::off);
    setPointer(std::nullopt);
}

void Editor::previousSizeChanged() {
    dropHistory();
}

// MARK: - Displays

Renderer* Editor::gpu() const {
    // Gives the renderer only with its context current, so it has to be asked again before each
    // piece of GPU work. An empty makeCurrent_ counts as nothing to do; a failing one gives null.
    if (!engine_ || (makeCurrent_ && !makeCurrent_())) return nullptr;
    return engine_;
}

// MARK: - Thumbnails

Editor::ThumbnailRun::ThumbnailRun(bool effect) : effect(effect) {}
Editor::ThumbnailRun::~ThumbnailRun() = default;

void Editor::loadThumbnails() {
    // A run under way already has the whole effect library queued. After it has ended, a new call
    // queues everything again, but effects with a stored picture are skipped through their cached
    // test.
    if (effectThumbnails_.id != 0) return;
    std::vector<ThumbnailJob> jobs;
    for (const Effect effect : effectLibrary)
        jobs.push_back({[this, effect] { return thumbnails_.contains(effect); },
                        [effect] {
                            // A lone new surface of that effect over the whole picture.
                            const Face surface = Face::make("", effect, {}, 1.55f);
                            return Layer(surface, Layer::unit, {144, 94}, false, std::nullopt);
                        },
                        [this, effect](std::optional<Image> image) {
                            if (!image) return;
                            thumbnails_[effect] = std::move(*image);
                            emit thumbnailsChanged();
                        }});
    startThumbnails(effectThumbnails_, std::move(jobs));
}

void Editor::cancelThumbnails() {
    stopThumbnails(effectThumbnails_);
}

std::uint64_t Editor::loadMaterialPreviews(std::vector<std::pair<std::string, Layer>> previews) {
    if (!engine_) return 0;
    // Taken from the same counter as the run ids and raised before use, so a request is not 0,
    // which stands for none.
    const std::uint64_t request = ++thumbnailRuns_;
    std::vector<ThumbnailJob> jobs;
    for (auto& [name, layer] : previews) {
        const std::string key = name; // a structured binding can't be captured by every compiler
        jobs.push_back({[this, key] { return materialPreviews_.contains(key); },
                        [layer = std::move(layer)] { return layer; },
                        [this, key](std::optional<Image> image) {
                            if (image)
                                materialPreviews_[key] = std::move(*image);
                            else if (!materialPreviews_.erase(key))
                                return;
                            emit thumbnailsChanged();
                        },
                        request});
    }
    startThumbnails(materialThumbnails_, std::move(jobs));
    return request;
}

void Editor::cancelMaterialPreviews(std::uint64_t request) {
    ThumbnailRun& run = materialThumbnails_;
    if (request == 0 || run.id == 0) return;
    // Takes out only this request's waiting jobs; those of other requests stay in the shared
    // queue.
    std::erase_if(run.jobs, [request](const ThumbnailJob& job) { return job.request == request; });
    // The picture being made belongs to this request, so it is dropped and the run gets a new id.
    // The queued call goes on with the remaining jobs, or ends the run if none are left.
    if (run.pending && run.current.request == request) {
        dropThumbnail(run);
        // The poll of the dropped picture goes stale; the rest carries on.
        const std::uint64_t id = run.id = ++thumbnailRuns_;
        QMetaObject::invokeMethod(
            this, [this, &run, id] { renderThumbnail(run, id); }, Qt::QueuedConnection);
    } else if (!run.pending && run.jobs.empty()) {
        // Nothing is being made and nothing waits, so the run ends and a call still queued under
        // its old id does nothing.
        run.id = 0;
    }
}

void Editor::startThumbnails(ThumbnailRun& run, std::vector<ThumbnailJob> jobs) {
    if (!engine_) return;
    for (ThumbnailJob& job : jobs)
        run.jobs.push_back(std::move(job));
    // A run in progress will reach the added jobs by itself. Queuing a second call would have two
    // chains working on the same state.
    if (run.id != 0) return;
    const std::uint64_t id = run.id = ++thumbnailRuns_;
    QMetaObject::invokeMethod(
        this, [this, &run, id] { renderThumbnail(run, id); }, Qt::QueuedConnection);
}

void Editor::stopThumbnails(ThumbnailRun& run) {
    // 0 marks the run as idle. Queued calls and polls carry another id, so they return at once.
    run.id = 0;
    run.jobs.clear();
    dropThumbnail(run);
}

void Editor::dropThumbnail(ThumbnailRun& run) {
    if (!run.pending) return;
    gpu(); // its GPU objects go with the renderer's context
    run.pending.reset();
}

void Editor::renderThumbnail(ThumbnailRun& run, std::uint64_t id) {
    if (id != run.id) return;
    // Asked just before rendering, not when queuing, because an earlier job may have stored the
    // same picture meanwhile.
    while (!run.jobs.empty() && run.jobs.front().cached())
        run.jobs.pop_front();
    if (run.jobs.empty()) {
        // Sets the id back to 0, without which startThumbnails would take the run as still going
        // and queue no call.
        stopThumbnails(run);
        return;
    }
    run.current = std::move(run.jobs.front());
    run.jobs.pop_front();
    const Layer layer = run.current.layer();
    Renderer* renderer = gpu();
    // If no picture can be started, the job is given up without calling its store, and the queue
    // moves on.
    if (auto pending = renderer ? renderer->thumbnail(layer, run.effect) : std::nullopt) {
        run.pending = std::make_unique<Thumbnail>(std::move(*pending));
        finishThumbnail(run, id);
        return;
    }
    // The next one on a later turn, so the views draw in between; the call goes with the editor.
    QMetaObject::invokeMethod(
        this, [this, &run, id] { renderThumbnail(run, id); }, Qt::QueuedConnection);
}

void Editor::finishThumbnail(ThumbnailRun& run, std::uint64_t id) {
    // A cancel has dropped the picture already; a later run may be holding its own.
    if (id != run.id || !run.pending) return;
    // Without the context the picture cannot be read back, so it is dropped and the next job gets
    // its turn.
    if (!gpu()) {
        dropThumbnail(run);
    } else if (!run.pending->ready()) {
        // A thumbnail takes the GPU a few milliseconds; asking again soon costs nothing.
        constexpr int pollMilliseconds = 4;
        QTimer::singleShot(pollMilliseconds, this, [this, &run, id] { finishThumbnail(run, id); });
        return;
    } else {
        std::optional<Image> image = run.pending->image();
        // Released while the context made current above still is, and before store can lead back
        // into the editor.
        run.pending.reset();
        // Storing tells the views, which may queue or cancel requests: the job is done with first.
        const auto store = std::move(run.current.store);
        store(std::move(image));
    }
    // If store led to a cancel, the run's id has changed and this call returns without rendering.
    QMetaObject::invokeMethod(
        this, [this, &run, id] { renderThumbnail(run, id); }, Qt::QueuedConnection);
}

} // namespace velmo
