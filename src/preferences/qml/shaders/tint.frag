#version 440
// A symbol in one colour: the tint replaces the symbol's own colour by the tint's opacity, and the
// symbol keeps its coverage.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 tint; // premultiplied
};

layout(binding = 1) uniform sampler2D source;

void main() {
    vec4 shape = texture(source, qt_TexCoord0);
    vec3 own = shape.rgb / max(shape.a, 1.0 / 256.0);
    vec3 plainTint = tint.rgb / max(tint.a, 1.0 / 256.0);
    fragColor = vec4(mix(own, plainTint, tint.a) * shape.a, shape.a) * qt_Opacity;
}
