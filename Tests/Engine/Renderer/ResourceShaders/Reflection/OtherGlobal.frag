#version 450
// A second pass that declares set-0 binding 1 as the first pass does, and one
// set-0 binding of its own; the merged global set holds both passes' bindings.
layout(set = 0, binding = 1) uniform sampler u_globalSampler;
layout(set = 0, binding = 5) uniform texture2D u_extraGlobal;
layout(location = 0) out vec4 o_colour;

void main()
{
    o_colour = texture(sampler2D(u_extraGlobal, u_globalSampler), vec2(0.5));
}
