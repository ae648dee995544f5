#pragma once
// What the object pass (and the text pass) draws for an entity: a shared mesh
// of 44-byte hv::Vertex vertices, not owned. The pass rewrites the low half of
// `sortKey` from the entity's layer every frame before sorting on it (see
// DrawList.h for the key); `translucent` sends the entity to the translucent
// pass whatever its colour's alpha.

#include "Engine/Source/Renderer/Mesh.h"
#include "Engine/Source/Renderer/Vertex.h"

#include <cstdint>

struct CRender
{
    CRender() = default;
    explicit CRender(hv::Mesh<hv::Vertex>* drawnMesh) : mesh(drawnMesh) {}

    hv::Mesh<hv::Vertex>* mesh = nullptr;
    uint64_t sortKey = 0;
    bool visible = true;
    bool translucent = false;
};
