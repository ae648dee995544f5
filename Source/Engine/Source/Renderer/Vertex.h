#pragma once
// Vertex layouts: tightly packed 32-bit floats in the order the vertex
// shaders read them.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace hv
{
struct Vertex
{
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f};
    glm::vec3 colour{0.0f};
    glm::vec2 texCoord{0.0f};
};

struct TexVertex
{
    glm::vec3 position{0.0f};
    glm::vec2 texCoord{0.0f};
};

struct PosVertex
{
    glm::vec3 position{0.0f};
};

static_assert(sizeof(Vertex) == 44);
static_assert(sizeof(TexVertex) == 20);
static_assert(sizeof(PosVertex) == 12);
} // namespace hv
