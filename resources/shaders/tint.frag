#version 440
// Colours a white artwork (icon, animated icon) with one tint; coverage comes from the alpha.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 tint;
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    float coverage = texture(source, qt_TexCoord0).a;
    fragColor = vec4(tint.rgb * tint.a, tint.a) * coverage * qt_Opacity;
}
