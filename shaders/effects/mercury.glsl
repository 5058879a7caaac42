vec4 mercuryEffect(vec2 uv) { return fillEffect(uv); }
