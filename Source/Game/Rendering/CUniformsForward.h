#pragma once
// Per-object uniforms of the forward pass. Declared here under its final name so that its component id in
// Engine/Source/ECS/ComponentTypes.h is fixed from the start; the game rendering code
// fills in its fields and behaviour. The store takes its size, move and destroy
// hooks from the type itself, so it must stay movable and destructible.

struct CUniformsForward
{
};
