#pragma once
// The smaller enumerations of a surface: the shape it is mapped onto, which part of the sound
// drives it, which library its look comes from, and its animated background. Each lists its
// cases in declaration order; labels are both the stored form and the display text.

#include <array>
#include <cstdint>
#include <string_view>

namespace velmo {

// Stored as its value.
enum class ProjectionModel : std::int64_t { flat, sphere, cylinder, horizontalCylinder };
inline constexpr std::array<ProjectionModel, 4> allProjectionModels{
    ProjectionModel::flat, ProjectionModel::sphere, ProjectionModel::cylinder,
    ProjectionModel::horizontalCylinder};

// Stored as its label.
enum class SoundDrive { mix, bass, mid, high, hits };
inline constexpr std::array<SoundDrive, 5> allSoundDrives{SoundDrive::mix, SoundDrive::bass, SoundDrive::mid,
                                                          SoundDrive::high, SoundDrive::hits};
// "Full mix", "Bass", "Mids", "Treble", "Attacks".
std::string_view label(SoundDrive drive);

// Stored as its label; a document only ever stores particles or backgrounds.
enum class MaterialLibrary { effects, particles, backgrounds, media, camera };
inline constexpr std::array<MaterialLibrary, 5> allMaterialLibraries{
    MaterialLibrary::effects, MaterialLibrary::particles, MaterialLibrary::backgrounds,
    MaterialLibrary::media, MaterialLibrary::camera};
// "Effects", "Particles", "Backgrounds", "Media", "Camera".
std::string_view label(MaterialLibrary library);

// Stored as its value.
enum class BackgroundPreset : std::int64_t {
    plasma,
    follower,
    hyperspace,
    jupiter,
    cauldron,
    gobstopper,
    easterLily,
    headInClouds,
    hexHive,
    maze,
    stringTheory,
    pulse,
    vortex,
    quasar,
    caustics,
    galaxyCenter,
    reaction,
    cyclone,
    liquidGlass,
    bolt,
};
inline constexpr std::array<BackgroundPreset, 20> allBackgroundPresets{
    BackgroundPreset::plasma,       BackgroundPreset::follower,     BackgroundPreset::hyperspace,
    BackgroundPreset::jupiter,      BackgroundPreset::cauldron,     BackgroundPreset::gobstopper,
    BackgroundPreset::easterLily,   BackgroundPreset::headInClouds, BackgroundPreset::hexHive,
    BackgroundPreset::maze,         BackgroundPreset::stringTheory, BackgroundPreset::pulse,
    BackgroundPreset::vortex,       BackgroundPreset::quasar,       BackgroundPreset::caustics,
    BackgroundPreset::galaxyCenter, BackgroundPreset::reaction,     BackgroundPreset::cyclone,
    BackgroundPreset::liquidGlass,  BackgroundPreset::bolt,
};
// The display name: "Plasma", "Easter Lily", "Head in Clouds", ...
std::string_view name(BackgroundPreset preset);
// The label of the background's detail control: "Density", "Spread", ...
std::string_view detailLabel(BackgroundPreset preset);

} // namespace velmo
