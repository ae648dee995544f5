#version 450
// Declares only a uniform buffer in the global set 0, binding 0, so that the
// frame tests can build a global set without any texture behind it.
layout(set = 0, binding = 0) uniform Global
{
    mat4 projection;
} u_global;

void main()
{
    gl_Position = u_global.projection * vec4(0.0, 0.0, 0.0, 1.0);
}
