// A finished picture shown in a view, opaque.
in vec2 uv;
layout(binding = 0) uniform sampler2D picture;
layout(location = 0) out vec4 color;
void main() { color = vec4(texture(picture, uv).rgb, 1.0); }
