#version 440
// The caption over its shadow: a soft black copy of the text's coverage, dropped a little.
// Lengths are points.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 point; // one point in texture coordinates
    float drop;
    float shadowAlpha;
};

layout(binding = 1) uniform sampler2D source;

// A Gaussian of deviation 1.5 over nine points, as five linearly filtered samples on each axis.
const float offsets[5] = float[](-3.17429, -1.33925, 0.0, 1.33925, 3.17429);
const float weights[5] = float[](0.0436909, 0.32303, 0.266557, 0.32303, 0.0436909);

void main() {
    vec2 below = qt_TexCoord0 - vec2(0.0, drop) * point;
    float coverage = 0.0;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            vec2 at = below + vec2(offsets[i], offsets[j]) * point;
            coverage += weights[i] * weights[j] * texture(source, at).a;
        }
    }
    // Each axis of the blur counts a run that is nearly solid as solid.
    float shadow = clamp(coverage / (0.98 * 0.98), 0.0, 1.0) * shadowAlpha;
    vec4 text = texture(source, qt_TexCoord0);
    fragColor = (text + vec4(0.0, 0.0, 0.0, shadow) * (1.0 - text.a)) * qt_Opacity;
}
