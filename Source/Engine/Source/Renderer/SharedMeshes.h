#pragma once
// The three quads nearly everything is drawn with, built once during
// hv::Renderer::Initialise and kept for the whole run. All three come from the
// unit square's corners (top-left, top-right, bottom-right, bottom-left) and
// the indices 0, 1, 2, 0, 2, 3.

#include "Engine/Source/Renderer/Mesh.h"
#include "Engine/Source/Renderer/Vertex.h"

#include <array>
#include <cstdint>

namespace hv
{
class Device;
}

namespace SharedMeshes
{
// Sprites, tiles, textured entities: texture coordinate (x + 0.5, 0.5 - y).
inline hv::Mesh<hv::Vertex>* Quad = nullptr;
// Lights and light compositing: the unit corners as they are.
inline hv::Mesh<hv::PosVertex>* LightQuad = nullptr;
// Full-screen passes: 2 x corner, texture coordinate (x + 0.5, y + 0.5) (v grows upwards).
inline hv::Mesh<hv::TexVertex>* ScreenQuad = nullptr;

std::array<hv::Vertex, 4> QuadVertices();
std::array<hv::PosVertex, 4> LightQuadVertices();
std::array<hv::TexVertex, 4> ScreenQuadVertices();
inline constexpr std::array<uint32_t, 6> QuadIndices = {0, 1, 2, 0, 2, 3};

void Create(hv::Device& device);
// Deletes each mesh that exists; the pointers are not reset.
void Destroy();
} // namespace SharedMeshes
