/*
 * Builds and caches, per surface id, a texture of distances to walls. A request whose key matches
 * the cached one returns at once. Otherwise the walls are painted, and three compute programs run
 * in turn: the first turns the paint into seeds and a mask, the second spreads the seeds between
 * two textures, and the third combines seeds and mask into the field. The paint target and working
 * textures are shared by all surfaces, so each rebuild overwrites them.
 */
#include "render/CollisionField.h"

#include "render/ComputeSupport.h"
#include "render/ParticleRules.h"

#include <algorithm>

namespace velmo {

namespace {

// Threads along each side of a work group; the dispatch counts below rely on all three shaders
// using this size.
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

    const auto size = collisionFieldSize(key.aspect);
    const auto [width, height] = size;
    if (!paint_) paint_ = RenderTarget::make(paintWidth, paintHeight, false, "Velmo · collision paint");
    // A texture left empty by a failed attempt also leads here, so the next call tries again.
    if (scratch_.size != size || !scratch_.seeds[0] || !scratch_.seeds[1] || !scratch_.mask) {
        scratch_.size = size;
        for (TextureName& seeds : scratch_.seeds)
            seeds = gl::texture(GL_RG16F, width, height, 1, "Velmo · collision seeds");
        scratch_.mask = gl::texture(GL_R16F, width, height, 1, "Velmo · collision mask");
    }
    const GLuint seedA = scratch_.seeds[0].get(), seedB = scratch_.seeds[1].get(), mask = scratch_.mask.get();
    TextureName distance = gl::texture(GL_R32F, width, height, 1, "Velmo · collision distance");
    // Giving up here or below leaves the cache as it was: the stored key still differs, so the
    // next call with this key starts over.
    if (!paint_ || !seedA || !seedB || !mask || !distance) return 0;
    if (!paint(*paint_)) return 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    {
        const gl::DebugGroup group("Particle collision distance");
        // Rounded up, so the last group may hang over the edge: 1000 pixels take 63 groups, which
        // cover 1008.
        const GLuint gx = gl::groups(width, groupSide), gy = gl::groups(height, groupSide);
        glUseProgram(seeds_.get());
        bind();
        glBindTextureUnit(0, paint_->texture());
        glBindImageTexture(1, seedA, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RG16F);
        glBindImageTexture(2, mask, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_R16F);
        glDispatchCompute(gx, gy, 1);

        glUseProgram(flood_.get());
        GLuint from = seedA, to = seedB;
        // Each round reads what the one before wrote, hence the barrier first and the swap last.
        // After the loop `from` names the newest seeds, whatever the number of rounds.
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
        glBindImageTexture(1, mask, 0, GL_FALSE, 0, GL_READ_ONLY, GL_R16F);
        glBindImageTexture(2, distance.get(), 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_R32F);
        glDispatchCompute(gx, gy, 1);
        glMemoryBarrier(GL_TEXTURE_FETCH_BARRIER_BIT | GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
    }

    // Key and texture are replaced together, once the passes are issued, so a failed rebuild
    // cannot pair a new key with an old field.
    Entry& entry = cache_[id];
    entry.key = key;
    entry.distance = std::move(distance);
    return entry.distance.get();
}

void CollisionField::retain(std::span<const Uuid> ids) {
    std::erase_if(cache_, [&](const auto& entry) {
        return std::find(ids.begin(), ids.end(), entry.first) == ids.end();
    });
    // With no particle surface left, nothing is rebuilt soon: the working textures go too.
    if (ids.empty()) {
        paint_.reset();
        scratch_ = {};
    }
}

} // namespace velmo
