// What the three lighting passes agree on without a device: which lights
// there are, in which order they take their slots, where they stand, and
// which camera the shadow and compositing passes follow.
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Rendering/CCamera.h"
#include "Game/Rendering/CLight.h"
#include "Game/Rendering/Lighting/LightingPass.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// Sets up spaces holding lights, parents and cameras and checks what the Lighting functions read
// from them. CountLights, ForEachLight and LastCameraMatrix are handed no space, so they see
// whichever spaces exist at the call, and each test keeps its own as locals. The radius doubles as
// a label that tells one light from another.
X::Entity AddLight(X::Space& space, glm::vec2 position, float radius)
{
    const X::Entity entity = space.CreateEntity();
    space.AddComponent<CTransform>(entity).SetPosition(position);
    space.AddComponent<CLight>(entity, glm::vec4(1.0f), radius, 1);
    return entity;
}

TEST(LightingPass, LightsOfEverySpaceInSpaceOrder)
{
    X::Space below;
    X::Space top;
    AddLight(below, {1, 0}, 1.0f);
    AddLight(top, {3, 0}, 3.0f);
    // Made after the light in top, so creation order gives the radii 1, 3, 2; only a walk space by
    // space yields 1, 2, 3.
    AddLight(below, {2, 0}, 2.0f);
    // A transform alone is no light.
    top.AddComponent<CTransform>(top.CreateEntity());

    EXPECT_EQ(Lighting::CountLights(), 3u);
    std::vector<float> order;
    Lighting::ForEachLight([&](X::Space&, X::Entity, CTransform&, CLight& light) { order.push_back(light.radius); });
    EXPECT_EQ(order, (std::vector<float>{1.0f, 2.0f, 3.0f})) << "the spaces' list order, then storage order";
}

TEST(LightingPass, ALightStandsWhereItsParentsPutIt)
{
    X::Space space;
    const X::Entity parent = space.CreateEntity();
    space.AddComponent<CTransform>(parent).SetPosition({100.0f, 50.0f});
    space.AddComponent<CHierarchy>(parent, space, parent);
    const X::Entity light = AddLight(space, {10.0f, 5.0f}, 20.0f);
    space.AddComponent<CHierarchy>(light, space, light, parent);
    // The light's own position is an offset from its parent: 100 + 10 and 50 + 5.
    EXPECT_EQ(Lighting::LightWorldPosition(space, light), glm::vec2(110.0f, 55.0f));
}

TEST(LightingPass, TheLastCameraOfTheLastSpaceWins)
{
    EXPECT_EQ(Lighting::LastCameraMatrix(), glm::mat4(1.0f)) << "no camera: identity";
    X::Space first;
    X::Space second;
    first.AddComponent<CCamera>(first.CreateEntity()).SetZoom(320.0f);
    CCamera& last = second.AddComponent<CCamera>(second.CreateEntity());
    last.SetZoom(1280.0f);
    const glm::mat4 expected = last.GetViewProjection();
    EXPECT_EQ(Lighting::LastCameraMatrix(), expected);
    // Proves that the two zooms give different matrices, without which the match above would not
    // tell the cameras apart. Entity 0 is the first one created in that space.
    EXPECT_NE(first.GetComponent<CCamera>(0).GetViewProjection(), expected);
}
} // namespace
