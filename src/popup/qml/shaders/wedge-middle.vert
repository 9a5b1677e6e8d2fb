#version 440
// The outline of a card's middle (see wedge.frag): the square `middleInset` in from the card's
// edges, pinched as the wedge pinches the card, so that it never reaches the corners or the
// border. Passes on where each corner stands on the pinched card.

layout(location = 0) in vec4 qt_Vertex;
layout(location = 1) in vec2 qt_MultiTexCoord0;
layout(location = 0) out vec2 qt_TexCoord0;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 cardSize;
    float taper;
    float innerOnLeft;
    float blurRadius;
    float cornerRadius;
    float borderAlpha;
    float glowOpacity;
    vec2 glowOffset;
    float middleInset;
};

out gl_PerVertex { vec4 gl_Position; };

void main() {
    vec2 inset = vec2(middleInset) / cardSize;
    vec2 corner = mix(inset, 1.0 - inset, qt_MultiTexCoord0);
    float outward = innerOnLeft > 0.5 ? corner.x : 1.0 - corner.x;
    float height = 1.0 - taper * outward;
    qt_TexCoord0 = vec2(corner.x, 0.5 + (corner.y - 0.5) * height);
    gl_Position = qt_Matrix * vec4(qt_TexCoord0 * cardSize, 0.0, 1.0);
}
