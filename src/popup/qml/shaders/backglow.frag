#version 440
// The glow that follows the pointer over a single track's cover: white, 0.18 in its middle, 0.08
// half way out and clear at 400 points, in a square of 480 points around `glowOffset` from the
// back's middle; cut to the back's rounded corners. Premultiplied white blends as a screen would.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 itemSize;
    float cornerRadius;
    vec2 glowOffset;
};

float roundedBoxDistance(vec2 p, vec2 halfSize, float radius) {
    vec2 q = abs(p) - (halfSize - vec2(radius));
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}

void main() {
    vec2 p = (qt_TexCoord0 - 0.5) * itemSize;
    vec2 fromGlow = p - glowOffset;
    float t = length(fromGlow) / 400.0;
    float alpha = t < 0.5 ? mix(0.18, 0.08, t / 0.5) : mix(0.08, 0.0, clamp(t * 2.0 - 1.0, 0.0, 1.0));
    alpha *= step(abs(fromGlow.x), 240.0) * step(abs(fromGlow.y), 240.0);
    float inside = clamp(0.5 - roundedBoxDistance(p, itemSize * 0.5, cornerRadius), 0.0, 1.0);
    fragColor = vec4(alpha) * inside * qt_Opacity;
}
