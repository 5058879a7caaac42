#pragma once
// The editor: the one object that owns the open map document and what the user is doing with it
// (selection, tools, modes), keeps the render layers in step with every assignment of the
// document, and owns the long-lived services the views and the frame drivers read. Views watch its
// signals and change it only through its setters and operations.

#include "audio/AudioInput.h"
#include "document/MapFile.h"
#include "document/SurfaceMove.h"
#include "editor/SurfacePhoto.h"
#include "media/MediaLibrary.h"
#include "media/ScanCamera.h"
#include "render/Display.h"
#include "render/Image.h"
#include "render/Layer.h"

#include <QObject>
#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmo {

class DocumentHost;
class OutputHost;
class Renderer;
class Thumbnail;

// The test pattern shown instead of the surfaces' looks, in the order pickers list them.
enum class GridMode { off, full, faces };
inline constexpr std::array<GridMode, 3> allGridModes{GridMode::off, GridMode::full, GridMode::faces};
// "Off", "Full frame", "Surfaces".
std::string_view label(GridMode mode);
// The mode a label names, or none.
std::optional<GridMode> gridMode(std::string_view label);

enum class Tool { select, draw, polygon, mask, warp };

// A picked handle of the selected surface: a bend pin, an outline point, a point of a cut-out, or
// the particle emitter. Equal when the kind and every index are equal.
struct Control {
    enum class Kind { bend, outline, cut, emitter };
    Kind kind = Kind::emitter;
    int index = 0; // the pin (0 to 4), the outline point, or the cut-out
    int point = 0; // the point of a cut-out

    static Control bend(int pin) { return {Kind::bend, pin, 0}; }
    static Control outline(int point) { return {Kind::outline, point, 0}; }
    static Control cut(int cut, int point) { return {Kind::cut, cut, point}; }
    static Control emitter() { return {Kind::emitter, 0, 0}; }

    bool operator==(const Control&) const = default;
};

// A point placed by the draw, polygon or mask tool: a new corner identifier, or the corner it
// snapped to, and its normalised canvas position.
struct Pin {
    Uuid id;
    Vec2 p;
    bool operator==(const Pin&) const = default;
};

// A surface's animation clock, kept across rebuilds so that a change of speed never makes the
// animation jump: the speed it last ran at and the phase offset that went with it.
struct SurfaceClock {
    float speed = 0;
    float offset = 0;
    bool operator==(const SurfaceClock&) const = default;
};

class Editor : public QObject {
    Q_OBJECT

public:
    // Seconds on the host's monotonic clock: the time base of the surface clocks, the camera and
    // the media.
    static double hostTime();

    // `engine` is the application's renderer, shared and outliving the editor. It may be null: the
    // editor then keeps no GPU state in step and renders no thumbnails, which lets the document
    // side run without a GL context. Outside the frame loop the editor hands the renderer work of
    // its own (pruning, thumbnails); `makeCurrent` makes the renderer's context current for it,
    // and when it fails that work waits for the next time. Without it the caller keeps the
    // context current. `output` is the desktop's screens and projector window, outliving the
    // editor; without it there is nothing to project on. The start canvas takes the target
    // display's resolution. `clock` replaces hostTime where a test needs fixed times.
    explicit Editor(Renderer* engine, std::function<bool()> makeCurrent = {}, OutputHost* output = nullptr,
                    QObject* parent = nullptr);
    Editor(Renderer* engine, std::function<bool()> makeCurrent, std::function<double()> clock,
           OutputHost* output = nullptr, QObject* parent = nullptr);
    ~Editor() override;

    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // Services, created and owned by the editor (the renderer excepted).
    Renderer* engine() const { return engine_; }
    AudioInput& audio() { return audio_; }
    MediaLibrary& media() { return media_; }
    // The live-feed camera: colour frames, no kept sample.
    ScanCamera& feed() { return feed_; }
    // The host time at construction, the origin of the render time.
    double start() const { return start_; }
    double now() const { return clock_(); }

    // The open document. Every assignment runs the map observer: the render layers follow.
    const MapFile& map() const { return map_; }
    void setMap(MapFile map);
    // The document as last saved or loaded; equal to map() when nothing is unsaved.
    const MapFile& saved() const { return saved_; }
    void setSaved(MapFile saved);
    const std::optional<std::filesystem::path>& url() const { return url_; }
    void setUrl(std::optional<std::filesystem::path> url);
    // Title of a loaded demonstration map.
    const std::optional<std::string>& exampleTitle() const { return exampleTitle_; }
    void setExampleTitle(std::optional<std::string> title) { exampleTitle_ = std::move(title); }

    // Selection.
    const std::optional<Uuid>& selected() const { return selected_; }
    void setSelected(std::optional<Uuid> id);
    // The corner the arrow keys move.
    const std::optional<Uuid>& active() const { return active_; }
    void setActive(std::optional<Uuid> id);
    // The handle of the selected surface last picked.
    const std::optional<Control>& control() const { return control_; }
    void setControl(std::optional<Control> control);
    // The selected edge (0 to 3) of the selected surface.
    const std::optional<int>& edge() const { return edge_; }
    void setEdge(std::optional<int> edge);
    // The selected surface, or null when nothing is selected or no surface has that identifier.
    // Valid until the next assignment of the document.
    const Face* face() const;
    // The surface with that identifier, or null when the document has none. Valid as `face()`.
    const Face* face(const Uuid& id) const;

    // Tools.
    Tool tool() const { return tool_; }
    const std::vector<Pin>& draft() const { return draft_; }
    void setDraft(std::vector<Pin> draft);
    bool snapping() const { return snapping_; }
    void setSnapping(bool on);
    // The corner the next point or dragged corner would snap to.
    const std::optional<Uuid>& snap() const { return snap_; }
    void setSnap(std::optional<Uuid> id) { snap_ = id; }
    // The mouse position on the stage in normalised canvas coordinates.
    const std::optional<Vec2>& pointer() const { return pointer_; }
    void setPointer(std::optional<Vec2> point);

    // Modes.
    bool playing() const { return playing_; }
    void setPlaying(bool on);
    GridMode grid() const { return grid_; }
    // Every assignment rebuilds the layers.
    void setGrid(GridMode mode);
    bool blackout() const { return blackout_; }
    void setBlackout(bool on);
    // Candidate projector displays, and the chosen one.
    const std::vector<Display>& screens() const { return screens_; }
    const std::optional<std::uint32_t>& target() const { return target_; }
    void setTarget(std::optional<std::uint32_t> display);
    // The display `target` names among the candidates, or null.
    const Display* screen() const { return findDisplay(screens_, target_); }
    bool projecting() const { return projecting_; }
    void setProjecting(bool on);
    // The signature of the display the output was opened on, while projecting.
    const std::optional<std::string>& outputSignature() const { return outputSignature_; }
    int fps() const { return fps_; }
    void setFps(int fps);

    // The one-line explanation under the stage; set by refused operations, cleared by setTool.
    const std::string& message() const { return message_; }
    void setMessage(std::string message);

    // Render state, read by the frame drivers every frame.
    const std::vector<Layer>& layers() const { return layers_; }
    // Pattern layers the scan sheet shows instead of the map.
    const std::optional<std::vector<Layer>>& scanLayers() const { return scanLayers_; }
    void setScanLayers(std::optional<std::vector<Layer>> layers);
    const std::unordered_map<Uuid, SurfaceClock>& clocks() const { return clocks_; }
    void setClocks(std::unordered_map<Uuid, SurfaceClock> clocks);

    // Reference photos per surface, in memory only.
    const std::unordered_map<Uuid, SurfacePhoto>& references() const { return references_; }
    void setReferences(std::unordered_map<Uuid, SurfacePhoto> references);

    // The effect gallery's images, and the preset grid's tiles by preset.
    const std::map<Effect, Image>& thumbnails() const { return thumbnails_; }
    const std::map<std::string, Image>& materialPreviews() const { return materialPreviews_; }

    // The emitter handle's canvas position on the selected surface, while it can be dragged: select
    // tool, Play off, no scan layers, a visible unlocked surface with an emitter; else none.
    std::optional<Vec2> emitterPosition() const;
    // Where a handle lies on the canvas, or none when the surface has no such handle.
    std::optional<Vec2> position(const Control& control, const Face& face) const;

    // Operations.
    void rebuild();
    // Asks the overlays to redisplay.
    void redraw();
    void select(std::optional<Uuid> id);
    void setTool(Tool tool);
    void showGrid(GridMode mode);
    // Play (true) or Map (false).
    void show(bool playing);
    // Drops the undo state after the canvas size changed.
    void previousSizeChanged();
    // Lets growing overgrowth surfaces start over when projection starts.
    void startProjectedGrowth();
    // Lists the candidate projector displays.
    void refreshDisplays();
    // Opens the projector window on the target display, asking first when its resolution
    // differs from the map's.
    void project();
    // Closes the projector window and blacks the output out.
    void stopOutput();

    // Undo history: whole-document snapshots. A step is opened before a change and closed after
    // it; closing records the snapshot only when the document really changed.
    static constexpr std::size_t historyLimit = 100;
    // Opens a step with the current document as its snapshot; nothing when one is open already.
    void begin();
    // Opens the step a pointer gesture holds from mouse-down until its end() on mouse-up. Undo and
    // redo are ignored while it is open, so a drag never writes outside a step.
    void beginGesture();
    // Closes the open step; records it when the document differs from the snapshot.
    void end();
    bool stepOpen() const { return before_.has_value(); }
    bool gesturing() const { return gesture_; }
    // Undoes one step (false) or redoes one (true). An undo first takes back the last draft point.
    void undo(bool redo);
    bool canUndo() const { return !previous_.empty() || !draft_.empty(); }
    bool canRedo() const { return !next_.empty(); }
    // The undoable edit of one surface, addressed by its identifier: `change` edits a copy, which
    // is assigned as the document, inside the open step or as a step of its own. An identifier
    // that is not in the document does nothing.
    void update(const Uuid& id, const std::function<void(Face&)>& change);

    // Documents. The file panels, the unsaved-changes question and errors go through the host,
    // attached once at start; without one, nothing is asked and no panel is shown.
    void attachDocuments(DocumentHost* host) { documents_ = host; }
    // The file name without its extension, else the demonstration map's title, else "Untitled".
    std::string title() const;
    // The document differs from its last saved or loaded state.
    bool isDirty() const { return saved_ != map_; }
    // Writes the document to its file, or to one the user picks (always for `as`); true when it
    // was written. A failed write keeps the old file whole, and `saved` and `url` as they were.
    bool save(bool as);
    // Whether the open document may be replaced: nothing unsaved, or the user saved or discarded.
    bool canReplace();
    // Installs a document after asking about unsaved changes: the output and the live camera
    // stop, the history, reference photos, clocks and GPU state are dropped, and it is the saved
    // state, with `file` as its location and `example` as a demonstration map's title.
    void load(MapFile map, std::optional<std::filesystem::path> file, std::optional<std::string> example);
    // Lets the user choose a map document, asks about unsaved changes, then reads and loads it.
    void open();

    // Drawing. One click of the draw, polygon or mask tool at a normalised canvas point: the draw
    // tool completes a surface at its fourth corner, the polygon and mask tools trace an outline
    // of up to 64 points. Refusals explain themselves in `message`.
    void addPoint(Vec2 p);
    // Closes the polygon draft into a new surface, or the mask draft into a cut-out.
    void finishPath();
    // Adds a surface over the whole canvas.
    void addFullFrame();
    // Adds a centred square surface mapped onto a sphere or a cylinder.
    void addCurved(ProjectionModel model);

    // Moves. The drag operations (move, translate, merge) open no undo step: the gesture holds one.
    // Moves a corner and with it every surface that shares it.
    void move(const Uuid& corner, Vec2 to);
    // Places the selected surface's connected group at its start positions plus `by`.
    void translate(const SurfaceMove& move, Vec2 by);
    // Moves a handle of the selected surface under the canvas point.
    void moveControl(const Control& control, Vec2 to);
    // Joins the dragged corner into the target corner, which the surfaces share from then on.
    void merge(const Uuid& dragged, const Uuid& into);
    // One arrow-key step of `pixels`: the picked handle, else the active corner, else the surface.
    void nudge(Vec2 pixels);

    // The surface list. Removes the selected surface.
    void remove();
    // Moves the surfaces at `from` to `to`, both counted front-most first (the list's order).
    void reorderSurfaces(const std::set<int>& from, int to);
    // Starts a new surface with the draw tool on the far side of the selected edge.
    void join();

    // Renders the missing effect gallery images, one per turn of the event loop, so the views
    // stay responsive and show each image as it arrives. Does nothing while a run is under way or
    // without a renderer; after a cancel, a new run renders only what is still missing.
    void loadThumbnails();
    void cancelThumbnails();
    bool loadingThumbnails() const { return effectThumbnails_.id != 0; }
    // Renders the preset grid's previews (cache key and draw record each) that materialPreviews()
    // lacks in the same way, storing each under its key and telling thumbnailsChanged. Requests
    // queue up behind one another. Gives the request's number (0: no renderer), which cancels it
    // and only it (the grid that asked goes away or shows another library).
    std::uint64_t loadMaterialPreviews(std::vector<std::pair<std::string, Layer>> previews);
    void cancelMaterialPreviews(std::uint64_t run);
    bool loadingMaterialPreviews() const { return materialThumbnails_.id != 0; }

signals:
    void mapChanged();
    void savedChanged();
    void urlChanged();
    void selectedChanged();
    void activeChanged();
    void controlChanged();
    void edgeChanged();
    void toolChanged();
    void draftChanged();
    void snappingChanged();
    void playingChanged();
    void gridChanged();
    void blackoutChanged();
    void projectingChanged();
    void screensChanged();
    void targetChanged();
    void fpsChanged();
    void messageChanged();
    void layersChanged();
    void scanLayersChanged();
    void clocksChanged();
    void referencesChanged();
    void thumbnailsChanged();
    void historyChanged();
    // The overlays should draw again (Play, blackout, the pointer or the scan layers changed).
    void redrawRequested();

private:
    // Assigns a published field and tells its watchers.
    template<class T, class U> void publish(T& field, U&& value, void (Editor::*changed)()) {
        field = std::forward<U>(value);
        emit(this->*changed)();
    }
    // Assigns the document like setMap and hands back the one it replaced.
    MapFile replaceMap(MapFile map);
    void observeMap(const MapFile& previous);
    bool patchParticles(const MapFile& previous);
    void stopUnusedCamera();
    void fitStartCanvas();
    void dropHistory();
    // Assigns a changed document as one undo step, or inside the open one.
    void commit(MapFile map);
    // Adds a surface and the positions of its corners, as one step, and selects nothing yet.
    void addFace(Face face, const std::vector<Pin>& corners);
    void install(MapFile map, std::optional<std::filesystem::path> file, std::optional<std::string> example);
    // One picture of a thumbnail run: skipped when already cached, else drawn and stored.
    struct ThumbnailJob {
        std::function<bool()> cached;
        std::function<Layer()> layer;
        std::function<void(std::optional<Image>)> store;
        std::uint64_t request = 0; // who asked, for a cancel
    };
    // A queue of thumbnails, drawn one at a time through the event loop. `id` is the run under way
    // (0: none); every start takes a new number, so a stopped run's queued step finds itself stale.
    struct ThumbnailRun {
        explicit ThumbnailRun(bool effect);
        ~ThumbnailRun();
        const bool effect; // the gallery's size and moment, or a preset preview's
        std::uint64_t id = 0;
        std::deque<ThumbnailJob> jobs;
        ThumbnailJob current;               // the one the GPU is working on
        std::unique_ptr<Thumbnail> pending; // its picture
    };
    // Queues the jobs, starting the run unless it is under way.
    void startThumbnails(ThumbnailRun& run, std::vector<ThumbnailJob> jobs);
    void stopThumbnails(ThumbnailRun& run);
    void renderThumbnail(ThumbnailRun& run, std::uint64_t id);
    // Stores the picture under way once the GPU has finished it, asking again a moment later
    // until then; the window never waits on the GPU.
    void finishThumbnail(ThumbnailRun& run, std::uint64_t id);
    void dropThumbnail(ThumbnailRun& run);
    // The renderer, with its context current, or null.
    Renderer* gpu() const;

    Renderer* engine_;
    std::function<bool()> makeCurrent_;
    AudioInput audio_;
    MediaLibrary media_;
    std::unordered_map<Uuid, SurfacePhoto> references_;
    ScanCamera feed_;
    std::function<double()> clock_;
    double start_;
    std::map<std::string, Image> materialPreviews_;
    std::map<Effect, Image> thumbnails_;
    MapFile map_;
    std::optional<Uuid> selected_;
    std::optional<Uuid> active_;
    std::optional<Control> control_;
    std::optional<int> edge_;
    Tool tool_ = Tool::select;
    std::vector<Pin> draft_;
    bool snapping_ = true;
    bool playing_ = false;
    GridMode grid_ = GridMode::off;
    bool blackout_ = true;
    int fps_ = 0;
    std::string message_;
    std::optional<std::filesystem::path> url_;
    MapFile saved_;
    std::vector<Display> screens_;
    OutputHost* host_ = nullptr;
    std::optional<std::string> outputSignature_;
    std::optional<std::uint32_t> target_;
    bool projecting_ = false;
    std::optional<Vec2> pointer_;
    std::optional<Uuid> snap_;
    std::vector<Layer> layers_;
    std::optional<std::vector<Layer>> scanLayers_;
    std::unordered_map<Uuid, SurfaceClock> clocks_;
    // Undo: the open step, and the undo and redo stacks.
    std::optional<MapFile> before_;
    std::vector<MapFile> previous_;
    std::vector<MapFile> next_;
    // The open step is held by a pointer gesture.
    bool gesture_ = false;
    DocumentHost* documents_ = nullptr;
    std::optional<std::string> exampleTitle_ = "Light Study";
    // The effect gallery's run and the preset grid's, each with its own picture under way.
    ThumbnailRun effectThumbnails_{true};
    ThumbnailRun materialThumbnails_{false};
    std::uint64_t thumbnailRuns_ = 0;
};

} // namespace velmo
