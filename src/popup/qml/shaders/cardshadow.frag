#version 440
// The shadow under the centre card: black over the card's square, softening towards this item's
// edges, which stand its reach away from the card's.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float shadowAlpha;
    // How far in from each edge the shadow reaches full strength, as a share of the item's width
    // and height.
    vec2 softEdge;
};

void main() {
    vec2 inward = 0.5 - abs(0.5 - qt_TexCoord0);
    float strength = smoothstep(0.0, softEdge.x, inward.x) * smoothstep(0.0, softEdge.y, inward.y);
    fragColor = vec4(0.0, 0.0, 0.0, shadowAlpha) * (strength * strength) * qt_Opacity;
}
