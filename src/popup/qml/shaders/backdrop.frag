#version 440
// What lies behind the card back's tracks: its media (the blurred Canvas video or cover, or a
// single track's plain cover), mirrored and zoomed about the middle, over black, dimmed and
// darkened towards the rim, cut to the back's rounded corners. Lengths are points of the back.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 itemSize;
    float cornerRadius;
    float zoom;
    float dim;
    float vignette;
};

layout(binding = 1) uniform sampler2D source;

float roundedBoxDistance(vec2 p, vec2 halfSize, float radius) {
    vec2 q = abs(p) - (halfSize - vec2(radius));
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}

void main() {
    vec2 p = (qt_TexCoord0 - 0.5) * itemSize;
    vec4 media = texture(source, vec2(-p.x, p.y) / (itemSize * zoom) + 0.5);
    // The vignette: clear out to 150 points from the middle, black at `vignette` from 350 on.
    float rim = vignette * clamp((length(p) - 150.0) / 200.0, 0.0, 1.0);
    vec3 colour = media.rgb * (1.0 - dim) * (1.0 - rim);
    float inside = clamp(0.5 - roundedBoxDistance(p, itemSize * 0.5, cornerRadius), 0.0, 1.0);
    fragColor = vec4(colour, 1.0) * inside * qt_Opacity;
}
