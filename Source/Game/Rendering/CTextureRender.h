#pragma once
// Whether and in which order the particle pass draws an emitter. The mesh is
// kept for the callers; particles are always drawn on the shared screen quad.
// The emitter is simulated whether or not it is visible.

#include "Engine/Source/Renderer/Mesh.h"
#include "Engine/Source/Renderer/Vertex.h"

#include <cstdint>

struct CTextureRender
{
    CTextureRender() = default;
    explicit CTextureRender(hv::Mesh<hv::TexVertex>* keptMesh) : mesh(keptMesh) {}

    hv::Mesh<hv::TexVertex>* mesh = nullptr;
    uint64_t sortKey = 0;
    bool visible = true;
};
