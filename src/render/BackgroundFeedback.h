#pragma once
// The feedback backgrounds (cauldron, gobstopper, easter lily, caustics) evolve a picture instead
// of computing each frame afresh: a pair of history pictures, where every 1/60 s step draws the
// next picture from the latest, and an image pass that turns the latest into the surface's output.
// A fresh history is matured before its first frame; the two long-running kinds mature at their
// thumbnail size and are scaled up once. These are the rules, which need no GPU; the passes are
// ProjectBackgrounds' own (BackgroundFeedback.cpp).

#include "render/ProjectBackgrounds.h"

#include <string_view>

namespace velmo::feedback {

struct Kind {
    std::string_view step;             // the step program's fragment name
    ProjectBackgrounds::Format format; // the history pair's
    int preroll;                       // steps a fresh history matures with; 0: opening steps from black
};

// The feedback kind of background `index`, or none for the others.
const Kind* kind(int index);

// A history that does not mature starts black and takes this many steps before its first image.
constexpr int openingSteps = 3;
// Steps a steady frame runs at most.
constexpr int stepLimit = 4;

// The size a fresh history of a state of `extent` matures at: its thumbnail size at its own
// aspect, with `pixels` the share of the budget scale that is. `scaled` when that is smaller than
// the state, so the matured picture is then scaled up once; otherwise the state's own size.
struct Preroll {
    int width = 0;
    int height = 0;
    float pixels = 0;
    bool scaled = false;
    bool operator==(const Preroll&) const = default;
};
Preroll preroll(int index, const ProjectBackgrounds::Extent& extent);

// The ring backgrounds' first preset vector: 1 for the lily, 0 for the gobstopper; the ring
// count, 8 ... 32 with the detail; 0; 0. All zero for the others.
Float4 rings(int index, float detail);

} // namespace velmo::feedback
