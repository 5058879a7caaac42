// The feedback backgrounds drawn on the headless GL driver: a fresh surface matures (or, for the
// caustics, opens with three steps from black), later frames step at 60 a second of surface time,
// and every picture has structure and keeps evolving. Narrow surfaces keep the pre-rolls small.

#include "BackgroundsFixture.h"
#include "render/BackgroundFeedback.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace velmo {
namespace {

using PB = ProjectBackgrounds;
using BP = BackgroundPreset;

constexpr BP presets[] = {BP::cauldron, BP::gobstopper, BP::easterLily, BP::caustics};
constexpr float narrow = 0.2f;

class BackgroundFeedbackGl : public test::BackgroundsTest {
protected:
    void SetUp() override {
        BackgroundsTest::SetUp();
        if (backgrounds_) backgrounds_->resolution = 0.25f;
    }

    // The picture `texture` of a narrow surface, as luma values.
    static std::vector<float> picture(GLuint texture, BP preset, bool persistent) {
        const auto e = PB::extent(int(preset), narrow, 0, persistent, backgrounds_->resolution);
        const auto rgba = test::readTexture(texture, e->width, e->height);
        std::vector<float> values(rgba.size() / 4);
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = (0.3f * rgba[i * 4] + 0.59f * rgba[i * 4 + 1] + 0.11f * rgba[i * 4 + 2]) / 255.0f;
        return values;
    }
    // `v` of `width` columns averaged over boxes of factor × factor pixels.
    static std::vector<float> shrunk(const std::vector<float>& v, int width, int factor) {
        const int height = int(v.size()) / width, w = width / factor, h = height / factor;
        std::vector<float> out(std::size_t(w * h));
        for (int y = 0; y < h * factor; ++y)
            for (int x = 0; x < w * factor; ++x)
                out[std::size_t(y / factor * w + x / factor)] +=
                    v[std::size_t(y * width + x)] / float(factor * factor);
        return out;
    }
};

TEST_F(BackgroundFeedbackGl, EveryPassBuilds) {
    for (const BP preset : presets) {
        const feedback::Kind& kind = *feedback::kind(int(preset));
        std::string failure;
        for (const auto& [fragment, format] : {std::pair{kind.step, kind.format},
                                               {"pbCopy", kind.format},
                                               {PB::specs[std::size_t(preset)].fragment, PB::Format::rgba8}})
            EXPECT_NE(backgrounds_->program("pbTriangle", fragment, format, &failure), 0u)
                << fragment << ": " << failure;
    }
}

// A surface's first frame: the step count its history was made with, its clock on the frame and a
// picture with structure; then half a second of frames, the last ones loud, keeps it changing.
TEST_F(BackgroundFeedbackGl, AFreshSurfaceMaturesAndThenEvolves) {
    MusicFrame loud;
    loud.level = 0.9f;
    loud.bass = 1;
    loud.onset = 1;
    struct Case {
        BP preset;
        float resolution; // 1: the history matures small and is scaled up; 0.25: at its own size
        int steps;
    };
    const Case cases[] = {
        {BP::cauldron, 0.25f, 240}, {BP::gobstopper, 0.25f, 1200}, {BP::easterLily, 1, 1200},
        {BP::cauldron, 1, 240},     {BP::caustics, 0.25f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name(c.preset)) + " at resolution " + std::to_string(c.resolution));
        backgrounds_->resolution = c.resolution;
        const auto e = PB::extent(int(c.preset), narrow, 0, true, c.resolution);
        EXPECT_EQ(feedback::preroll(int(c.preset), *e).scaled, c.resolution == 1);
        const Uuid id = Uuid::make();
        const GLuint texture = backgrounds_->encode(id, int(c.preset), narrow, 7.5f, 0.5f, {}, true);
        ASSERT_NE(texture, 0u);
        const auto clock = backgrounds_->clock(id);
        ASSERT_TRUE(clock);
        EXPECT_EQ(clock->frame, c.steps);
        EXPECT_EQ(clock->seconds, 7.5f);
        const auto first = picture(texture, c.preset, true);
        if (c.resolution == 1) {
            // Matured at the thumbnail's size, with its steps, and scaled up: the thumbnail's picture.
            const auto small = PB::extent(int(c.preset), narrow, 0, false, 1);
            const GLuint thumbnail =
                backgrounds_->encode(Uuid::make(), int(c.preset), narrow, 7.5f, 0.5f, {}, false);
            ASSERT_NE(thumbnail, 0u);
            EXPECT_LT(difference(shrunk(first, e->width, e->width / small->width),
                                 picture(thumbnail, c.preset, false)),
                      0.03f);
        }
        for (int frame = 1; frame <= 30; ++frame)
            EXPECT_EQ(backgrounds_->encode(id, int(c.preset), narrow, 7.5f + float(frame) / 60, 0.5f,
                                           frame > 20 ? loud : MusicFrame{}, true),
                      texture);
        const auto later = picture(texture, c.preset, true);
        EXPECT_GT(spread(first), 0.02f);
        EXPECT_GT(spread(later), 0.02f);
        EXPECT_GT(difference(first, later), 0.01f);
        backgrounds_->retain({});
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(BackgroundFeedbackGl, LaterFramesStepAtSixtyASecondAndNeverMatureAgain) {
    const MusicFrame silence;
    const Uuid id = Uuid::make();
    const int index = int(BP::caustics);
    float t = 3;
    ASSERT_NE(backgrounds_->encode(id, index, narrow, t, 0.5f, silence, true), 0u);
    struct Case {
        const char* what;
        float advance;
        int steps;
    };
    const Case cases[] = {
        {"at 60 fps", 1.0f / 60, 1},   {"at 30 fps", 1.0f / 30, 2},       {"at 30 fps", 1.0f / 30, 2},
        {"faster than 60", 0.004f, 0}, {"after a stall", 0.2f, 4},        {"after a long gap", 2, 1},
        {"backwards", -1, 1},          {"at 60 fps again", 1.0f / 60, 1},
    };
    int frame = backgrounds_->clock(id)->frame;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t += c.advance;
        ASSERT_NE(backgrounds_->encode(id, index, narrow, t, 0.5f, silence, true), 0u);
        EXPECT_EQ(backgrounds_->clock(id)->frame - frame, c.steps);
        frame = backgrounds_->clock(id)->frame;
    }
    backgrounds_->retain({});
}

// Thumbnails mature on their own small state; each has structure and answers the detail (the
// lily reads the same ring vector as the gobstopper, whose lanes the rules test covers).
TEST_F(BackgroundFeedbackGl, ThumbnailsHaveStructureAndAnswerTheDetail) {
    const GLuint lily = backgrounds_->encode(Uuid::make(), int(BP::easterLily), narrow, 4, 1, {}, false);
    ASSERT_NE(lily, 0u);
    EXPECT_GT(spread(picture(lily, BP::easterLily, false)), 0.02f);
    for (const BP preset : {BP::cauldron, BP::gobstopper, BP::caustics}) {
        SCOPED_TRACE(std::string(name(preset)));
        const GLuint low = backgrounds_->encode(Uuid::make(), int(preset), narrow, 4, 0, {}, false);
        ASSERT_NE(low, 0u);
        const auto a = picture(low, preset, false);
        const GLuint high = backgrounds_->encode(Uuid::make(), int(preset), narrow, 4, 1, {}, false);
        ASSERT_NE(high, 0u);
        const auto b = picture(high, preset, false);
        EXPECT_GT(spread(a), 0.02f);
        EXPECT_GT(spread(b), 0.02f);
        EXPECT_GT(difference(a, b), 0.01f);
    }
    EXPECT_EQ(backgrounds_->stateCount(), 0u);
}

} // namespace
} // namespace velmo
