#version 440

// A chart's line as triangles: each vertex carries how far across the
// stroke it lies and the stroke's edge, which the fragments' cover is worked
// out from.
layout(location = 0) in vec4 vertexCoord;
layout(location = 1) in vec4 vertexColor;
layout(location = 2) in vec4 vertexEdge; // across, outer edge, 1 / ramp, cover of the middle

layout(location = 0) out vec4 color;
layout(location = 1) out vec4 edge;

layout(std140, binding = 0) uniform buf {
    mat4 matrix;
    float opacity;
};

void main()
{
    color = vertexColor * opacity;
    edge = vertexEdge;
    gl_Position = matrix * vertexCoord;
}
