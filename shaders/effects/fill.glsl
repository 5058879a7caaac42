// The plain tinted fill of the looks that draw from their own engines (simulations, the globe)
// until those engines draw them.
vec4 fillEffect(vec2 uv) {
    return vec4(u.tintAspect.rgb * u.params.y * 0.6, 1.0);
}
