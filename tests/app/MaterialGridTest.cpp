// The material grid's rules: tiles and columns by mode, the selected tile, what a tap does, and
// the preview surfaces with their cache keys.

#include "app/MaterialGrid.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

Face particleSurface() {
    Face face = Face::make("Jet", Effect::aurora, {}, 1.2f);
    // Choosing the library also fills in its default material, which is rain for particles, so the
    // tests need not set a preset.
    face.selectLibrary(MaterialLibrary::particles);
    return face;
}

Face backgroundSurface() {
    Face face = Face::make("Back", Effect::aurora, {}, 1.2f);
    face.selectLibrary(MaterialLibrary::backgrounds);
    return face;
}

TEST(MaterialGrid, ParticleSurfacesShowEightTilesInFourColumnsBackgroundsTwentyInThree) {
    const Face particles = particleSurface();
    EXPECT_TRUE(particleMode(particles));
    EXPECT_EQ(materialColumns(particles), 4);
    // The tiles' order is the order on screen, so the first and last names pin both ends of the
    // list.
    const auto tiles = materialTiles(particles);
    ASSERT_EQ(tiles.size(), 8u);
    EXPECT_EQ(tileName(tiles.front()), "Rain");
    EXPECT_EQ(tileName(tiles.back()), "Meteors");

    const Face back = backgroundSurface();
    EXPECT_FALSE(particleMode(back));
    EXPECT_EQ(materialColumns(back), 3);
    ASSERT_EQ(materialTiles(back).size(), 20u);
    EXPECT_EQ(tileName(materialTiles(back)[7]), "Head in Clouds");

    Face camera = particles;
    camera.camera = true; // a camera surface keeps its stored material but is no particle grid
    EXPECT_FALSE(particleMode(camera));
}

TEST(MaterialGrid, TheCurrentPresetIsSelectedAndTappingItChangesNothing) {
    Face face = particleSurface();
    const auto tiles = materialTiles(face);
    EXPECT_TRUE(tileSelected(face, tiles[0])); // rain, the library's default
    EXPECT_FALSE(tileSelected(face, tiles[1]));
    // An empty result means that there is nothing to do, so a tap on the current tile need not
    // record an edit.
    EXPECT_FALSE(tileEdit(face, tiles[0]));

    // The surface stays in the particles library and loses only its settings, so no tile may be
    // selected by falling back to the default.
    Face without = face;
    without.particles.reset();
    for (const auto& tile : tiles)
        EXPECT_FALSE(tileSelected(without, tile)); // no particles: nothing selected
}

TEST(MaterialGrid, TappingAPresetResetsTheEmitterAndColourOrTheBackgroundDetail) {
    Face face = particleSurface();
    // The preset, the rate and the tint all start away from rain's values, so anything the tap
    // fails to reset shows up in the comparisons below.
    face.particles = ParticleSettings(ParticlePreset::fountain);
    face.particles->rate = 0.1f;
    face.particleTint = Rgb{0.5f, 0.5f, 0.5f};
    // tileEdit only returns the edit as a function; the surface changes when that function is
    // called on it.
    const auto rain = tileEdit(face, ParticlePreset::rain);
    ASSERT_TRUE(rain);
    (*rain)(face);
    EXPECT_EQ(face.particles, ParticleSettings(ParticlePreset::rain));
    EXPECT_EQ(face.particleTint, color(ParticlePreset::rain));

    Face back = backgroundSurface();
    back.backgroundDetail = 0.9f;
    const auto bolt = tileEdit(back, BackgroundPreset::bolt);
    ASSERT_TRUE(bolt);
    (*bolt)(back);
    EXPECT_EQ(back.background, BackgroundPreset::bolt);
    // The detail is cleared, not set to a number, so no value from the old background carries
    // over.
    EXPECT_FALSE(back.backgroundDetail);
}

TEST(MaterialGrid, PreviewsAreKeyedByLibraryAndDisplayName) {
    // The preview drops the surface's name and uses an aspect of 1.5 in place of its own 1.2.
    // Previews of one preset therefore look alike whichever surface asks for them.
    const Face preview = previewSurface(particleSurface(), ParticlePreset::snow);
    EXPECT_EQ(preview.name, "");
    EXPECT_EQ(preview.effect, Effect::trace);
    EXPECT_EQ(preview.aspect, 1.5f);
    EXPECT_EQ(preview.particles, ParticleSettings(ParticlePreset::snow));
    EXPECT_EQ(preview.particleTint, color(ParticlePreset::snow));
    // The key is the library's name followed directly by the tile's display name, spaces included.
    // Renaming either one changes the key.
    EXPECT_EQ(previewKey(preview), "ParticlesSnow");
    // The layer is what gets drawn, so the preset has to survive the step from surface to layer.
    const Layer layer = previewLayer(preview);
    ASSERT_TRUE(layer.particles);
    EXPECT_EQ(layer.particles->preset, ParticlePreset::snow);

    const Face clouds = previewSurface(backgroundSurface(), BackgroundPreset::headInClouds);
    EXPECT_EQ(previewKey(clouds), "BackgroundsHead in Clouds");
    EXPECT_EQ(previewLayer(clouds).background, BackgroundPreset::headInClouds);
}

} // namespace
} // namespace velmo
