// The states inside the player manager's world: fighters made by
// PlayerManager::CreatePlayer, a dive that kills another diving player inside
// the physics step, and the picture of an upright and a flipped player.
#include "Game/Players/FlipPlayerGravity.h"
#include "Game/Players/PlayerContent.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Players/PlayerInfo.h"
#include "Game/Players/PlayerManager.h"
#include "Game/Players/PlayerMeleeStates.h"
#include "Game/Players/PlayerMovementStates.h"
#include "Game/Players/RecolouredTexture.h"
#include "Game/Rendering/Support/SceneCapture.h"

#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/Core/CAnimation.h"
#include "Engine/Source/Core/Countdown.h"
#include "Engine/Source/Core/FrameTime.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/Physics/AABBCollider.h"
#include "Engine/Source/Physics/CColliderCollection.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Engine/Source/Physics/PhysicsWorld.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/DebugPipeline.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace PlayerState;

namespace
{
// One thirty-second is exact in binary floating point, so sums and products of whole steps carry
// no rounding from the step itself.
constexpr float kDt = 1.0f / 32.0f;

// A plain function rather than a lambda with captures, since SetUp hands its address to FrameTime
// as the clock.
float FrameStep()
{
    return kDt;
}

// Joins a rendering scene with a player manager and a physics world over one entity space. Create
// puts real players in that space and StepPhysics advances their collisions, while a test drives
// the state machines by hand. The frame clock and the countdown queues are shared beyond the
// fixture, so TearDown has to put both back.
class PlayerManagerStateTest : public SceneCapture::SceneTest
{
  protected:
    void SetUp() override { FrameTime::SetSource(&FrameStep); }
    void TearDown() override
    {
        FrameTime::SetSource(nullptr);
        // These queues are looked up by name and outlive the manager, so a countdown left by one
        // test could otherwise run on into the next.
        for (const char* name : {"PlayerStateMachine_PreUpdate", "PlayerStateMachine_PostUpdate",
                                 "PlayerManager_PostUpdate"})
            Delegate::GetCountdownQueue(name).Clear();
    }

    // Recolours the healthy and the damaged sheet with the same palette, then lets the manager
    // build the player. The id is the key for finding the entity again, so players in one test
    // need different ids.
    X::Entity Create(int32_t id, glm::vec2 position, const std::array<int32_t, 4>& palette)
    {
        PlayerInfo info;
        info.id = id;
        info.colourSlots = palette;
        const RecolouredTexture body = MakeRecolouredTexture(PlayerContent::kRonin.indexed,
                                                              PlayerContent::kRonin.colored, palette);
        const RecolouredTexture damaged = MakeRecolouredTexture(PlayerContent::kRonin.damagedIndexed,
                                                                 PlayerContent::kRonin.damagedColored, palette);
        info.fullHealthTexture = body.texture;
        info.damagedTexture = damaged.texture;
        manager->CreatePlayer(info, position);
        return manager->GetPlayerEntity(id);
    }

    // Runs one fixed step whatever the frame time: the accumulator is set to the next float above
    // fixedStep, so the step is due even under a strict comparison, and the tiny rest is far from
    // a second one.
    void StepPhysics()
    {
        world.accumulator = std::nextafter(world.fixedStep, 1.0f);
        world.Step(space, 0.0f);
    }

    // Declared before the manager, which is built from it; members are destroyed in reverse order,
    // so the manager goes while the space still exists.
    X::Space space;
    std::unique_ptr<PlayerManager> manager = std::make_unique<PlayerManager>(space);
    PhysicsWorld world{kDt, 0.1f};
};

// The killer starts 40 units straight above the victim and both dive, so the victim is itself in
// AttackDown when the hit lands.
TEST_F(PlayerManagerStateTest, ADiveThatKillsADivingPlayerCountsTheKillAndDropsTheVictimCleanly)
{
    const X::Entity killer = Create(0, {200.0f, 140.0f}, {6, 14, 12, 6});
    const X::Entity victim = Create(1, {200.0f, 100.0f}, {0, 14, 12, 0});
    for (const X::Entity diver : {victim, killer})
    {
        FiniteStateMachine& machine = manager->FindStateMachine(diver)->GetMachine();
        // The dive is entered by way of Air, and each change is asserted because a refused one
        // would leave the kill check testing some other state.
        ASSERT_TRUE(machine.TryChangeState(typeid(Air)));
        ASSERT_TRUE(machine.TryChangeState(typeid(AttackDown)));
    }
    // The victim's dive listens to the kill after the manager, which drops the
    // victim's machine inside that same dispatch.
    int kills = 0;
    const auto token = PlayerKilledEvent.Subscribe([&](void*, X::EntityRef, X::EntityRef, int32_t) { ++kills; }, 1);
    StepPhysics();
    // The handler writes to a local by reference, so it must be gone before the test body ends.
    PlayerKilledEvent.Unsubscribe(token);
    EXPECT_EQ(kills, 1);
    // The machine is already gone here, before DestroyPendingEntities removes the entity itself
    // further down.
    EXPECT_EQ(manager->FindStateMachine(victim), nullptr);
    PlayerStateMachine* survivor = manager->FindStateMachine(killer);
    ASSERT_NE(survivor, nullptr);
    EXPECT_TRUE(survivor->GetMachine().Get<AttackDown>().killed);
    space.DestroyPendingEntities();
    EXPECT_FALSE(space.IsValid(victim));

    // The killer lands: the shortened ground time follows.
    space.GetComponent<CPlayer>(killer).lastVelocity = {0.0f, -443.625f};
    // A landing is imitated without a floor: the last velocity is still the dive's 443.625
    // downward while the body now stands still.
    space.GetComponent<CPhysics>(killer).SetVelocity({0.0f, 0.0f});
    survivor->Update(kDt);
    EXPECT_TRUE(space.GetComponent<CPlayer>(killer).diveKilled);
    int updates = 0;
    // The cap of 40 turns a dive that never ends into a failed count instead of an endless loop.
    while (survivor->GetMachine().IsIn<AttackDown>() && updates < 40)
    {
        survivor->Update(kDt);
        ++updates;
    }
    // Ten updates of 1/32 s are 0.3125 s, counted after the update that noticed the landing.
    EXPECT_EQ(updates, 10);
}

// Outlines a box of the given centre and size on the debug pass for one frame.
void Outline(hv::Mesh<hv::PosVertex>& square, hv::Device& device, glm::vec2 centre, glm::vec2 size, glm::vec4 colour)
{
    // The shape keeps a pointer to the mesh, so the square must outlive the frame that draws it.
    // Its corners lie at plus and minus 0.5, which makes size the full width and height.
    DebugPipeline::pendingShapes->push_back(
        DebugShape{CTransform(centre, size), CRenderDebug{&square}, CUniformsDebug(device, colour)});
}

// The robot's first idle cell, as the body's animation shows it: the object
// pass takes the cell, the sheet and the sprite's x and y from the animation.
void ShowIdleCell(CAnimation& animation, const TextureWrapper& texture)
{
    animation.textureIndex = texture.GetSlot();
    animation.columns = PlayerContent::kSheetColumns;
    animation.rows = PlayerContent::kSheetRows;
    // Both cell sizes are cast first, so the ratio isn't cut to a whole number.
    animation.frameAspect = float(PlayerContent::kCellWidth) / float(PlayerContent::kCellHeight);
    animation.spriteScale = {animation.frameAspect, 1.0f};
    animation.spriteOffset = {0.0f, -7.0f / 65.0f};
    // A single paused frame, with the current and the shown index both at 0, keeps the picture
    // independent of elapsed time.
    animation.frameCount = 1;
    animation.paused = true;
    animation.currentFrame = 0;
    animation.shownFrame = 0;
}

TEST_F(PlayerManagerStateTest, AFlippedPlayerStandsOnTheCeilingAsTheUprightOneOnTheFloor)
{
    // The upright player's body box rests on the floor's top (y 40); the
    // flipped one's on the ceiling's bottom (y 320), after the flip's move.
    const X::Entity upright = Create(0, {240.0f, 40.0f + 25.5f + 6.0f}, {6, 14, 12, 6});
    // Works back from the ceiling: the box centre belongs at 294.5, adding 8 undoes the flipped
    // box offset and subtracting 7 undoes the flip's move. The player starts at 295.5, moves to
    // 302.5, and its box top is 302.5 - 8 + 25.5 = 320.
    const X::Entity flipped = Create(1, {400.0f, 320.0f - 25.5f + 8.0f - 7.0f}, {0, 14, 12, 0});
    FlipPlayerGravity(space, flipped);

    for (const X::Entity p : {upright, flipped})
    {
        CPlayer& player = space.GetComponent<CPlayer>(p);
        ShowIdleCell(space.GetComponent<CAnimation>(p), *player.textures.at(std::string(PlayerContent::kFullHealthKey)));
        // Children are taken by position: 0 is the sword overlay, 1 the shield and 2 the crown.
        // Changing the order in which a player's children are made would break this setup.
        const CHierarchy& node = space.GetComponent<CHierarchy>(p);
        ShowIdleCell(space.GetComponent<CAnimation>(node.GetChild(0)),
                     *player.textures.at(std::string(PlayerContent::kHeldSwordOverlayKey)));
        space.GetComponent<CUniformsForward>(node.GetChild(1)).colour.a = 0.45f; // the shield
        space.GetComponent<CUniformsForward>(node.GetChild(2)).colour.a = 1.0f;  // the crown
    }

    // The fifth corner repeats the first, so the outline ends where it began.
    const std::array<hv::PosVertex, 5> corners = {
        hv::PosVertex{{-0.5f, -0.5f, 0.0f}}, hv::PosVertex{{0.5f, -0.5f, 0.0f}}, hv::PosVertex{{0.5f, 0.5f, 0.0f}},
        hv::PosVertex{{-0.5f, 0.5f, 0.0f}}, hv::PosVertex{{-0.5f, -0.5f, 0.0f}}};
    hv::Mesh<hv::PosVertex> square;
    square.Create(corners, {}, GetDevice());
    X::Space shapes;
    context->GetPipeline<DebugPipeline>()->SetShapeSpace(&shapes);

    // Rendered before any outline is queued, since a queued shape lasts for one frame and has to
    // reach the captured one.
    RenderFrames(2);
    // Centre 32 and height 16 give a slab from 24 to 40, whose top is the floor; the next one
    // spans 320 to 336, whose bottom is the ceiling.
    Outline(square, GetDevice(), {320.0f, 32.0f}, {560.0f, 16.0f}, {0.55f, 0.55f, 0.6f, 1.0f});
    Outline(square, GetDevice(), {320.0f, 328.0f}, {560.0f, 16.0f}, {0.55f, 0.55f, 0.6f, 1.0f});
    const glm::vec4 colours[] = {{0.2f, 0.9f, 0.3f, 1.0f}, {0.95f, 0.25f, 0.25f, 1.0f}, {1.0f, 0.6f, 0.1f, 1.0f},
                                 {0.3f, 0.6f, 1.0f, 1.0f}};
    for (const X::Entity p : {upright, flipped})
    {
        const TransformHandle transform = TransformHandle::Make(space, p);
        const glm::vec2 position = transform.GetWorldPosition();
        const AABBCollider& body = space.GetComponent<AABBCollider>(p);
        Outline(square, GetDevice(), position + body.GetOffset(), body.GetWorldSize(transform), glm::vec4(1.0f));
        int i = 0;
        // Colours follow the order of the collection, and there are four of them, so a fifth
        // collider would need another colour. Each entry must hold an AABBCollider, or std::get
        // throws.
        for (const auto& entry : space.GetComponent<CColliderCollection>(p).colliders)
        {
            const AABBCollider& box = std::get<AABBCollider>(entry.collider);
            Outline(square, GetDevice(), position + box.GetOffset(), box.GetWorldSize(transform), colours[i++]);
        }
    }
    const Golden::Pixels frame = Capture(1);
    EXPECT_TRUE(Golden::MatchesGolden(frame, "PlayerGravityFlip"));
}
} // namespace
