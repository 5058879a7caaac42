// The effect looks. effectColor returns the premultiplied colour of the surface's effect at a
// point of its unit square (y down); the surface pass clips it to the silhouette and cut-outs.
// PIPELINE (0..21) is the effect's value, defined in the program's prelude. One look per file;
// each include and each branch stays on its own line. swarm, frost and embers draw from their
// simulation's textures, blueMarble from the earth feed's.
#include "effects/trace.glsl"
#include "effects/ripple.glsl"
#include "effects/prism.glsl"
#include "effects/vault.glsl"
#include "effects/relief.glsl"
#include "effects/mercury.glsl"
#include "effects/overgrowth.glsl"
#include "effects/neural.glsl"
#include "effects/features.glsl"
#include "effects/caustics.glsl"
#include "effects/aurora.glsl"
#include "effects/silk.glsl"
#include "effects/mandala.glsl"
#include "effects/strata.glsl"
#include "effects/bloom.glsl"
#include "effects/fracture.glsl"
#include "effects/erosion.glsl"
#include "effects/abyss.glsl"
#include "effects/swarm.glsl"
#include "effects/frost.glsl"
#include "effects/embers.glsl"
#include "effects/blueMarble.glsl"

vec4 effectColor(vec2 uv) {
#if PIPELINE == 0
    return traceEffect(uv);
#elif PIPELINE == 1
    return rippleEffect(uv);
#elif PIPELINE == 2
    return prismEffect(uv);
#elif PIPELINE == 3
    return vaultEffect(uv);
#elif PIPELINE == 4
    return reliefEffect(uv);
#elif PIPELINE == 5
    return mercuryEffect(uv);
#elif PIPELINE == 6
    return causticsEffect(uv);
#elif PIPELINE == 7
    return auroraEffect(uv);
#elif PIPELINE == 8
    return swarmEffect(uv);
#elif PIPELINE == 9
    return silkEffect(uv);
#elif PIPELINE == 10
    return mandalaEffect(uv);
#elif PIPELINE == 11
    return strataEffect(uv);
#elif PIPELINE == 12
    return overgrowthEffect(uv);
#elif PIPELINE == 13
    return neuralEffect(uv);
#elif PIPELINE == 14
    return bloomEffect(uv);
#elif PIPELINE == 15
    return fractureEffect(uv);
#elif PIPELINE == 16
    return erosionEffect(uv);
#elif PIPELINE == 17
    return frostEffect(uv);
#elif PIPELINE == 18
    return embersEffect(uv);
#elif PIPELINE == 19
    return abyssEffect(uv);
#elif PIPELINE == 20
    return blueMarbleEffect(uv);
#elif PIPELINE == 21
    return featuresEffect(uv);
#else
#error "PIPELINE names no effect"
#endif
}
