vec4 overgrowthEffect(vec2 uv) { return fillEffect(uv); }
