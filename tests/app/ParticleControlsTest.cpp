// The particle controls' rules: value texts, which rows show, the emitter pad's mapping, cone and
// arrow, and the edits each control makes.

#include "app/ParticleControls.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace velmo {
namespace {

TEST(ParticleControls, ValueTextsByRange) {
    const auto sliders = particleSliders(ParticlePreset::rain);
    ASSERT_EQ(sliders.size(), 9u);
    struct Case {
        std::size_t row;
        float value;
        const char* text;
    };
    // Degrees and percents round to whole numbers, halves away from zero, so 22.5 gives 23°.
    // 0.005f is stored just under 0.005, yet its float product with 100 is exactly 0.5 and gives
    // 1%; in double it would stay below a half. -1.255f is also stored a little nearer zero than
    // written, so two decimals give -1.25.
    for (const Case c :
         {Case{0, 89.6f, "90°"}, Case{0, 0.4f, "0°"}, Case{1, 360, "360°"}, Case{1, 22.5f, "23°"},
          Case{2, 0.5f, "50%"}, Case{2, 0.005f, "1%"}, Case{2, 0.004f, "0%"}, Case{3, 1, "1.00"},
          Case{4, -1.255f, "-1.25"}, Case{4, -2, "-2.00"}, Case{5, 0.43f, "43%"}, Case{6, 0.25f, "0.25"},
          Case{8, 1, "100%"}})
        EXPECT_EQ(sliderText(sliders[c.row], c.value), c.text) << sliders[c.row].title << " " << c.value;
    EXPECT_EQ(percentText(-0.005f), "-1%"); // halves away from zero
}

TEST(ParticleControls, RowsFollowThePreset) {
    const auto titles = [](ParticlePreset preset) {
        std::vector<std::string> t;
        for (const auto& s : particleSliders(preset))
            t.push_back(s.title);
        return t;
    };
    // The order counts as well as the titles, because the other checks pick rows by position.
    EXPECT_EQ(titles(ParticlePreset::fountain),
              (std::vector<std::string>{"Direction", "Spread", "Emission rate", "Velocity", "Gravity",
                                        "Bounce", "Size", "Turbulence", "Trails"}));
    // Vortex renames the first two rows in place; they stay at positions 0 and 1.
    EXPECT_EQ(titles(ParticlePreset::vortex)[0], "Tilt");
    EXPECT_EQ(titles(ParticlePreset::vortex)[1], "Opening");
    // Gravity can be negative, down to -2, while velocity stops at 0.1 and so never reaches zero.
    EXPECT_EQ(particleSliders(ParticlePreset::rain)[4].low, -2);
    EXPECT_EQ(particleSliders(ParticlePreset::rain)[3].low, 0.1f);

    ParticleSettings rain(ParticlePreset::rain);
    ParticleRows rows = particleRows(rain);
    EXPECT_EQ(rows.header, "Rain");
    EXPECT_TRUE(rows.emitFrom);
    EXPECT_FALSE(rows.point); // "Full edge"
    EXPECT_FALSE(rows.origin);
    rain.pointSource = true;
    // The rows are a snapshot of the settings, so they must be computed again after pointSource
    // changes.
    rows = particleRows(rain);
    EXPECT_TRUE(rows.point);
    EXPECT_TRUE(rows.origin); // choosing "Point" brings the pad
    EXPECT_EQ(rows.originTitle, "Emitter");
    EXPECT_EQ(rows.originText, "50%, 2%");

    rows = particleRows(ParticleSettings(ParticlePreset::fountain));
    // Fountain offers no choice between edge and point, but still has an emitter to place.
    EXPECT_FALSE(rows.emitFrom);
    EXPECT_TRUE(rows.origin);
    EXPECT_EQ(particleRows(ParticleSettings(ParticlePreset::vortex)).originTitle, "Center");
}

TEST(ParticleControls, ThePadMapsTheEmitterInsideItsBorder) {
    // The border is 8 wide, so the emitter moves over 216 − 16 = 200 by 100 − 16 = 84. The middle
    // is then 8 + 0.5 × 200 = 108 and 8 + 0.5 × 84 = 50, and origin() is the inverse, clamped to
    // 0..1.
    const EmitterPad pad{216, 100};
    EXPECT_EQ(pad.dot({0, 0}), (Vec2{8, 8}));
    EXPECT_EQ(pad.dot({1, 1}), (Vec2{208, 92}));
    EXPECT_EQ(pad.dot({0.5f, 0.5f}), (Vec2{108, 50}));
    EXPECT_EQ(pad.origin({108, 50}), (Vec2f{0.5f, 0.5f}));
    EXPECT_EQ(pad.origin({-40, 300}), (Vec2f{0, 1})); // dragged outside: on the border
    EXPECT_EQ(pad.origin({400, 2}), (Vec2f{1, 0}));
    EXPECT_EQ((EmitterPad{10, 10}.origin({5, 5})), (Vec2f{0.5f, 0.5f})); // too small to drag in

    const auto xs = pad.gridX(), ys = pad.gridY();
    EXPECT_EQ(xs.front(), 8);
    EXPECT_EQ(xs.back(), 200); // 8 + 12 × 16, the last at most 216 − 7
    // Rows are 12 apart: 8 + 7 × 12 = 92 still fits under 100 − 7 = 93, and the next, 104, does
    // not.
    EXPECT_EQ(ys, (std::vector<double>{8, 20, 32, 44, 56, 68, 80, 92}));

    ParticleSettings s(ParticlePreset::fountain);
    s.origin = {0.5f, 0.5f};
    s.direction = 90;
    s.spread = 40;
    const auto cone = pad.cone(s);
    EXPECT_EQ(cone.centre, (Vec2{108, 50}));
    EXPECT_EQ(cone.radius, 66);
    // Spread is the full opening, split evenly about the direction: 90 − 40 / 2 = 70 and 90 + 40 /
    // 2 = 110.
    EXPECT_EQ(cone.start, 70);
    EXPECT_EQ(cone.end, 110);
    const auto arrow = pad.arrow(s); // 90° points down
    EXPECT_NEAR(arrow.tip.x, 108, 1e-9);
    // The tip lies 42 from the dot along the direction, 50 + 42 = 92. The side points lie 35 from
    // it, 7° to either side.
    EXPECT_NEAR(arrow.tip.y, 92, 1e-9);
    EXPECT_NEAR(arrow.left.y, 50 + 35 * std::cos(7 * std::numbers::pi / 180), 1e-9);
    EXPECT_LT(arrow.left.x, 108); // 97° leans left on the y-down pad
    EXPECT_GT(arrow.right.x, 108);
}

TEST(ParticleControls, EditsChangeOnlyTheirFieldAndNeedSettingsExceptWholeValues) {
    Face face = Face::make("Jet", Effect::trace, {}, 1);
    face.selectLibrary(MaterialLibrary::particles);
    face.particles = ParticleSettings(ParticlePreset::sparks);
    // Velocity and tint are moved off the preset's values so that restore() has something to put
    // back.
    face.particles->velocity = 2.5f;
    face.particleTint = Rgb{0.1f, 0.2f, 0.3f};

    Face edited = face;
    particleEdit::field(&ParticleSettings::gravity, -1.5f)(edited);
    // Comparing the whole settings, not just gravity, catches an edit that touches a second field.
    ParticleSettings expected = *face.particles;
    expected.gravity = -1.5f;
    EXPECT_EQ(edited.particles, expected);
    particleEdit::origin({0.25f, 0.75f})(edited);
    particleEdit::collisions(false)(edited);
    particleEdit::pointSource(true)(edited);
    EXPECT_EQ(edited.particles->origin, (Vec2f{0.25f, 0.75f}));
    EXPECT_FALSE(edited.particles->collisions);
    EXPECT_EQ(edited.particles->pointSource, true);

    // Restore keeps the chosen preset and resets both its settings and the tint, which is stored
    // on the face and not in the settings.
    particleEdit::restore()(edited);
    EXPECT_EQ(edited.particles, ParticleSettings(ParticlePreset::sparks));
    EXPECT_EQ(edited.particleTint, color(ParticlePreset::sparks));
    EXPECT_EQ(particleColor(edited), color(ParticlePreset::sparks));

    Face bare = Face::make("Bare", Effect::trace, {}, 1);
    const Face before = bare;
    // These edits change a field inside the settings, so on a face without settings they must do
    // nothing rather than create them.
    for (const auto& edit : {particleEdit::field(&ParticleSettings::rate, 1), particleEdit::origin({0, 0}),
                             particleEdit::collisions(false), particleEdit::pointSource(true)}) {
        edit(bare);
        EXPECT_EQ(bare, before);
    }
    // The tint is a whole value on the face, so it can be set without any settings.
    particleEdit::tint({1, 0, 0})(bare);
    EXPECT_EQ(bare.particleTint, (Rgb{1, 0, 0}));
    // With neither a tint nor settings, the colour falls back to that of rain.
    EXPECT_EQ(particleColor(Face::make("Plain", Effect::trace, {}, 1)), color(ParticlePreset::rain));
}

} // namespace
} // namespace velmo
