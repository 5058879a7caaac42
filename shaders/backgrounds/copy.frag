// Copy: a matured history scaled up once to the full size, filtered.
#include "feedback.glsl"

void main() {
    outColor = texture(history, here());
}
