#version 440
// One pass of the card back's blur: a Gaussian along `direction`, one texel of the small copy of
// the media in that direction.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 direction;
};

layout(binding = 1) uniform sampler2D source;

void main() {
    const float sigma = 3.0;
    vec4 sum = texture(source, qt_TexCoord0);
    float total = 1.0;
    for (int i = 1; i <= 8; ++i) {
        float weight = exp(-float(i * i) / (2.0 * sigma * sigma));
        vec2 offset = direction * float(i);
        sum += (texture(source, qt_TexCoord0 + offset) + texture(source, qt_TexCoord0 - offset)) *
               weight;
        total += 2.0 * weight;
    }
    fragColor = sum / total * qt_Opacity;
}
