/*
 * Turns enumeration cases into fixed texts by using a case's numeric value as an index into a
 * constant table. The returned views point at string literals, so they stay valid for the whole
 * run. The index is used as it is, so the argument must be a declared case.
 */
#include "document/Kinds.h"

namespace velmo {
namespace {

struct BackgroundRow {
    std::string_view name;
    std::string_view detail;
};

// Rows must follow the declaration order of BackgroundPreset. The length comes from the preset
// list: a surplus row does not compile, while a left-out one compiles and leaves empty texts at
// the end.
constexpr std::array<BackgroundRow, allBackgroundPresets.size()> backgroundRows{{
    {"Plasma", "Density"},      {"Follower", "Spread"},       {"Hyperspace", "Rays"},
    {"Jupiter", "Scale"},       {"Cauldron", "Palette"},      {"Gobstopper", "Ring Size"},
    {"Easter Lily", "Petals"},  {"Head in Clouds", "Billow"}, {"Hex Hive", "Cell Size"},
    {"Maze", "Cells"},          {"String Theory", "Twist"},   {"Pulse", "Beam Length"},
    {"Vortex", "Turbulence"},   {"Quasar", "Turbulence"},     {"Caustics", "Scale"},
    {"Galaxy Center", "Zoom"},  {"Reaction", "Turbulence"},   {"Cyclone", "Turbulence"},
    {"Liquid Glass", "Liquid"}, {"Bolt", "Turbulence"},
}};

constexpr std::array<std::string_view, allSoundDrives.size()> driveLabels{"Full mix", "Bass", "Mids",
                                                                          "Treble", "Attacks"};
constexpr std::array<std::string_view, allMaterialLibraries.size()> libraryLabels{
    "Effects", "Particles", "Backgrounds", "Media", "Camera"};

} // namespace

std::string_view label(SoundDrive drive) {
    return driveLabels[static_cast<std::size_t>(drive)];
}
std::string_view label(MaterialLibrary library) {
    return libraryLabels[static_cast<std::size_t>(library)];
}
std::string_view name(BackgroundPreset preset) {
    return backgroundRows[static_cast<std::size_t>(preset)].name;
}
std::string_view detailLabel(BackgroundPreset preset) {
    return backgroundRows[static_cast<std::size_t>(preset)].detail;
}

} // namespace velmo
