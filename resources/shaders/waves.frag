#version 440
// The animated background: slow blue bands drifting over a base colour, dithered so the soft
// gradients do not band on 8-bit displays. strength1 drives the main band, strength2 the glow.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 size;
    float seconds;
    vec4 base;
    float strength1;
    float strength2;
};

float hash(vec2 p)
{
    return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
}

void main()
{
    vec2 uv = qt_TexCoord0;
    float aspect = size.x / max(size.y, 1.0);
    float t = seconds;

    float w1 = 0.07 * sin(uv.x * 3.1 * aspect + t * 0.35) + 0.03 * sin(uv.x * 7.3 - t * 0.23);
    float band1 = exp(-pow((uv.y - 0.66 - w1) * 4.5, 2.0));
    float w2 = 0.09 * sin(uv.x * 2.2 * aspect - t * 0.27 + 1.7) + 0.02 * sin(uv.x * 9.0 + t * 0.4);
    float band2 = exp(-pow((uv.y - 0.82 - w2) * 3.5, 2.0));
    vec2 g = (uv - vec2(0.5 + 0.08 * sin(t * 0.15), 0.36)) * vec2(aspect, 1.0);
    float glow = exp(-dot(g, g) * 3.0);

    vec3 blue = vec3(0.184, 0.490, 1.0);
    vec3 cyan = vec3(0.196, 0.678, 0.902);
    // Blended toward the blues rather than added, so a white base tints as a black one lights up.
    vec3 colour = base.rgb;
    colour = mix(colour, blue, clamp(band1 * 0.42 * strength1, 0.0, 1.0));
    colour = mix(colour, cyan, clamp(band2 * 0.22 * strength1, 0.0, 1.0));
    colour = mix(colour, blue, clamp(glow * 0.20 * strength2, 0.0, 1.0));
    colour += (hash(gl_FragCoord.xy + fract(t)) - 0.5) / 255.0;

    fragColor = vec4(clamp(colour, 0.0, 1.0), 1.0) * qt_Opacity;
}
