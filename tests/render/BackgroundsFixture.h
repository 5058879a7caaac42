#pragma once
// One background engine for a whole suite of GL tests, and the measures the tests take of its
// pictures: their luma, its spread, and the mean difference between two pictures.

#include "document/Kinds.h"
#include "harness/GlContext.h"
#include "render/ProjectBackgrounds.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace velmo::test {

class BackgroundsTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (HasFatalFailure()) return;
        if (!backgrounds_) backgrounds_ = std::make_unique<ProjectBackgrounds>();
    }
    static void TearDownTestSuite() {
        backgrounds_.reset();
        GlTest::TearDownTestSuite();
    }

    // The thumbnail picture of `preset` on a 3:2 surface (or the live one of surface `id`), as
    // luma values, row 0 at the top.
    std::vector<float> luma(BackgroundPreset preset, float time, float detail, const MusicFrame& sound = {},
                            std::optional<Uuid> id = std::nullopt) {
        const GLuint texture =
            backgrounds_->encode(id.value_or(Uuid::make()), int(preset), 1.5f, time, detail, sound, bool(id));
        EXPECT_NE(texture, 0u);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        if (!texture) return {};
        const auto e = ProjectBackgrounds::extent(int(preset), 1.5f, time, bool(id), backgrounds_->resolution);
        const auto rgba = readTexture(texture, e->width, e->height);
        std::vector<float> values(rgba.size() / 4);
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = (0.3f * rgba[i * 4] + 0.59f * rgba[i * 4 + 1] + 0.11f * rgba[i * 4 + 2]) / 255.0f;
        return values;
    }
    static float spread(const std::vector<float>& v) {
        double mean = 0, square = 0;
        for (const float x : v)
            mean += x;
        mean /= double(v.size());
        for (const float x : v)
            square += (x - mean) * (x - mean);
        return float(std::sqrt(square / double(v.size())));
    }
    static float difference(const std::vector<float>& a, const std::vector<float>& b) {
        double sum = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            sum += std::abs(a[i] - b[i]);
        return float(sum / double(a.size()));
    }

    static inline std::unique_ptr<ProjectBackgrounds> backgrounds_;
};

} // namespace velmo::test
