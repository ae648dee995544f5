// PlayerManager::Update with four players on a floor of tiles, running back
// and forth and jumping, as in a round: the input read (one player on the
// keyboard through the arena context, three with scripted input), the state
// machines, the light and body passes and the queues. Only Update is timed;
// the physics step between frames keeps the players on the floor. The
// allocations per steady frame (after a warm-up that lets every table grow)
// are counted as well: the goal is none.

#include "Engine/Input/FakeInputStateSource.h"
#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/Core/AnimationLibrary.h"
#include "Engine/Source/Core/FrameTime.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Input/WindowsInputManager.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Engine/Source/Physics/PhysicsWorld.h"
#include "Game/Levels/LevelFile.h"
#include "Game/Levels/TileTypes.h"
#include "Game/Levels/Tilemap.h"
#include "Game/Players/PlayerContent.h"
#include "Game/Players/PlayerInfo.h"
#include "Game/Players/PlayerManager.h"
#include "Game/Players/RecolouredTexture.h"
#include "Game/Rendering/GameRenderingContext.h"
#include "Support/AllocationCounter.h"
#include "Support/RenderingSession.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace
{
// Plays a scripted round in a small arena with a fixed step of a sixtieth of a second. Each frame
// writes the inputs, lets the manager act on them, steps the physics and then removes the entities
// marked for destruction. Two untimed warm-ups come before the measured loop, the second with the
// optional weapons. The texture device, time source, animation library, input manager and working
// directory are process-wide, so they are set before the arena is built and undone after it is
// gone.
constexpr float kDt = 1.0f / 60.0f;
constexpr hv::WindowSize kSize{640, 360};

// Stands in for the clock: code that asks FrameTime gets the same step that Update and the physics
// are passed, however fast the loop really runs.
float Step()
{
    return kDt;
}

// A 40 by 23 level, empty but for one unbroken row of colliders at height 1, so players can run
// the full width without a gap.
LevelFile::Level Floor()
{
    LevelFile::Level level;
    level.width = 40;
    level.height = 23;
    level.name = "BenchmarkArena";
    level.category = "Benchmarks";
    level.gameModes = "0000000000000011";
    LevelFile::Layer& layer = level.layers.emplace_back();
    for (int x = 0; x < 40; ++x)
        layer.cells[x][1] = ColliderTile().GetTypeId();
    return level;
}

// Fills in only the type, the state and the scancode; the rest of the event stays zero.
SDL_Event Key(bool down, SDL_Scancode scancode)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    return event;
}

void BM_PlayerManagerUpdate(benchmark::State& state)
{
    if (!BenchmarkSupport::HaveDisplay(state))
        return;
    // Assets are found relative to the working directory, so it moves to the source tree here and
    // is put back once the session has closed.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::getenv("KORVANE_SOURCE_DIR"));
    {
        BenchmarkSupport::RenderingSession session(kSize, "Korvane player benchmark");
        TextureWrapper::SetDefaultDevice(&session.renderer->GetDevice());
        session.renderer->AddRenderingContext(new GameRenderingContext(*session.renderer))->Initialise();
        FrameTime::SetSource(&Step);
        AnimationLibrary::Create();
        Tiles::RegisterTileTypes();

        auto fake = std::make_unique<FakeInputStateSource>();
        // The pointer is taken before the source moves into the input manager, which then owns it;
        // it is valid only while that manager lives.
        FakeInputStateSource* keys = fake.get();
        Input::WindowsInputManager input(std::move(fake));
        Input::InputManager::Set(&input);
        const int32_t keyboard = input.GetKeyboardDeviceId();
        input.GetDevice(keyboard)->PushContext("ArenaContext");
        // Feeds one frame of keys. Each event goes both into the fake's key table and through
        // HandleEvent, so the polled state and the events agree, and Update comes last so that it
        // sees both.
        auto inputFrame = [&](std::initializer_list<SDL_Event> events)
        {
            input.BeginFrame();
            for (SDL_Event event : events)
            {
                keys->keys[event.key.keysym.scancode] = event.type == SDL_KEYDOWN ? 1 : 0;
                input.HandleEvent(event);
            }
            input.Update();
        };

        {
            // This scope ends before the teardown below, so the players, their textures and the
            // map go while the input manager, the animation library and the device still exist.
            // The manager refers to the space and is declared after it, so it is destroyed first.
            X::Space space;
            Tiles::Tilemap map(Floor());
            map.AddToSpace(space);
            PhysicsWorld world(1.0f / 30.0f, 0.1f);
            PlayerManager manager(space);
            const std::array<int32_t, 4> ids = {keyboard, 11, 12, 13};
            for (size_t i = 0; i < ids.size(); ++i)
            {
                // The first and last slots vary by player, so each gets its own colours: player 2
                // has {6, 1, 2, 2}.
                const std::array<int32_t, 4> palette = {static_cast<int32_t>(i) * 3, 1, 2, static_cast<int32_t>(i)};
                PlayerInfo info;
                info.id = ids[i];
                info.colourSlots = palette;
                info.fullHealthTexture =
                    MakeRecolouredTexture(PlayerContent::kRonin.indexed, PlayerContent::kRonin.colored, palette)
                        .texture;
                info.damagedTexture = MakeRecolouredTexture(PlayerContent::kRonin.damagedIndexed,
                                                            PlayerContent::kRonin.damagedColored, palette)
                                          .texture;
                info.present = true;
                // Starts the players 130 apart, at x = 120, 250, 380 and 510, above the floor.
                manager.CreatePlayer(info, {120.0f + 130.0f * static_cast<float>(i), 60.0f});
            }

            // Runs on through both warm-ups and the timed loop, so the script never restarts.
            int64_t frame = 0;
            // Each player runs one way for a second, then the other, and jumps now and then.
            auto script = [&]
            {
                // Right for frames 0 to 59, left for 60 to 119; the jump key is down for one frame
                // in 45 and released on the next.
                const bool right = (frame / 60) % 2 == 0;
                const bool jump = frame % 45 == 0;
                inputFrame({Key(right, SDL_SCANCODE_D), Key(!right, SDL_SCANCODE_A), Key(jump, SDL_SCANCODE_W)});
                // Starts at 1 because player 0 is driven by the keys above.
                for (size_t i = 1; i < ids.size(); ++i)
                {
                    CPlayer& player = space.GetComponent<CPlayer>(manager.GetPlayerEntity(ids[i]));
                    // The shifts spread the players' turns and jumps over different frames: player
                    // 1 first turns at frame 40 and jumps at frame 30. Player 3 is shifted by 60
                    // and 45, so it runs opposite to player 0 but jumps with it.
                    const bool mine = ((frame + 20 * static_cast<int64_t>(i)) / 60) % 2 == 0;
                    const bool hop = (frame + 15 * static_cast<int64_t>(i)) % 45 == 0;
                    player.Input(PlayerAction::MoveRight) = {mine, false, false};
                    player.Input(PlayerAction::MoveLeft) = {!mine, false, false};
                    player.Input(PlayerAction::Jump) = {hop, hop, false};
                }
                ++frame;
            };
            // One whole untimed frame. The timed loop spells out the same three calls in the same
            // order, to put the clock around the first alone; keep the two alike.
            auto step = [&]
            {
                manager.Update(kDt);
                world.Step(space, kDt);
                space.DestroyPendingEntities();
            };
            // Ten seconds of play, five full runs back and forth, without weapons.
            for (int warm = 0; warm < 600; ++warm)
            {
                script();
                step();
            }

            // How far the players travel and how often they leave the floor:
            // a benchmark of players that stand still would measure nothing.
            auto xs = [&]
            {
                std::array<float, 4> positions{};
                for (size_t i = 0; i < ids.size(); ++i)
                    positions[i] = space.GetComponent<CTransform>(manager.GetPlayerEntity(ids[i])).GetPosition().x;
                return positions;
            };
            // With the weapons: every player trails afterimages, and six
            // shurikens and two swords are kept in flight. The players are
            // made one team, so the weapons pass through them and no one dies.
            const bool weapons = state.range(0) != 0;
            // Tops the weapons up each frame, at most one of each kind per player. From none, and
            // if none end, the first frame adds four shurikens and two swords, and the second adds
            // the last two shurikens.
            auto arm = [&]
            {
                if (!weapons)
                    return;
                for (size_t i = 0; i < ids.size(); ++i)
                {
                    const X::Entity player = manager.GetPlayerEntity(ids[i]);
                    space.GetComponent<CPlayer>(player).afterimages = true;
                    space.GetComponent<CPlayer>(player).team = 0;
                    if (manager.shurikenManager.stateMachines.size() < 6)
                        manager.shurikenManager.SpawnShuriken({&space, player});
                    if (manager.swordManager.stateMachines.size() < 2)
                        manager.swordManager.SpawnSword({&space, player});
                }
            };
            // Two more seconds, now armed, so what the weapons make grow has grown before
            // allocations are counted.
            for (int warm = 0; warm < 120; ++warm)
            {
                arm();
                script();
                step();
            }
            const std::array<float, 4> startX = xs();
            float travelled = 0.0f;
            int64_t airborne = 0;
            uint64_t allocations = 0;
            int64_t timed = 0;
            for (auto _ : state)
            {
                // Arming and scripting stay outside both the counter and the clock, so a spawn's
                // allocations are not charged to Update.
                arm();
                script();
                const uint64_t before = BenchmarkSupport::AllocationCount();
                const auto start = std::chrono::steady_clock::now();
                manager.Update(kDt);
                const auto end = std::chrono::steady_clock::now();
                // The counter is read outside the two clock readings, so reading it adds nothing
                // to the time.
                allocations += BenchmarkSupport::AllocationCount() - before;
                ++timed;
                state.SetIterationTime(std::chrono::duration<double>(end - start).count());
                world.Step(space, kDt);
                space.DestroyPendingEntities();
                // Adds one for each player moving upwards faster than 1; a falling player is not
                // counted.
                for (int32_t id : ids)
                    airborne += space.GetComponent<CPhysics>(manager.GetPlayerEntity(id)).GetVelocity().y > 1.0f;
            }
            const std::array<float, 4> endX = xs();
            // Sums the net shift of each player between the two ends of the loop, not the length
            // of its path.
            for (size_t i = 0; i < ids.size(); ++i)
                travelled += std::abs(endX[i] - startX[i]);
            // The library may first try very few iterations, too few to hold a jump, so runs of
            // 200 frames or fewer are not judged.
            if (timed > 200 && (airborne == 0 || travelled == 0.0f))
                state.SkipWithError("the players neither ran nor jumped");
            state.counters["allocations/frame"] = timed > 0 ? double(allocations) / double(timed) : 0.0;
            // Four players make four player-frames per timed frame: 300 rising ones in 300 frames
            // are 25 %.
            state.counters["rising player-frames %"] = timed > 0 ? 100.0 * double(airborne) / double(4 * timed) : 0.0;
        }
        // The input manager is a local, so the global pointer to it is cleared before it goes.
        Input::InputManager::Set(nullptr);
        FrameTime::SetSource(nullptr);
        AnimationLibrary::Destroy();
        // The GPU must be done with the textures before the registry lets go of them, and the
        // default device is cleared before the session destroys it.
        session.renderer->GetDevice().Get().waitIdle();
        AssetRegistry::Shutdown();
        TextureWrapper::SetDefaultDevice(nullptr);
    }
    std::filesystem::current_path(previous);
}
BENCHMARK(BM_PlayerManagerUpdate)->Arg(0)->Arg(1)->ArgName("weapons")->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // Made before the benchmarks run and kept until main returns, so every run finds the display
    // open.
    const BenchmarkSupport::OwnDisplay display(static_cast<int>(kSize.width), static_cast<int>(kSize.height));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
