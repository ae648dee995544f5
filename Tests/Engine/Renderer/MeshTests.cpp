/*
 * Reads the shared quad meshes back from their GPU buffers and compares them, float by float and
 * index by index, with the expected geometry. One helper does this for every vertex layout, and
 * the last test covers a mesh without indices and the numbering of meshes.
 */
#include "Engine/Renderer/Support/RendererTest.h"
#include "Engine/Source/Renderer/SharedMeshes.h"

#include <cstring>

namespace
{
using GpuTest::RendererTest;

// Reinterprets the raw bytes as floats without converting values; copying avoids reading floats
// through a byte pointer.
template <typename V> std::vector<float> Floats(const std::vector<uint8_t>& bytes)
{
    std::vector<float> floats(bytes.size() / sizeof(float));
    std::memcpy(floats.data(), bytes.data(), floats.size() * sizeof(float));
    return floats;
}

class SharedMeshTest : public RendererTest
{
  protected:
    // The expected list must hold four whole vertices, since the comparison covers size as well as
    // values. An 11-float layout therefore needs 44 numbers.
    template <typename V> void ExpectMesh(hv::Mesh<V>* mesh, const std::vector<float>& vertices)
    {
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetOwner(), &GetDevice());
        EXPECT_EQ(mesh->vertexBuffer.vertexCount, 4u);
        EXPECT_EQ(mesh->indexBuffer.indexCount, 6u) << "drawn indexed";
        EXPECT_EQ(mesh->vertexBuffer.GetSize(), 4 * sizeof(V));
        EXPECT_TRUE(mesh->vertexBuffer.GetBufferCreateInfo().usage & vk::BufferUsageFlagBits::eVertexBuffer);
        EXPECT_TRUE(mesh->indexBuffer.GetBufferCreateInfo().usage & vk::BufferUsageFlagBits::eIndexBuffer);
        EXPECT_EQ(Floats<V>(ReadBuffer(mesh->vertexBuffer, 4 * sizeof(V))), vertices);
        // Six 32-bit indices take 24 bytes.
        std::vector<uint8_t> indexBytes = ReadBuffer(mesh->indexBuffer, 24);
        std::vector<uint32_t> indices(6);
        std::memcpy(indices.data(), indexBytes.data(), 24);
        // Two triangles that share the diagonal from corner 0 to corner 2.
        EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    }
};

TEST_F(SharedMeshTest, TheSpriteQuadHasTextureOriginAtTheTopLeft)
{
    // position, normal, colour, texture coordinate
    ExpectMesh(SharedMeshes::Quad, {
                                       -0.5f, 0.5f,  0, 0, 0, 0, 0, 0, 0, 0, 0, //
                                       0.5f,  0.5f,  0, 0, 0, 0, 0, 0, 0, 1, 0, //
                                       0.5f,  -0.5f, 0, 0, 0, 0, 0, 0, 0, 1, 1, //
                                       -0.5f, -0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 1, //
                                   });
}

TEST_F(SharedMeshTest, TheLightQuadIsTheUnitSquare)
{
    ExpectMesh(SharedMeshes::LightQuad, {-0.5f, 0.5f, 0, 0.5f, 0.5f, 0, 0.5f, -0.5f, 0, -0.5f, -0.5f, 0});
}

// Here the corner (-1, -1) has texture coordinate (0, 0), so v runs the opposite way to the sprite
// quad.
TEST_F(SharedMeshTest, TheScreenQuadCoversClipSpaceWithTextureOriginAtTheBottomLeft)
{
    ExpectMesh(SharedMeshes::ScreenQuad, {
                                             -1, 1,  0, 0, 1, //
                                             1,  1,  0, 1, 1, //
                                             1,  -1, 0, 1, 0, //
                                             -1, -1, 0, 0, 0, //
                                         });
}

TEST_F(SharedMeshTest, ALaterMeshOfALayoutTakesTheNextId)
{
    hv::Mesh<hv::PosVertex> shadow;
    const std::vector<hv::PosVertex> vertices(3);
    shadow.Create(vertices, {}, GetDevice());
    // Expects no other mesh of this layout to take an id in between. The cast keeps the sum in 8
    // bits, so 255 would be followed by 0.
    EXPECT_EQ(shadow.id, uint8_t(SharedMeshes::LightQuad->id + 1));
    EXPECT_EQ(shadow.vertexBuffer.vertexCount, 3u);
    EXPECT_EQ(shadow.indexBuffer.indexCount, 0u) << "drawn by its vertex count";
    EXPECT_FALSE(shadow.indexBuffer.Get());
}
} // namespace
