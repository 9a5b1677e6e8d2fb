#version 440
// One cover-flow card: the face over its diagonal background, pinched into a wedge towards the
// outer edge, softened by a small blur, cut to rounded corners with a thin inner border, and lit
// by the hover glow. Lengths are points of the card.
//
// Built four ways. BLURRED takes the blur's nine samples; without it the face is taken as it is
// (a software rasteriser runs every sample of a shader whatever its branches, so a card whose
// blur is too small to see draws with the one sample). MIDDLE draws only the middle of a card
// whose face is opaque, away from its corners and border, over the outline that
// wedge-middle.vert gives it: drawn without blending, it hides from the rasteriser what lies
// under it, cards and the rest of its own card alike.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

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
    // The whole card: how far in from each edge it leaves the card to the middle (0: it does not).
    // The middle: how far in from each edge it starts.
    float middleInset;
};

layout(binding = 1) uniform sampler2D source;

float roundedBoxDistance(vec2 p, vec2 halfSize, float radius) {
    vec2 q = abs(p) - (halfSize - vec2(radius));
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}

vec4 face(vec2 uv) {
#ifdef BLURRED
    vec2 step = vec2(blurRadius) / cardSize;
    vec4 sum = texture(source, uv) * 0.2;
    sum += (texture(source, uv + vec2(step.x, 0.0)) + texture(source, uv - vec2(step.x, 0.0)) +
            texture(source, uv + vec2(0.0, step.y)) + texture(source, uv - vec2(0.0, step.y))) *
           0.12;
    vec2 diagonal = step * 0.7071;
    sum += (texture(source, uv + diagonal) + texture(source, uv - diagonal) +
            texture(source, uv + vec2(diagonal.x, -diagonal.y)) +
            texture(source, uv + vec2(-diagonal.x, diagonal.y))) *
           0.08;
    return sum;
#else
    return texture(source, uv);
#endif
}

// Screen-blended glow: white 0.18 at its centre, 0.08 halfway, clear at 200 points.
vec4 lit(vec4 color, vec2 p) {
    float r = length(p - glowOffset) / 200.0;
    float glow = r < 0.5 ? mix(0.18, 0.08, r * 2.0) : mix(0.08, 0.0, clamp(r * 2.0 - 1.0, 0.0, 1.0));
    color.rgb += glow * glowOpacity * (color.a - color.rgb);
    return color;
}

// Where on the card's face a point of the pinched card shows: the outer edge is pulled in by
// taper x card x 0.5 at top and bottom.
vec2 unpinched(vec2 uv, out float height) {
    // 0 at the inner edge, 1 at the outer one.
    float outward = innerOnLeft > 0.5 ? uv.x : 1.0 - uv.x;
    height = 1.0 - taper * outward;
    return vec2(uv.x, 0.5 + (uv.y - 0.5) / height);
}

void main() {
    float height;
    vec2 sourceUV = unpinched(qt_TexCoord0, height);
    vec2 p = (sourceUV - 0.5) * cardSize;
#ifdef MIDDLE
    fragColor = lit(face(sourceUV), p) * qt_Opacity;
#else
    // Coverage from the rounded outline, measured on screen (a point of the source is `height`
    // points tall here).
    float edge = roundedBoxDistance(p, cardSize * 0.5, cornerRadius);
    float coverage = clamp(0.5 - edge * min(1.0, height), 0.0, 1.0);
    vec2 inward = cardSize * 0.5 - abs(p);
    if (coverage <= 0.0 || (middleInset > 0.0 && min(inward.x, inward.y) > middleInset)) {
        fragColor = vec4(0.0);
        return;
    }

    float diagonalMix = clamp((sourceUV.x + sourceUV.y) * 0.5, 0.0, 1.0);
    vec4 background = mix(vec4(0.12), vec4(0.0, 0.0, 0.0, 0.35), diagonalMix);
    vec4 front = face(clamp(sourceUV, 0.0, 1.0));
    vec4 color = lit(front + background * (1.0 - front.a), p);

    float border = clamp(edge + 1.5, 0.0, 1.0) * borderAlpha;
    color = color * (1.0 - border) + vec4(border);

    fragColor = color * coverage * qt_Opacity;
#endif
}
