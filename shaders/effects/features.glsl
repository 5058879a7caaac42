vec4 featuresEffect(vec2 uv) { return fillEffect(uv); }
