/*
 * Checks what the player manager and its helpers do to the space when players die, attack, run
 * fast or change clips, and how the camera and particle systems respond. Tests add players through
 * the arena fixture, trigger one cause by raising an event, setting a player flag or dealing
 * damage, and read the resulting components back. Some advance whole frames, while others call a
 * single update so that nothing else moves the values. Random draws come from one global
 * generator, so the burst test depends on the exact order in which they are taken.
 */
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Game/Players/ArenaCameraFraming.h"
#include "Game/Players/ArenaFixture.h"
#include "Game/Players/CParticlePhysics.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Players/PlayerStateEvents.h"
#include "Game/Players/RandomNumber.h"
#include "Game/Rendering/CCamera.h"
#include "Game/Rendering/CLight.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/PostFX/ChromaticAberration.h"
#include "Game/Rendering/PostFX/Shockwave.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace
{
using namespace ArenaTest;

class DeathBurst : public Fixture
{
  protected:
    // Tallies entities that have both an animation and forward uniforms, keyed by texture name.
    // Looking up a name that is absent adds it with a count of zero, which is how the tests can
    // expect 0 for sprites that have gone.
    std::map<std::string, int> CountByTexture()
    {
        std::map<std::string, int> counts;
        X::Internal::Query<CAnimation, CUniformsForward>::ForEach(
            *space, [&](X::Entity, CAnimation&, CUniformsForward& uniforms) { ++counts[uniforms.textureName]; });
        return counts;
    }
    // Velocities come back in the query's order. The burst test compares them index by index with
    // the replayed draws, so it relies on that order matching the order in which the bits were
    // made.
    std::vector<glm::vec2> MechBitVelocities()
    {
        std::vector<glm::vec2> velocities;
        X::Internal::Query<CName, CParticlePhysics>::ForEach(*space,
                                                             [&](X::Entity, CName& name, CParticlePhysics& body)
                                                             {
                                                                 if (name.name == "MechPart")
                                                                     velocities.push_back(body.velocity);
                                                             });
        return velocities;
    }
};

// Replays the burst's draws after the seed: two a puff, the count, then
// three a mech bit (first sprite, angle, speed).
struct ExpectedBurst
{
    uint32_t count = 0;
    std::vector<glm::vec2> bits;
};
// Seeds the global generator and leaves it advanced, so the caller must seed again before the real
// burst. The first 16 draws are two for each of the eight puffs. The count is the low two bits
// plus 7, so 7 to 10. A bit whose angle and speed fractions are both 0.5 flies at 90 degrees and
// 250, giving (0, 250), and with a push of (300, 0) it ends as (300, 250).
ExpectedBurst Replay(unsigned seed, glm::vec2 push)
{
    std::srand(seed);
    for (int i = 0; i < 16; ++i)
        RandomNumber();
    ExpectedBurst expected;
    expected.count = (RandomNumber() & 3u) + 7u;
    for (uint32_t i = 0; i < expected.count; ++i)
    {
        // The sprite draw is thrown away but must still be taken, or the angle and speed would be
        // read one draw early.
        RandomNumber();
        // Angle and speed are drawn in separate statements because their order matters, and C++
        // does not fix the order of two calls within one arithmetic expression.
        const float angle = RandomFraction() * 180.0f * 0.017453292f;
        const float speed = 200.0f + RandomFraction() * 100.0f;
        expected.bits.push_back(glm::vec2(speed * std::cos(angle), speed * std::sin(angle)) + push);
    }
    return expected;
}

TEST_F(DeathBurst, AKillBurstsIntoOneExplosionEightPuffsSevenToTenBitsAndOneLightPushedFromTheKiller)
{
    struct Row
    {
        unsigned seed;
        bool selfKill;
        glm::vec2 push;
    };
    // The killer stands 100 to the left of the victim at the same height, so the push is purely
    // along +x. A self-kill has no direction between the two, and the expected push is straight
    // up.
    for (const Row& row : {Row{5, false, {300.0f, 0.0f}}, Row{9, true, {0.0f, 300.0f}}})
    {
        // The previous round dropped its manager and its players, so each round starts with a new
        // manager and can reuse numbers 0 and 1.
        manager = std::make_unique<PlayerManager>(*space);
        const X::Entity killer = AddPlayer(0, 100.0f);
        const X::Entity victim = AddPlayer(1, 200.0f);
        Frames(10); // both settle on the floor, at one height
        const ExpectedBurst expected = Replay(row.seed, row.push);
        // The replay has used up its draws, so the same seed is set again right before the kill. A
        // draw taken between here and the burst would shift the expected values.
        std::srand(row.seed);
        CHealth::Damage(*space, row.selfKill ? victim : killer, victim);

        std::map<std::string, int> counts = CountByTexture();
        EXPECT_EQ(counts[std::string(PlayerContent::kExplosion)], 1);
        EXPECT_EQ(counts[std::string(PlayerContent::kSmoke)], 8);
        EXPECT_EQ(counts[std::string(PlayerContent::kMechBits)], static_cast<int>(expected.count));
        const std::vector<glm::vec2> bits = MechBitVelocities();
        ASSERT_EQ(bits.size(), expected.bits.size());
        for (size_t i = 0; i < bits.size(); ++i)
        {
            EXPECT_NEAR(bits[i].x, expected.bits[i].x, 1e-2f) << row.seed << " bit " << i;
            EXPECT_NEAR(bits[i].y, expected.bits[i].y, 1e-2f) << row.seed << " bit " << i;
        }
        int lights = 0;
        X::Internal::Query<CName, CLight>::ForEach(*space, [&](X::Entity, CName& name, CLight&)
                                                   { lights += name.name == "Fading Light"; });
        EXPECT_EQ(lights, 1);
        ASSERT_EQ(manager->particleEffects.fadingLights.size(), 1u);

        // The light fades linearly over 0.75 s, then goes.
        const ArenaParticleEffects::FadingLight fading = manager->particleEffects.fadingLights[0];
        // Half of the 0.75 s has passed, so radius and alpha are both at half of their starting
        // values. The second half brings the remaining time to exactly zero, since these numbers
        // are exact in binary, and the entry is removed.
        manager->particleEffects.Update(0.375f);
        EXPECT_NEAR(space->GetComponent<CLight>(fading.entity).GetRadius(), fading.radius * 0.5f, 1e-3f);
        EXPECT_NEAR(space->GetComponent<CLight>(fading.entity).colour.a, fading.alpha * 0.5f, 1e-4f);
        manager->particleEffects.Update(0.375f);
        EXPECT_TRUE(manager->particleEffects.fadingLights.empty());
        // The manager goes before the entities it tracks. Destroying everything also removes the
        // level's tiles, so the map is added back for the next round to have a floor.
        manager.reset();
        space->DestroyAllEntities();
        map->AddToSpace(*space);
    }
}

TEST_F(DeathBurst, TheBurstsSpritesEndWithTheirClips)
{
    const X::Entity killer = AddPlayer(0, 100.0f);
    const X::Entity victim = AddPlayer(1, 200.0f);
    CHealth::Damage(*space, killer, victim);
    // At 1/32 s a step: a 41 ms frame of the explosion shows three steps
    // (the step that moves on adds no time), twelve of them 36; an 83 ms
    // frame of a puff four, six of them 24.
    Frames(23);
    // The kill happens before the first frame, so its sprites have had 23 animation steps here.
    // The next frame takes the 24th, and because pending entities are destroyed at the end of that
    // same frame, the puffs are already gone when counted.
    EXPECT_EQ(CountByTexture()[std::string(PlayerContent::kSmoke)], 8);
    Frames(1);
    EXPECT_EQ(CountByTexture()[std::string(PlayerContent::kSmoke)], 0);
    // 24 + 11 makes 35 steps, one short of the explosion's 36.
    Frames(11);
    EXPECT_EQ(CountByTexture()[std::string(PlayerContent::kExplosion)], 1);
    Frames(1);
    EXPECT_EQ(CountByTexture()[std::string(PlayerContent::kExplosion)], 0);
    EXPECT_GT(CountByTexture()[std::string(PlayerContent::kMechBits)], 6) << "bits last ten seconds a frame";
}

TEST_F(DeathBurst, ADownAttackShakesTheCamerasAndRingsLongerAndPulsesAfterAKill)
{
    const X::Entity diver = AddPlayer(2, 100.0f);
    const X::Entity camera = space->CreateEntity();
    space->AddComponent<CCamera>(camera);
    auto* aberration = context->GetPipeline<PostFX::ChromaticAberration>();
    auto* shockwave = context->GetPipeline<PostFX::Shockwave>();
    ASSERT_NE(aberration, nullptr);
    ASSERT_NE(shockwave, nullptr);

    // The event is raised directly, so no real dive or landing is needed. The diver is player 2,
    // the index read from the shockwave's durations below.
    DownAttackImpactEvent.Invoke({space.get(), diver});
    const CCamera& shaken = space->GetComponent<CCamera>(camera);
    EXPECT_EQ(shaken.shakeStrength, 5.0f);
    EXPECT_FLOAT_EQ(shaken.shakeRemaining, 0.3f);
    EXPECT_FLOAT_EQ(shockwave->record.durations[2], 2.5f);
    EXPECT_EQ(aberration->remaining, 0.0f) << "no pulse without a kill";

    // The same impact with the kill flag set doubles the ring from 2.5 to 5 and starts the
    // aberration pulse.
    Player(diver).diveKilled = true;
    DownAttackImpactEvent.Invoke({space.get(), diver});
    EXPECT_FLOAT_EQ(shockwave->record.durations[2], 5.0f);
    EXPECT_EQ(aberration->remaining, 0.5f);
    EXPECT_EQ(aberration->duration, 0.5f);
    EXPECT_EQ(aberration->strength, 1.0f);

    // The hit arrives while the longer pulse still has 0.5 left, and the expected values show that
    // the newer, weaker pulse replaces it rather than the larger one being kept.
    MeleeHitEvent.Invoke({space.get(), diver}, {space.get(), diver});
    EXPECT_EQ(aberration->remaining, 0.25f);
    EXPECT_EQ(aberration->duration, 0.25f);
    EXPECT_EQ(aberration->strength, 0.5f);
}

class Afterimages : public Fixture
{
  protected:
    std::vector<X::Entity> Copies()
    {
        std::vector<X::Entity> copies;
        for (const PlayerAfterimageSystem::Afterimage& image : manager->afterimages.afterimages)
            copies.push_back(image.entity);
        return copies;
    }
};

TEST_F(Afterimages, AFastPlayerLeavesDarkenedFrozenCopiesBehindThatFadeAsTheSquare)
{
    const X::Entity runner = AddPlayer(0, 100.0f);
    Frames(2);
    EXPECT_TRUE(Copies().empty()) << "no trail without the flag";
    Player(runner).afterimages = true;
    // These values differ from plain defaults on purpose, so a copy that failed to take over the
    // player's look would not pass.
    CUniformsForward& look = space->GetComponent<CUniformsForward>(runner);
    look.colour = {0.8f, 0.6f, 0.4f, 1.0f};
    look.flipX = true;
    look.spriteOffset.w = 0.25f;

    // Only the manager is updated, without physics or animation steps, so the player's look stays
    // as set above.
    manager->Update(kDt);
    ASSERT_EQ(Copies().size(), 1u) << "the 0.025 s interval has passed within one 1/32 s frame";
    const X::Entity copy = Copies()[0];
    const CUniformsForward& drawn = space->GetComponent<CUniformsForward>(copy);
    // Halving a float is exact, so the darkened colour can be compared for equality.
    EXPECT_EQ(glm::vec3(drawn.colour), glm::vec3(0.4f, 0.3f, 0.2f));
    EXPECT_TRUE(drawn.flipX);
    EXPECT_EQ(drawn.spriteOffset.w, 0.25f);
    EXPECT_TRUE(space->GetComponent<CAnimation>(copy).paused);
    EXPECT_FLOAT_EQ(space->GetComponent<CTransform>(copy).GetLayer(),
                    space->GetComponent<CTransform>(runner).GetLayer() - 0.01f);
    EXPECT_TRUE(space->GetComponent<CRender>(copy).translucent);

    // One copy a frame, each at (remaining / 0.35)^2; a copy ages in the
    // update that makes it too.
    for (int i = 0; i < 4; ++i)
        manager->Update(kDt);
    EXPECT_EQ(Copies().size(), 5u);
    // Five updates have aged the first copy by 5/32 s, or 0.15625 s. That leaves 0.19375 of 0.35,
    // a share of about 0.554, and squaring it gives an alpha of about 0.306.
    const float share = (0.35f - 5.0f * kDt) / 0.35f;
    EXPECT_NEAR(space->GetComponent<CUniformsForward>(copy).colour.a, share * share, 1e-5f);

    // The runner kills itself, and the list must be empty without another manager update. The
    // entities themselves still wait for the end-of-frame destruction, and more than the five
    // copies are queued.
    CHealth::Damage(*space, runner, runner);
    EXPECT_TRUE(Copies().empty()) << "gone in the kill's frame";
    EXPECT_EQ(space->GetPendingDestruction().size() > 5, true);
}

class Animation : public Fixture
{
  protected:
    // Hides the fixture's function of the same name, so in these tests Body means the player's
    // animation controller and not its physics body. It throws if the player has no controller.
    PlayerAnimationController& Body(X::Entity p) { return manager->animationControllers.at(p); }
    const CAnimation& Shown(X::Entity e) { return space->GetComponent<CAnimation>(e); }
    // Advances one entity's clip alone, so steps can be counted without the manager or physics
    // taking part.
    void Step(X::Entity e, int n)
    {
        for (int i = 0; i < n; ++i)
            space->GetComponent<CAnimation>(e).StepFrames(kDt);
    }
};

TEST_F(Animation, ThePresetsCutTheSameCellsAsTheRobotSheets)
{
    const X::Entity player = AddPlayer(0, 100.0f);
    const PlayerAnimationController& controller = Body(player);
    for (const PlayerContent::CellRange& range : PlayerContent::kClipCells)
    {
        // A clip's position in the name list is also its index in the controller's clip array, so
        // the two must stay in the same order.
        const auto name = std::find(PlayerAnimationController::kClipNames.begin(),
                                    PlayerAnimationController::kClipNames.end(), range.clip);
        ASSERT_NE(name, PlayerAnimationController::kClipNames.end()) << range.clip;
        const CAnimation& clip =
            controller.clips[static_cast<size_t>(name - PlayerAnimationController::kClipNames.begin())];
        EXPECT_EQ(clip.startFrame, range.first) << range.clip;
        EXPECT_EQ(clip.frameCount, range.count) << range.clip;
        EXPECT_EQ(clip.columns, 20) << range.clip;
        EXPECT_EQ(clip.rows, 4) << range.clip;
    }
    // This priority is what lets a slash hold out against movement clips of priority 0.
    EXPECT_EQ(controller.clips[PlayerAnimationController::SwordSlash].priority, 3);
    EXPECT_EQ(controller.clips[PlayerAnimationController::ThrowSword].frameDurationsMs[4], 0);
    EXPECT_NEAR(controller.clips[PlayerAnimationController::AttackDownStuck].spriteOffset.x, 10.5f / 65.0f, 1e-7f);
    EXPECT_EQ(controller.lastRequested.startFrame, 0);
}

TEST_F(Animation, ASlashIsNotCutByMovementAndEndsInTheLastRequestedClip)
{
    const X::Entity player = AddPlayer(0, 100.0f);
    const X::Entity other = AddPlayer(1, 300.0f);
    const X::EntityRef ref{space.get(), player};
    AttackSlashEnteredEvent.Invoke(ref);
    EXPECT_EQ(Shown(player).startFrame, 35);
    // The run request does not change what is shown, but it is remembered as the clip to play once
    // the slash ends.
    RunEnteredEvent.Invoke(ref);
    // Events are global and carry an entity reference, so this checks that a request for one
    // player leaves the other's clip alone.
    IdleEnteredEvent.Invoke({space.get(), other});
    EXPECT_EQ(Shown(player).startFrame, 35) << "priority 0 does not cut priority 3";
    EXPECT_EQ(Body(player).lastRequested.startFrame, 16);
    EXPECT_EQ(Shown(other).startFrame, 0) << "the other player's own clip";
    // Six 30 ms frames of two 1/32 s steps each; the last one's second step ends it.
    Step(player, 11);
    EXPECT_EQ(Shown(player).startFrame, 35);
    Step(player, 1);
    EXPECT_EQ(Shown(player).startFrame, 16) << "Run, as last requested";
}

TEST_F(Animation, TheOverlayFollowsTheBodyButNotTheApexAndTheApexLeavesTheJetpackPlaying)
{
    const X::Entity player = AddPlayer(0, 100.0f);
    // The overlay is the player's first child and has an animation of its own.
    const X::Entity overlay = space->GetComponent<CHierarchy>(player).GetChild(0);
    const X::EntityRef ref{space.get(), player};
    JumpedEvent.Invoke(ref);
    EXPECT_EQ(Shown(player).startFrame, 24);
    EXPECT_EQ(Shown(overlay).startFrame, 24);
    // The body moves on to the apex cells while the overlay stays on the jump.
    JumpApexEvent.Invoke(ref);
    EXPECT_EQ(Shown(player).startFrame, 26);
    EXPECT_EQ(Shown(overlay).startFrame, 24) << "the overlay has no apex clip";

    JetpackStartedEvent.Invoke(ref);
    // The flag is set by hand because only the event was raised. With it set, the apex request is
    // recorded as last requested but does not replace the jetpack clip.
    Player(player).jetpackActive = true;
    JumpApexEvent.Invoke(ref);
    EXPECT_EQ(Shown(player).startFrame, 29) << "JetpackActive keeps playing";
    EXPECT_EQ(Body(player).lastRequested.startFrame, 26);
}

TEST_F(Animation, TheDamagedLookSwitchesTheSheetAndKilledPlayersControllersGo)
{
    const X::Entity player = AddPlayer(0, 100.0f);
    const X::Entity victim = AddPlayer(1, 300.0f);
    // The flag takes effect in the manager's next update, which chooses the sheet. Clips played
    // afterwards carry that sheet's texture slot.
    Player(player).showDamaged = true;
    manager->Update(kDt);
    EXPECT_EQ(Body(player).sheetName, "Textures:Damaged");
    const int32_t damaged = Player(player).textures.at("Textures:Damaged")->GetSlot();
    EXPECT_EQ(Body(player).PlayClip({space.get(), player}, "Idle").textureIndex, damaged);
    Player(player).showDamaged = false;
    manager->Update(kDt);
    EXPECT_EQ(Body(player).sheetName, "Textures:FullHealth");

    // Each player has one body controller and one overlay controller, so a kill must take an entry
    // out of both maps.
    EXPECT_EQ(manager->animationControllers.size(), 2u);
    EXPECT_EQ(manager->overlayAnimationControllers.size(), 2u);
    CHealth::Damage(*space, player, victim);
    Frame(); // the kill's frame: the victim's clips may still call back
    manager->Update(kDt);
    EXPECT_EQ(manager->animationControllers.size(), 1u);
    EXPECT_EQ(manager->overlayAnimationControllers.size(), 1u);
    EXPECT_TRUE(manager->animationControllers.contains(player));
}

class ArenaCamera : public Fixture
{
  protected:
    // The camera starts away from the expected view and with its dirty flag cleared, so a test can
    // tell whether the framing touched it and how far it moved.
    CCamera& AddCamera()
    {
        const X::Entity entity = space->CreateEntity();
        CCamera& camera = space->AddComponent<CCamera>(entity);
        camera.position = {10.0f, 20.0f, 1.0f};
        camera.zoom = 800.0f;
        camera.dirty = false;
        return camera;
    }
};

TEST_F(ArenaCamera, EveryCameraFramesThePlayersEasedByFivePerSecond)
{
    ArenaCameraFraming framing(*space);
    framing.SetTileMap(*map);
    AddCamera();
    // At five per second, 0.2 s would be a full move to the target, so an untouched camera here
    // shows that nothing was framed, not that the step was small.
    framing.Update(0.2f);
    X::Internal::Query<CCamera>::ForEach(*space, [](X::Entity, CCamera& camera)
                                         { EXPECT_FALSE(camera.dirty) << "no players: left alone"; });
    // No frame is run in this test, so the players do not fall and their height stays at 200.
    AddPlayer(0, 270.0f, 0, 200.0f);
    AddPlayer(1, 370.0f, 0, 200.0f);
    CCamera& second = AddCamera();
    // One thirtieth of a second at five per second covers a sixth of the way: x goes from 10 to
    // about 8.33 and the zoom from 800 to about 773.3. Centred on the players the view would start
    // at y = 20, but its top would then pass the level's 360, so the target slides down to 0.
    framing.Update(1.0f / 30.0f);
    // The players' box (170..470, 100..300) needs the minimum view, which
    // fits the level exactly: lower-left (0, 0), 640 wide.
    EXPECT_NEAR(second.position.x, 10.0f * 5.0f / 6.0f, 1e-3f);
    EXPECT_NEAR(second.position.y, 20.0f * 5.0f / 6.0f, 1e-3f);
    EXPECT_NEAR(second.zoom, 800.0f + (640.0f - 800.0f) / 6.0f, 1e-3f);
    EXPECT_TRUE(second.dirty);
    // 0.2 * 5 is 1, so this step covers the whole remaining distance and the cameras land on the
    // target.
    framing.Update(0.2f);
    X::Internal::Query<CCamera>::ForEach(*space,
                                         [](X::Entity, CCamera& camera)
                                         {
                                             EXPECT_NEAR(camera.position.x, 0.0f, 1e-3f);
                                             EXPECT_NEAR(camera.position.y, 0.0f, 1e-3f);
                                             EXPECT_NEAR(camera.zoom, 640.0f, 1e-3f);
                                         });
}

class ParticleBodies : public Fixture
{
};

TEST_F(ParticleBodies, TheSystemStepsTheBodiesOfEverySpaceThatCanBeDrawn)
{
    X::Space other;
    const auto body = [](X::Space& in, bool drawn)
    {
        const X::Entity e = in.CreateEntity();
        in.AddComponent<CTransform>(e, glm::vec2(200.0f, 200.0f));
        if (drawn)
            in.AddComponent<CUniformsForward>(e);
        // Added last, after the optional uniforms, so the reference is used with no further
        // component added in between.
        CParticlePhysics& particle = in.AddComponent<CParticlePhysics>(e);
        particle.velocity = {32.0f, 0.0f};
        particle.lifetime = 1.0f;
        particle.fade = 1.0f;
        return e;
    };
    const X::Entity here = body(*space, true);
    const X::Entity there = body(other, true);
    const X::Entity undrawn = body(other, false);
    // The call names no space, yet a body in the second space must move as well. At 32 units a
    // second, 1/32 s moves it exactly one unit, so positions can be compared for equality. The
    // body without uniforms stays where it is.
    ParticlePhysicsSystem::Update(kDt, *map);
    EXPECT_EQ(Position(here), glm::vec2(201.0f, 200.0f));
    EXPECT_EQ(other.GetComponent<CTransform>(there).GetPosition(), glm::vec2(201.0f, 200.0f));
    EXPECT_EQ(other.GetComponent<CTransform>(undrawn).GetPosition(), glm::vec2(200.0f, 200.0f));
    // With lifetime and fade both at 1, one step lowers the alpha from 1 to 31/32, or 0.96875.
    EXPECT_FLOAT_EQ(other.GetComponent<CUniformsForward>(there).colour.a, 1.0f - kDt);
}
} // namespace
