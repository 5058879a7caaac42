#pragma once
// The tests' way into the renderer's frame state, which the program itself reaches only through
// the renderer's operations: live inputs set by hand and per-surface state looked at directly.

#include "render/Renderer.h"

namespace velmo {

struct RendererTestHook {
    static std::map<Uuid, RenderTarget>& reflectionTargets(Renderer& r) { return r.reflectionTargets_; }
    static std::optional<CameraTexture>& cameraTexture(Renderer& r) { return r.cameraTexture_; }
    static std::optional<double> frameTime(const Renderer& r) { return r.frameTime_; }
    static std::map<Uuid, Renderer::MediaFrame>& mediaFrames(Renderer& r) { return r.mediaFrames_; }
    static const EarthFeed& earth(const Renderer& r) { return r.earth_; }
    static const MusicDynamics& dynamics(const Renderer& r) { return r.dynamics_; }
    static const MusicHistory& history(const Renderer& r) { return r.history_; }
    static const MaterialMotion& motion(const Renderer& r, Effect e) { return r.motions_[std::size_t(e)]; }
    static const MusicFrame& response(const Renderer& r, Effect e) { return r.responses_[std::size_t(e)]; }
    static ParticleEngine& particleEngine(Renderer& r) { return r.particleEngine_; }
    static CollisionField& collisions(Renderer& r) { return r.collisions_; }
    static Simulation& simulation(Renderer& r) { return r.simulation_; }
};

} // namespace velmo
