#include "earth/EarthFeed.h"

#include "document/Face.h"
#include "earth/EarthData.h"

#include <chrono>
#include <cmath>
#include <string_view>

namespace velmo {

EarthFeed::EarthFeed(std::function<double()> clock) : clock_(std::move(clock)) {
    if (!clock_) {
        clock_ = [] {
            return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        };
    }
}

EarthFeed::~EarthFeed() {
    if (blank_) glDeleteTextures(1, &blank_);
}

void EarthFeed::sync(std::span<const Face> faces) {
    running_ = needed(faces);
}

std::set<EarthLayer> EarthFeed::needed(std::span<const Face> faces) {
    std::set<EarthLayer> layers;
    for (const Face& f : faces) {
        if (!f.visible || f.camera == true || f.media == true || f.library() != MaterialLibrary::effects ||
            f.effect != Effect::blueMarble)
            continue;
        if (f.weather.value_or(true) && f.cloudOpacity.value_or(1) > 0) layers.insert(EarthLayer::weather);
        if (f.storms.value_or(true)) layers.insert({EarthLayer::storms, EarthLayer::lightning});
        if (f.fires.value_or(true)) layers.insert(EarthLayer::fires);
    }
    return layers;
}

GLuint EarthFeed::blank() {
    if (!blank_) {
        glCreateTextures(GL_TEXTURE_2D, 1, &blank_);
        glTextureStorage2D(blank_, 1, GL_R8, 1, 1);
        const std::uint8_t zero = 0;
        glTextureSubImage2D(blank_, 0, 0, 0, 1, 1, GL_RED, GL_UNSIGNED_BYTE, &zero);
        constexpr std::string_view label = "Velmo · earth blank";
        glObjectLabel(GL_TEXTURE, blank_, GLsizei(label.size()), label.data());
    }
    return blank_;
}

std::array<float, 4> EarthFeed::bind(std::array<float, 4> weights) {
    const double now = clock_();
    const auto minute = std::int64_t(std::trunc(now / 60));
    if (minute != minute_) {
        minute_ = minute;
        sun_ = EarthData::sun(now);
    }
    // No base maps or live layers are held yet, so whatever the weights every slot is blank.
    (void)weights;
    for (int slot = firstBaseSlot; slot < firstLayerSlot + 4; ++slot)
        glBindTextureUnit(GLuint(slot), blank());
    return sun_;
}

} // namespace velmo
