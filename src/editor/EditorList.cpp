// The surface list's operations: removing the selected surface, restacking surfaces, and
// starting a surface that adjoins an edge of the selected one.

#include "editor/Editor.h"

#include <algorithm>

namespace velmo {

void Editor::remove() {
    const Face* f = face();
    if (!f || f->locked) return;
    const Uuid id = f->id;
    MapFile removed = map_;
    std::erase_if(removed.faces, [&](const Face& face) { return face.id == id; });
    // Corners that other surfaces share stay.
    removed.prune();
    commit(std::move(removed));
    if (references_.contains(id)) {
        auto references = references_;
        references.erase(id);
        setReferences(std::move(references));
    }
    select(map_.faces.empty() ? std::nullopt : std::optional(map_.faces.back().id));
}

void Editor::reorderSurfaces(const std::set<int>& from, int to) {
    // The list shows the surfaces front-most first: the document's order reversed.
    std::vector<Face> list(map_.faces.rbegin(), map_.faces.rend());
    const int count = int(list.size());
    if (from.empty() || *from.begin() < 0 || *from.rbegin() >= count || to < 0 || to > count) return;
    const Uuid remembered = list[std::size_t(*from.begin())].id;

    std::vector<Face> before, moved, after;
    for (int i = 0; i < count; ++i) {
        Face& f = list[std::size_t(i)];
        if (from.contains(i))
            moved.push_back(std::move(f));
        else
            (i < to ? before : after).push_back(std::move(f));
    }
    std::vector<Face> faces;
    faces.reserve(list.size());
    for (auto* part : {&after, &moved, &before})
        for (auto it = part->rbegin(); it != part->rend(); ++it)
            faces.push_back(std::move(*it));
    const bool same = std::equal(faces.begin(), faces.end(), map_.faces.begin(), map_.faces.end(),
                                 [](const Face& a, const Face& b) { return a.id == b.id; });
    if (same) return;

    MapFile reordered = map_;
    reordered.faces = std::move(faces);
    commit(std::move(reordered));
    // While a surface is being drawn, the selection and the tool stay.
    if (draft_.empty()) select(remembered);
}

void Editor::join() {
    const Face* f = face();
    if (!f || !edge_ || f->outline || f->corners.size() != 4) return;
    const int e = *edge_;
    if (e < 0 || e > 3) return;
    // A bent edge has no straight side to share.
    if (f->bends && std::size_t(e) < f->bends->size() && (*f->bends)[std::size_t(e)] != Vec2{}) return;
    const Uuid first = f->corners[std::size_t((e + 1) % 4)], second = f->corners[std::size_t(e)];
    const auto a = map_.vertices.find(first), b = map_.vertices.find(second);
    if (a == map_.vertices.end() || b == map_.vertices.end()) return;
    // The edge in reverse: the new surface lies on its other side and turns the same way.
    const std::vector<Pin> pins{{first, a->second}, {second, b->second}};
    setTool(Tool::draw);
    setDraft(pins);
}

} // namespace velmo
