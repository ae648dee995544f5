/*
 * Runs a real PlayerManager in a small walled arena, for tests that need the whole player flow and
 * not a lone state machine. SetUp resets the shared state first, then builds map, camera and
 * manager in the space, and TearDown takes them down with the manager first. Spawn adds players
 * through the manager, and Frame moves manager, physics and entity removal on together. The queue
 * and listener counts let tests check that nothing is left behind in state that outlives them.
 */
#include "Game/Players/Support/ArenaFixture.h"

#include "Engine/Source/Core/AnimationLibrary.h"
#include "Engine/Source/Core/Countdown.h"
#include "Engine/Source/Core/FrameTime.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Game/Levels/LevelFile.h"
#include "Game/Levels/TileTypes.h"
#include "Game/Players/PlayerContent.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Players/PlayerQueues.h"
#include "Game/Players/RecolouredTexture.h"
#include "Game/Rendering/CCamera.h"

#include <gtest/gtest.h>

namespace PlayersTest
{
namespace
{
float Step()
{
    return kDt;
}

// Both the clearing and the counting walk this list, so a player queue missing here would be
// neither emptied nor noticed.
constexpr std::array<std::string_view, 7> kQueues = {
    PlayerQueues::kStateMachinePreUpdate, PlayerQueues::kStateMachinePostUpdate, PlayerQueues::kManagerPostUpdate,
    PlayerQueues::kDamagedUpdate,         PlayerQueues::kSwordPreUpdate,         PlayerQueues::kSwordPostUpdate,
    PlayerQueues::kShurikenPostUpdate,
};

// A 40 x 23 level with a solid floor along row 1 and walls in columns 0 and 39 on rows 2 to 5, so
// a fighter on the floor cannot walk off either end.
LevelFile::Level FloorLevel()
{
    LevelFile::Level level;
    level.width = 40;
    level.height = 23;
    level.name = "PlayersTestArena";
    level.category = "Tests";
    level.gameModes = "0000000000000011";
    LevelFile::Layer& layer = level.layers.emplace_back();
    const uint32_t collider = ColliderTile().GetTypeId();
    for (int x = 0; x < 40; ++x)
        layer.cells[x][1] = collider;
    // Walls at both ends, four tiles high.
    for (int y = 2; y < 6; ++y)
        layer.cells[0][y] = layer.cells[39][y] = collider;
    return level;
}
} // namespace

void ClearPlayerQueues()
{
    for (std::string_view name : kQueues)
        Delegate::GetCountdownQueue(name).Clear();
}

size_t PlayerQueueEntries()
{
    size_t entries = 0;
    for (std::string_view name : kQueues)
        entries += Delegate::GetCountdownQueue(name).Size();
    return entries;
}

// One sum over the players' events: zero means that none of them has a listener.
size_t PlayerEventListeners()
{
    return PlayerDamagedEvent.ListenerCount() + PlayerKilledEvent.ListenerCount() +
           ProtectionStartedEvent.ListenerCount() + ProtectionEndedEvent.ListenerCount() +
           ShurikenHitEvent.ListenerCount() + HeavyHitEvent.ListenerCount() + MeleeHitEvent.ListenerCount() +
           SwordThrownEvent.ListenerCount() + SwordPickedUpEvent.ListenerCount();
}

void ArenaFixture::SetUp()
{
    // A failure here ends SetUp and skips the test body, so leftovers are reported at once and do
    // not distort later results. TearDown still runs.
    ASSERT_EQ(PlayerEventListeners(), 0u) << "an earlier test left listeners on the players' events";
    FrameTime::SetSource(&Step);
    ClearPlayerQueues();
    // Destroyed and created again so each test starts with a new library, not one filled by an
    // earlier test.
    AnimationLibrary::Destroy();
    AnimationLibrary::Create();
    // Tile types are registered before the map that uses them is built.
    Tiles::RegisterTileTypes();
    map = std::make_unique<Tiles::Tilemap>(FloorLevel());
    map->AddToSpace(space);
    camera = space.CreateEntity();
    space.AddComponent<CCamera>(camera);
    manager = std::make_unique<PlayerManager>(space);
}

void ArenaFixture::TearDown()
{
    // The manager was built on the space and goes first, while its entities still exist. The
    // queues are cleared last, which also drops entries added during the teardown.
    manager.reset();
    map.reset();
    space.DestroyAllEntities();
    ClearPlayerQueues();
    FrameTime::SetSource(nullptr);
}

PlayerInfo ArenaFixture::Info(int32_t id, std::array<int32_t, 4> palette, bool present, int32_t variant)
{
    // An index outside the robot list throws; a negative variant becomes a huge size_t and throws
    // as well.
    const PlayerContent::RobotSheets& sheets = PlayerContent::kRobots.at(static_cast<size_t>(variant));
    PlayerInfo info;
    info.id = id;
    info.variant = variant;
    info.colourSlots = palette;
    info.fullHealthTexture = MakeRecolouredTexture(sheets.indexed, sheets.colored, palette).texture;
    info.damagedTexture = MakeRecolouredTexture(sheets.damagedIndexed, sheets.damagedColored, palette).texture;
    info.present = present;
    return info;
}

X::Entity ArenaFixture::Spawn(int32_t id, glm::vec2 position, bool present, std::array<int32_t, 4> palette)
{
    manager->CreatePlayer(Info(id, palette, present), position);
    return manager->GetPlayerEntity(id);
}

void ArenaFixture::Frame(float dt)
{
    // Pending entities are destroyed only after the manager and physics have run, so an entity
    // marked during the frame stays valid for both.
    manager->Update(dt);
    world.Step(space, dt);
    space.DestroyPendingEntities();
}

void ArenaFixture::Frames(int n, float dt)
{
    for (int i = 0; i < n; ++i)
        Frame(dt);
}
} // namespace PlayersTest
