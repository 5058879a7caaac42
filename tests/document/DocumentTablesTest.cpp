/*
 * Pins the numbering, order, texts and colours of the effect, background and particle tables, and
 * the rules by which a face chooses and checks its material and projection. The table tests
 * compare with literal values, so a renumbered entry or a changed label fails here. The face tests
 * change one Face step by step through selectLibrary, because what an earlier selection left
 * stored decides what the next one shows. No state is shared between the tests.
 */
#include "document/Face.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace velmo {
namespace {

TEST(EffectTable, ValuesNamesTintsOriginsAndControls) {
    ASSERT_EQ(allEffects.size(), 22u);
    // Each effect's number must equal its place in the array, so the numbers run from 0 to 21
    // without gaps and in order.
    for (std::size_t v = 0; v < allEffects.size(); ++v)
        EXPECT_EQ(static_cast<std::size_t>(allEffects[v]), v);
    EXPECT_EQ(static_cast<int>(Effect::blueMarble), 20);
    EXPECT_EQ(static_cast<int>(Effect::features), 21);
    // A sample of nine effects with their exact texts and colours; the loop further down checks
    // all of them more loosely.
    const struct {
        Effect effect;
        const char* name;
        Rgb tint;
        const char* control;
    } rows[] = {
        {Effect::trace, "Trace", {0.16f, 0.94f, 1.0f}, "Line width"},
        {Effect::relief, "Relief", {1.0f, 0.56f, 0.25f}, "Tile density"},
        {Effect::caustics, "Caustics", {0.05f, 0.85f, 0.85f}, "Wave scale"},
        {Effect::overgrowth, "Overgrowth", {0.26f, 1.0f, 0.53f}, "Foliage"},
        {Effect::bloom, "Bloom", {1.0f, 0.22f, 0.52f}, "Petal folds"},
        {Effect::embers, "Embers", {1.0f, 0.47f, 0.09f}, "Flame height"},
        {Effect::abyss, "Abyss", {0.1f, 0.82f, 1.0f}, "Depth"},
        {Effect::blueMarble, "Blue Marble", {1.0f, 1.0f, 1.0f}, "Weather"},
        {Effect::features, "Features", {0.13f, 1.0f, 0.78f}, "Line width"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(name(r.effect), r.name);
        EXPECT_EQ(tint(r.effect), r.tint) << r.name;
        EXPECT_EQ(control(r.effect), r.control);
    }
    std::set<std::string> names;
    for (Effect e : allEffects) {
        names.insert(std::string(name(e)));
        EXPECT_FALSE(control(e).empty());
        const Rgb t = tint(e);
        EXPECT_TRUE(t.r >= 0 && t.r <= 1 && t.g >= 0 && t.g <= 1 && t.b >= 0 && t.b <= 1) << name(e);
        // These seven must have an origin and the other fifteen must not, so a new effect with an
        // origin has to be added here.
        const bool grows = e == Effect::overgrowth || e == Effect::neural || e == Effect::bloom ||
                           e == Effect::fracture || e == Effect::erosion || e == Effect::frost ||
                           e == Effect::embers;
        EXPECT_EQ(hasOrigin(e), grows) << name(e);
    }
    // The set drops repeats, so 22 entries mean that no two effects share a name.
    EXPECT_EQ(names.size(), 22u);
}

TEST(EffectTable, GalleryOrder) {
    const std::vector<Effect> gallery(effectLibrary.begin(), effectLibrary.end());
    // The gallery has its own order, unrelated to the numbers, and lists 20 of the 22 effects. The
    // vectors are compared as a whole, so a swapped pair fails just as a missing entry does.
    const std::vector<Effect> expected{
        Effect::features, Effect::blueMarble, Effect::overgrowth, Effect::neural,  Effect::bloom,
        Effect::fracture, Effect::erosion,    Effect::frost,      Effect::embers,  Effect::abyss,
        Effect::trace,    Effect::vault,      Effect::relief,     Effect::mercury, Effect::caustics,
        Effect::aurora,   Effect::swarm,      Effect::silk,       Effect::mandala, Effect::strata};
    EXPECT_EQ(gallery, expected);
}

TEST(KindTables, LabelsAndBackgroundNames) {
    EXPECT_EQ(label(SoundDrive::mix), "Full mix");
    EXPECT_EQ(label(SoundDrive::mid), "Mids");
    EXPECT_EQ(label(SoundDrive::high), "Treble");
    EXPECT_EQ(label(SoundDrive::hits), "Attacks");
    EXPECT_EQ(label(MaterialLibrary::backgrounds), "Backgrounds");
    EXPECT_EQ(label(MaterialLibrary::camera), "Camera");
    EXPECT_EQ(static_cast<int>(ProjectionModel::horizontalCylinder), 3);
    ASSERT_EQ(allBackgroundPresets.size(), 20u);
    // Nine of the twenty presets, with the first and the last among them. The number is written
    // out beside each name, so inserting a preset in the middle shows up as shifted values.
    const struct {
        BackgroundPreset preset;
        int value;
        const char* name;
        const char* detail;
    } rows[] = {{BackgroundPreset::plasma, 0, "Plasma", "Density"},
                {BackgroundPreset::gobstopper, 5, "Gobstopper", "Ring Size"},
                {BackgroundPreset::easterLily, 6, "Easter Lily", "Petals"},
                {BackgroundPreset::headInClouds, 7, "Head in Clouds", "Billow"},
                {BackgroundPreset::stringTheory, 10, "String Theory", "Twist"},
                {BackgroundPreset::pulse, 11, "Pulse", "Beam Length"},
                {BackgroundPreset::galaxyCenter, 15, "Galaxy Center", "Zoom"},
                {BackgroundPreset::liquidGlass, 18, "Liquid Glass", "Liquid"},
                {BackgroundPreset::bolt, 19, "Bolt", "Turbulence"}};
    for (const auto& r : rows) {
        EXPECT_EQ(static_cast<int>(r.preset), r.value);
        // The number must also work as an index into the array.
        EXPECT_EQ(allBackgroundPresets[r.value], r.preset);
        EXPECT_EQ(name(r.preset), r.name);
        EXPECT_EQ(detailLabel(r.preset), r.detail);
    }
}

TEST(ParticlePresets, EachHasItsOwnNameColourAndValidEmitterDefaults) {
    const char* const names[] = {"Rain",   "Fountain",  "Sparks",   "Snow",
                                 "Vortex", "Fireflies", "Confetti", "Meteors"};
    // Has to stop the test on a mismatch, because the loop uses the preset's index to read from
    // the names.
    ASSERT_EQ(std::size(names), allParticlePresets.size());
    std::set<std::string> seenNames;
    std::vector<Rgb> colours;
    std::vector<ParticleSettings> defaults;
    for (std::size_t v = 0; v < allParticlePresets.size(); ++v) {
        const ParticlePreset preset = allParticlePresets[v];
        EXPECT_EQ(static_cast<std::size_t>(preset), v);
        EXPECT_EQ(name(preset), names[v]);
        seenNames.insert(std::string(name(preset)));

        const Rgb c = color(preset);
        EXPECT_TRUE(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1) << names[v];
        // Counted before the colour is added, so a preset is compared with the earlier ones and
        // not with itself.
        EXPECT_EQ(std::count(colours.begin(), colours.end(), c), 0) << names[v] << " repeats a colour";
        colours.push_back(c);

        // Only these three can send particles from an edge instead of a point.
        const bool edge = preset == ParticlePreset::rain || preset == ParticlePreset::snow ||
                          preset == ParticlePreset::meteors;
        EXPECT_EQ(supportsEdge(preset), edge) << names[v];

        const ParticleSettings s(preset);
        EXPECT_EQ(s.preset, preset);
        EXPECT_TRUE(s.collisions) << names[v];
        EXPECT_TRUE(s.valid()) << names[v];
        // Only an edge emitter can have a choice of point or edge stored.
        if (!edge) {
            // The field is optional, so this asks that nothing is stored at all; a stored false
            // would fail as well.
            EXPECT_FALSE(s.pointSource) << names[v];
        }
        EXPECT_EQ(std::count(defaults.begin(), defaults.end(), s), 0) << names[v] << " repeats an emitter";
        defaults.push_back(s);
    }
    EXPECT_EQ(seenNames.size(), allParticlePresets.size());
    // Settings made without a preset are those of rain.
    EXPECT_EQ(ParticleSettings(), ParticleSettings(ParticlePreset::rain));
}

TEST(ParticleSettingsValid, Limits) {
    // Several rows stand on either side of a limit: a velocity of 0.05 fails and 0.1 passes, a
    // gravity of -2.5 fails and -2 passes. The limits themselves are allowed, as the origin at 0,
    // 1 shows.
    const struct {
        const char* what;
        void (*change)(ParticleSettings&);
        bool valid;
    } rows[] = {
        {"velocity 0.05", [](ParticleSettings& s) { s.velocity = 0.05f; }, false},
        {"velocity 0.1", [](ParticleSettings& s) { s.velocity = 0.1f; }, true},
        {"velocity 3.01", [](ParticleSettings& s) { s.velocity = 3.01f; }, false},
        {"size 0.2", [](ParticleSettings& s) { s.size = 0.2f; }, false},
        {"size 3", [](ParticleSettings& s) { s.size = 3; }, true},
        {"gravity -2.5", [](ParticleSettings& s) { s.gravity = -2.5f; }, false},
        {"gravity -2", [](ParticleSettings& s) { s.gravity = -2; }, true},
        {"gravity 2.01", [](ParticleSettings& s) { s.gravity = 2.01f; }, false},
        {"direction 400", [](ParticleSettings& s) { s.direction = 400; }, false},
        {"direction -1", [](ParticleSettings& s) { s.direction = -1; }, false},
        {"spread 360", [](ParticleSettings& s) { s.spread = 360; }, true},
        {"rate 1.1", [](ParticleSettings& s) { s.rate = 1.1f; }, false},
        {"bounce -0.1", [](ParticleSettings& s) { s.bounce = -0.1f; }, false},
        {"turbulence 1.5", [](ParticleSettings& s) { s.turbulence = 1.5f; }, false},
        {"trails 2", [](ParticleSettings& s) { s.trails = 2; }, false},
        {"origin x 1.01", [](ParticleSettings& s) { s.origin.x = 1.01f; }, false},
        {"origin y -0.01", [](ParticleSettings& s) { s.origin.y = -0.01f; }, false},
        {"origin 0, 1",
         [](ParticleSettings& s) {
             s.origin = {0, 1};
         },
         true},
    };
    for (const auto& r : rows) {
        // Every row starts from fresh sparks settings, which are valid, so a failure can only come
        // from the one field it changes.
        ParticleSettings s(ParticlePreset::sparks);
        r.change(s);
        EXPECT_EQ(s.valid(), r.valid) << r.what;
    }
}

TEST(ParticleSettingsOrigin, EdgePresetsNeedAPointSource) {
    // For an edge preset, an unset choice and a stored false both mean the edge, which has no
    // origin; only a stored true gives one.
    ParticleSettings rain(ParticlePreset::rain);
    EXPECT_FALSE(rain.hasOrigin());
    rain.pointSource = false;
    EXPECT_FALSE(rain.hasOrigin());
    rain.pointSource = true;
    EXPECT_TRUE(rain.hasOrigin());
    ParticleSettings fountain(ParticlePreset::fountain);
    // Fountain cannot use an edge, so it has an origin whatever is stored, even false.
    for (std::optional<bool> p :
         {std::optional<bool>{}, std::optional<bool>{false}, std::optional<bool>{true}}) {
        fountain.pointSource = p;
        EXPECT_TRUE(fountain.hasOrigin());
    }
    // Meteors can use an edge too but has an origin from the start, while snow, like rain, begins
    // without one.
    EXPECT_TRUE(ParticleSettings(ParticlePreset::meteors).hasOrigin());
    EXPECT_FALSE(ParticleSettings(ParticlePreset::snow).hasOrigin());
}

TEST(FaceLibrary, CameraThenMediaThenMaterialThenEffects) {
    // Each step adds a stronger choice without removing the weaker one: the camera wins over
    // media, media over the stored material, and the effect shows when none of them is set.
    Face f = Face::make("S", Effect::trace, {}, 1);
    EXPECT_EQ(f.library(), MaterialLibrary::effects);
    f.material = MaterialLibrary::backgrounds;
    EXPECT_EQ(f.library(), MaterialLibrary::backgrounds);
    f.media = true;
    EXPECT_EQ(f.library(), MaterialLibrary::media);
    f.camera = true;
    EXPECT_EQ(f.library(), MaterialLibrary::camera);
    f.camera = false;
    f.media = false;
    // The material was stored all along, so it shows again once both flags are off.
    EXPECT_EQ(f.library(), MaterialLibrary::backgrounds);
}

TEST(FaceLibrary, SelectFillsDefaultsAndKeepsTheOthers) {
    Face f = Face::make("S", Effect::aurora, {}, 1);
    f.selectLibrary(MaterialLibrary::particles);
    EXPECT_EQ(f.camera, false);
    EXPECT_EQ(f.media, false);
    EXPECT_EQ(f.material, MaterialLibrary::particles);
    // The face had no emitter, so the selection fills in rain and its colour; without them the
    // material would not be valid.
    EXPECT_EQ(f.particles, ParticleSettings(ParticlePreset::rain));
    EXPECT_EQ(f.particleTint, (Rgb{0.26f, 0.72f, 1.0f}));
    EXPECT_TRUE(f.validMaterial());

    // A changed emitter stays through another selection.
    f.particles = ParticleSettings(ParticlePreset::confetti);
    f.particleTint = Rgb{1, 0, 0};
    // Selecting the same library again fills in only what is missing, so the confetti emitter and
    // the red tint must survive.
    f.selectLibrary(MaterialLibrary::particles);
    EXPECT_EQ(f.particles->preset, ParticlePreset::confetti);
    EXPECT_EQ(f.particleTint, (Rgb{1, 0, 0}));

    // To the camera: the material goes, the emitter stays, and the surface still loads.
    f.selectLibrary(MaterialLibrary::camera);
    EXPECT_EQ(f.camera, true);
    EXPECT_EQ(f.media, false);
    // The material has to go, because one stored beside a camera makes the face invalid. The
    // emitter may stay, since settings that are not shown are allowed.
    EXPECT_FALSE(f.material);
    EXPECT_TRUE(f.particles);
    EXPECT_EQ(f.library(), MaterialLibrary::camera);
    EXPECT_TRUE(f.validMaterial());

    f.selectLibrary(MaterialLibrary::backgrounds);
    EXPECT_EQ(f.background, BackgroundPreset::plasma);
    EXPECT_EQ(f.camera, false);
    // Changed away from the default, so that the way through media and back can tell a kept
    // background from one filled in anew.
    f.background = BackgroundPreset::maze;
    f.selectLibrary(MaterialLibrary::media);
    EXPECT_EQ(f.media, true);
    EXPECT_FALSE(f.material);
    f.selectLibrary(MaterialLibrary::backgrounds);
    EXPECT_EQ(f.background, BackgroundPreset::maze);

    f.selectLibrary(MaterialLibrary::effects);
    // Effects are what shows when nothing else is chosen. Storing them as the material would be
    // invalid, so the selection must leave a face that still passes validMaterial below.
    EXPECT_EQ(f.library(), MaterialLibrary::effects);
    EXPECT_EQ(f.effect, Effect::aurora);
    // The emitter has outlasted every selection made since it was set.
    EXPECT_EQ(f.particles->preset, ParticlePreset::confetti);
    EXPECT_TRUE(f.validMaterial());
}

TEST(FaceLibrary, ValidMaterial) {
    const struct {
        const char* what;
        void (*change)(Face&);
        bool valid;
    } rows[] = {
        {"nothing stored", [](Face&) {}, true},
        {"material with camera",
         [](Face& f) {
             f.selectLibrary(MaterialLibrary::particles);
             // Set after the selection, because selectLibrary turns the camera off; the other way
             // round the face would be valid.
             f.camera = true;
         },
         false},
        {"material with media",
         [](Face& f) {
             f.selectLibrary(MaterialLibrary::backgrounds);
             f.media = true;
         },
         false},
        {"material with camera false", [](Face& f) { f.selectLibrary(MaterialLibrary::backgrounds); }, true},
        {"effects stored", [](Face& f) { f.material = MaterialLibrary::effects; }, false},
        {"media stored", [](Face& f) { f.material = MaterialLibrary::media; }, false},
        {"particles without settings", [](Face& f) { f.material = MaterialLibrary::particles; }, false},
        {"backgrounds without a background", [](Face& f) { f.material = MaterialLibrary::backgrounds; },
         false},
        {"an unshown emitter out of range",
         [](Face& f) {
             // The face shows an effect here, yet its stored emitter is checked all the same, and
             // a size of 0.2 is too small. The emitter has to be stored first, as the next line
             // writes into it.
             f.particles = ParticleSettings(ParticlePreset::snow);
             f.particles->size = 0.2f;
         },
         false},
        {"background detail 1.01", [](Face& f) { f.backgroundDetail = 1.01f; }, false},
        {"background detail 0", [](Face& f) { f.backgroundDetail = 0.0f; }, true},
        {"particle tint below 0",
         [](Face& f) {
             // The tint is checked even though no particles are selected.
             f.particleTint = Rgb{0, -0.1f, 0};
         },
         false},
    };
    for (const auto& r : rows) {
        // A new face for each row, so no change carries over into the next.
        Face f = Face::make("S", Effect::trace, {}, 1);
        r.change(f);
        EXPECT_EQ(f.validMaterial(), r.valid) << r.what;
    }
}

TEST(FaceProjection, Ranges) {
    Face f = Face::make("S", Effect::trace, {}, 1);
    // With no projection values stored there is nothing to be out of range.
    EXPECT_TRUE(f.validProjection());
    // All three values sit exactly on a limit, which still counts as valid.
    f.arc = 180;
    f.longitude = 180;
    f.latitude = -90;
    EXPECT_TRUE(f.validProjection());
    f.arc = 180.01f;
    EXPECT_FALSE(f.validProjection());
    // Cleared before the next value is tried, so that the failure below can only come from the
    // longitude; the latitude of -90 left in place is valid.
    f.arc.reset();
    f.longitude = -180.5f;
    EXPECT_FALSE(f.validProjection());
    f.longitude.reset();
    f.latitude = 90.5f;
    EXPECT_FALSE(f.validProjection());
}

} // namespace
} // namespace velmo
