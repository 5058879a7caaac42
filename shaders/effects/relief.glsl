vec4 reliefEffect(vec2 uv) { return fillEffect(uv); }
