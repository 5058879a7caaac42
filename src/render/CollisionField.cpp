#include "render/CollisionField.h"

#include "render/ComputeSupport.h"
#include "render/ParticleRules.h"

#include <algorithm>

namespace velmo {

namespace {

constexpr GLint groupSide = 16;

} // namespace

CollisionField::CollisionField() {
    seeds_ = computeProgram("particles/contourSeeds.comp", "Velmo · contourSeeds");
    flood_ = computeProgram("particles/contourFlood.comp", "Velmo · contourFlood");
    distance_ = computeProgram("particles/contourDistance.comp", "Velmo · contourDistance");
}

bool CollisionField::hasWalls(const Key& key) {
    return !key.obstacles.empty() || key.emitter.outline || !key.emitter.cuts.empty();
}

GLuint CollisionField::field(const Uuid& id, const Key& key, const Paint& paint, const Bind& bind) {
    if (!hasWalls(key)) {
        cache_.erase(id);
        return 0;
    }
    if (const auto found = cache_.find(id); found != cache_.end() && found->second.key == key)
        return found->second.distance.get();

    const auto [width, height] = collisionFieldSize(key.aspect);
    auto target = RenderTarget::make(paintWidth, paintHeight, false, "Velmo · collision paint");
    TextureName seedA = gl::texture(GL_RG16F, width, height, 1, "Velmo · collision seeds");
    TextureName seedB = gl::texture(GL_RG16F, width, height, 1, "Velmo · collision seeds");
    TextureName mask = gl::texture(GL_R16F, width, height, 1, "Velmo · collision mask");
    TextureName distance = gl::texture(GL_R32F, width, height, 1, "Velmo · collision distance");
    if (!target || !seedA || !seedB || !mask || !distance) return 0;
    if (!paint(*target)) return 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    {
        const gl::DebugGroup group("Particle collision distance");
        const GLuint gx = gl::groups(width, groupSide), gy = gl::groups(height, groupSide);
        glUseProgram(seeds_.get());
        bind();
        glBindTextureUnit(0, target->texture());
        glBindImageTexture(1, seedA.get(), 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RG16F);
        glBindImageTexture(2, mask.get(), 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_R16F);
        glDispatchCompute(gx, gy, 1);

        glUseProgram(flood_.get());
        GLuint from = seedA.get(), to = seedB.get();
        for (const int jump : jumps) {
            glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
            glProgramUniform1i(flood_.get(), 0, jump);
            glBindImageTexture(0, from, 0, GL_FALSE, 0, GL_READ_ONLY, GL_RG16F);
            glBindImageTexture(1, to, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RG16F);
            glDispatchCompute(gx, gy, 1);
            std::swap(from, to);
        }

        glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
        glUseProgram(distance_.get());
        glBindImageTexture(0, from, 0, GL_FALSE, 0, GL_READ_ONLY, GL_RG16F);
        glBindImageTexture(1, mask.get(), 0, GL_FALSE, 0, GL_READ_ONLY, GL_R16F);
        glBindImageTexture(2, distance.get(), 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_R32F);
        glDispatchCompute(gx, gy, 1);
        glMemoryBarrier(GL_TEXTURE_FETCH_BARRIER_BIT | GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
    }

    Entry& entry = cache_[id];
    entry.key = key;
    entry.distance = std::move(distance);
    return entry.distance.get();
}

void CollisionField::retain(std::span<const Uuid> ids) {
    std::erase_if(cache_, [&](const auto& entry) {
        return std::find(ids.begin(), ids.end(), entry.first) == ids.end();
    });
}

} // namespace velmo
