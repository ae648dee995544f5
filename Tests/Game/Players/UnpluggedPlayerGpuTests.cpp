// A fighter whose pad is pulled out just as it is hit: the pad leaves through
// SDL and the real input manager, the hit comes in the same frame, and the
// fighter must take the knock-back, come to rest as an idle fighter would,
// and stay open to the next hit once its protection is over.

#include "Engine/Input/FakeInputStateSource.h"
#include "Engine/Input/VirtualController.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/Input/WindowsInputManager.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Game/Players/CHealth.h"
#include "Game/Players/CPlayer.h"
#include "Game/Players/CShuriken.h"
#include "Game/Players/Support/ArenaFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace PlayersTest;

namespace
{
class UnpluggedPlayerTest : public ArenaFixture
{
  protected:
    void SetUp() override
    {
        ArenaFixture::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
        input = std::make_unique<Input::WindowsInputManager>(std::make_unique<FakeInputStateSource>());
        pad = std::make_unique<VirtualController>();
        InputFrame();
        padId = input->FindControllerSlot(pad->InstanceId());
    }
    void TearDown() override
    {
        pad.reset();
        InputFrame();
        input.reset();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
        ArenaFixture::TearDown();
    }

    // The input half of an engine frame: SDL's queue, then the refresh.
    void InputFrame()
    {
        input->BeginFrame();
        input->PollEvents();
        input->Update();
    }

    float X(X::Entity player) { return Get<CTransform>(player).GetPosition().x; }

    std::unique_ptr<Input::WindowsInputManager> input;
    std::unique_ptr<VirtualController> pad;
    int32_t padId = -1;
};

struct HitCase
{
    const char* name;
    bool slash;              // a slash (knocked back, stunned, protected) or a shuriken (pushed only)
    float nearest, furthest; // how far left of where it stood it comes to rest
};

TEST_F(UnpluggedPlayerTest, AFighterHitAsItsPadIsPulledOutIsKnockedBackComesToRestAndCanStillBeKilled)
{
    ASSERT_GE(padId, 0) << "the pad took no slot";
    // A slash flings it at the speed limit for the stun and it brakes from
    // there; a shuriken's push at 500 units per second brakes at once. Left
    // to slide, either would cross to the wall 470 units away.
    for (const HitCase& c : {HitCase{"slash", true, 200.0f, 320.0f}, HitCase{"shuriken", false, 5.0f, 40.0f}})
    {
        SCOPED_TRACE(c.name);
        const X::Entity victim = Spawn(padId, {480.0f, kStandingAt.y});
        const X::Entity attacker = Spawn(padId + 1, {540.0f, kStandingAt.y});
        Get<CPlayer>(attacker).facing = -1;
        Frames(15); // both stand on the floor
        ASSERT_TRUE(manager->activePlayers.contains(victim));
        const float stood = X(victim);

        pad->Detach();
        InputFrame();
        ASSERT_FALSE(manager->activePlayers.contains(victim)) << "the pad's leaving reached the players";
        if (c.slash)
        {
            CHealth::ApplyDamage(space, attacker, victim);
        }
        else
        {
            const X::Entity shuriken = space.CreateEntity();
            space.AddComponent<CTransform>(shuriken, glm::vec2(520.0f, kStandingAt.y));
            space.AddComponent<CShuriken>(shuriken, X::EntityRef{&space, shuriken}, X::EntityRef{&space, attacker});
            space.AddComponent<CPhysics>(shuriken).SetVelocity({-300.0f, 0.0f});
            CHealth::Hit(space, shuriken, victim, CHealth::DamageKind::ShurikenHit);
            space.DestroyEntity(shuriken);
        }

        Frames(45); // a second and a half: past the stun and the protection
        ASSERT_TRUE(space.IsValid(victim)) << "nothing but the hit touched it";
        const float rest = X(victim);
        EXPECT_EQ(Get<CPhysics>(victim).GetVelocity().x, 0.0f) << "at rest";
        EXPECT_GE(stood - rest, c.nearest) << "the hit moves it";
        EXPECT_LE(stood - rest, c.furthest) << "and it does not slide on";
        Frames(15);
        EXPECT_EQ(X(victim), rest) << "it stays where it stopped";

        EXPECT_FALSE(Get<CHealth>(victim).invulnerable) << "its protection has run out";
        CHealth::Damage(space, attacker, victim);
        EXPECT_TRUE(Get<CPlayer>(victim).isDead) << "a heavy hit kills it";

        Frame();
        manager->stateMachines.clear();
        for (const X::Entity player : {victim, attacker})
            if (space.IsValid(player))
                space.DestroyEntity(player);
        space.DestroyPendingEntities();
        manager->playerEntities.clear();
        manager->activePlayers.clear();
        manager->deadPlayers.clear();
        ClearPlayerQueues();
        pad = std::make_unique<VirtualController>();
        InputFrame();
        padId = input->FindControllerSlot(pad->InstanceId());
    }
}
} // namespace
