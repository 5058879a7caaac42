vec4 vaultEffect(vec2 uv) { return fillEffect(uv); }
