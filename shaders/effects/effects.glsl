// The effect looks. effectColor returns the premultiplied colour of the surface's effect at a
// point of its unit square (y down); the surface pass clips it to the silhouette and cut-outs.
// PIPELINE (0..21) is the effect's value, defined in the program's prelude.
vec4 effectColor(vec2 uv) {
    float intensity = u.params.y;
    return vec4(u.tintAspect.rgb * intensity * 0.6, 1.0);
}
