#include "audio/MusicFrame.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

MusicFrame filled(float scalar, float sample) {
    MusicFrame f{scalar, scalar, scalar, scalar, scalar, {}};
    f.wave.fill(sample);
    return f;
}

TEST(MusicFrameAdjusted, UnitGainKeepsTheFrameAndZeroGainSilencesIt) {
    MusicFrame f{0.2f, 0.4f, 0.6f, 0.8f, 1.0f, {}};
    for (std::size_t i = 0; i < f.wave.size(); ++i)
        f.wave[i] = -1.0f + 2.0f * float(i) / 15.0f;
    EXPECT_EQ(f.adjusted(1), f);
    EXPECT_EQ(f.adjusted(0), MusicFrame{});
}

struct Case {
    float gain, in, out;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << "gain " << c.gain << ": " << c.in << " -> " << c.out;
}

class AdjustedCurve : public ::testing::TestWithParam<Case> {};

// Every field follows the same curve; the waveform's negative half mirrors the positive one.
TEST_P(AdjustedCurve, ScalarsAndBothSignsOfTheWaveform) {
    const auto [gain, in, out] = GetParam();
    const MusicFrame a = filled(in, in).adjusted(gain);
    EXPECT_NEAR(a.level, out, 1e-6f);
    EXPECT_NEAR(a.onset, out, 1e-6f);
    EXPECT_NEAR(a.wave[0], out, 1e-6f);
    EXPECT_NEAR(filled(0, -in).adjusted(gain).wave[15], -out, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Gains, AdjustedCurve,
                         ::testing::Values(Case{0.5f, 0.5f, 0.25f}, // plain scaling below 1
                                           Case{0.5f, 1.0f, 0.5f},  //
                                           Case{3, 0.5f, 0.75f},    // 3·0.5 / (2·0.5 + 1)
                                           Case{3, 1.0f, 1.0f},     // saturates at 1
                                           Case{5, 0.25f, 0.625f},  // 5·0.25 / (4·0.25 + 1)
                                           Case{5, 0.0f, 0.0f}));

// A loud negative sample must stay inside -1...1 for every gain a document may hold; dividing by the
// signed value would cross zero near -1/(g - 1) and throw the sample far out of range.
TEST(MusicFrameAdjusted, NegativeSamplesStayInRangeAndKeepTheirSign) {
    for (float gain : {1.5f, 2.0f, 3.0f, 5.0f}) {
        for (float w = -1.0f; w <= 0.0f; w += 0.05f) {
            const float a = filled(0, w).adjusted(gain).wave[7];
            EXPECT_LE(a, 0.0f) << gain << " " << w;
            EXPECT_GE(a, -1.0f - 1e-6f) << gain << " " << w;
            EXPECT_LE(a, w + 1e-6f) << "a gain above 1 boosts: " << gain << " " << w;
        }
    }
}

} // namespace
} // namespace velmo
