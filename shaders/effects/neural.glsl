vec4 neuralEffect(vec2 uv) { return fillEffect(uv); }
