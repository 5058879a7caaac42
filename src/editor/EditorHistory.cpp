// The undo history: whole-document snapshots taken when a step opens and recorded when it closes
// on a changed document, and the undoable edit of one surface.

#include "editor/Editor.h"

#include <algorithm>

namespace velmo {

void Editor::begin() {
    if (!before_) before_ = map_;
}

void Editor::beginGesture() {
    begin();
    gesture_ = true;
}

void Editor::end() {
    if (!before_) return;
    gesture_ = false;
    MapFile snapshot = std::move(*before_);
    before_.reset();
    // An unchanged step leaves no trace, and keeps what can be redone.
    if (snapshot == map_) return;
    previous_.push_back(std::move(snapshot));
    if (previous_.size() > historyLimit) previous_.erase(previous_.begin());
    next_.clear();
    emit historyChanged();
}

void Editor::dropHistory() {
    before_.reset();
    gesture_ = false;
    previous_.clear();
    next_.clear();
    emit historyChanged();
}

void Editor::undo(bool redo) {
    // A shortcut pressed in the middle of a drag waits for the drag to end.
    if (gesture_) return;
    if (!redo && !draft_.empty()) {
        std::vector<Pin> draft = draft_;
        draft.pop_back();
        setDraft(std::move(draft));
        emit historyChanged();
        return;
    }
    // A step still open (a slider held while the menu is used) is recorded first, so it can be
    // undone itself.
    end();
    std::vector<MapFile>& from = redo ? next_ : previous_;
    std::vector<MapFile>& to = redo ? previous_ : next_;
    if (from.empty()) return;
    MapFile restored = std::move(from.back());
    from.pop_back();
    const std::optional<Uuid> was = selected_;
    to.push_back(replaceMap(std::move(restored)));
    emit historyChanged();

    const auto& faces = map_.faces;
    std::optional<Uuid> keep;
    if (was && std::any_of(faces.begin(), faces.end(), [&](const Face& f) { return f.id == *was; }))
        keep = was;
    else if (!faces.empty())
        keep = faces.back().id;
    select(keep);
}

void Editor::commit(MapFile map) {
    const bool open = stepOpen();
    begin();
    setMap(std::move(map));
    if (!open) end();
}

void Editor::update(const Uuid& id, const std::function<void(Face&)>& change) {
    const Face* face = this->face(id);
    if (!face) return;
    MapFile changed = map_;
    change(changed.faces[std::size_t(face - map_.faces.data())]);
    commit(std::move(changed));
}

} // namespace velmo
