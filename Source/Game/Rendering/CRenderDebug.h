#pragma once
// The geometry of a debug shape: a position-only mesh the debug pass draws as
// one line strip (DebugPipeline.h). Not owned: the mesh must outlive every
// entity that points at it.

#include "Engine/Source/Renderer/Mesh.h"
#include "Engine/Source/Renderer/Vertex.h"

struct CRenderDebug
{
    hv::Mesh<hv::PosVertex>* mesh = nullptr;
};
