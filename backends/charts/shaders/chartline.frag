#version 440

// The cover of a pixel of the stroke: full (the middle's) up to a pixel
// short of its outer edge, falling off to none there, as the raster engine
// draws an antialiased line.
layout(location = 0) in vec4 color;
layout(location = 1) in vec4 edge;

layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 matrix;
    float opacity;
};

void main()
{
    float cover = clamp((edge.y - abs(edge.x)) * edge.z, 0.0, 1.0) * edge.w;
    fragColor = color * cover;
}
