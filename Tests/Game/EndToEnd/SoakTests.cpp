// A long evening of play on the real program, end to end: two scripted
// fighters, the keyboard and a pad, play Classic and Neo matches one after
// another from the real start-up for KORVANE_SOAK_SECONDS of wall time (180
// by default; an hour by hand). They decide from what they read (where each
// stands, which screen is on top, which panel is ready) and act only through
// keys and pad buttons. A match ends at its winner or, after a few rounds,
// through the pause menu's EXIT TO MENU; then a third pad, which never joins,
// holds Back on the player select to reach the mode select, and the other
// mode is played next.
//
// What must hold over the run:
// - At every round start the program's bookkeeping is what it was at the
//   first round start of the same kind (the mode and the modifiers in force):
//   the listeners of every program-wide event, of the scene stack, the engine,
//   the devices and the mode; the live entries of every countdown queue; the
//   entities of the engine's space and of the arena's world and UI (the
//   level's own tiles are compared with the first round on the same level).
//   Whatever differs is named with both counts.
// - The resident memory at the last round start is within 5% of that at the
//   first round start after the first minute and after the latest of each
//   mode's first round and the first round with a modifier in force (the
//   latest such that a later round start follows it): the start-up, each
//   mode's first arena and the first modifier drawn load what they keep
//   (about 45 MiB for the modifier), which is not growth. Later modifiers'
//   first draws are not set apart, so that an hour's run still measures most
//   of its length. Round starts are compared with round starts, since a
//   round's own allocations come and go between them.
// The sanitizers watch every allocation and, at exit, report leaks.

#include "Engine/Source/Core/Countdown.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Game/EndToEnd/MatchScenario.h"
#include "Game/Match/ControlsScene.h"
#include "Game/Match/DeathmatchNeoGameMode.h"
#include "Game/Match/GameModeHolder.h"
#include "Game/Match/KorvaneGameMode.h"
#include "Game/Match/UIPlayerSelect.h"
#include "Game/Players/CHealth.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Players/PlayerStateEvents.h"
#include "Game/Players/ShurikenManager.h"
#include "Game/Rendering/ArenaBackdrop.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>

// AddressSanitizer holds freed blocks in a quarantine (256 MiB by default) to
// catch late uses. A full one hides leaks from the check at exit (a block
// leaked every frame went unreported), and while it fills over minutes of
// play it reads as growth of the resident memory. A small one fills within
// the warm-up and still catches a use soon after the free. ASAN_OPTIONS can
// still set it.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}

namespace
{
using namespace EndToEnd;
using Clock = std::chrono::steady_clock;

constexpr double kDefaultSeconds = 180.0;
constexpr double kWarmUpSeconds = 60.0;
constexpr double kAllowedGrowth = 0.05;
// Rounds a match may run before the fighters leave it through the pause menu.
constexpr int kRoundsBeforeLeaving = 2;
// A round neither fighter has won in this much game time is ended with the
// arena's own end-of-round key: the run is about rounds coming and going, and
// a frame costs tens of milliseconds under the sanitizers and lavapipe.
constexpr int kRoundFrameLimit = 60 * 5;
// No screen between rounds needs this long before it lets the players on.
constexpr int kScreenFrameLimit = 60 * 30;

double SoakSeconds()
{
    const char* text = std::getenv("KORVANE_SOAK_SECONDS");
    if (text == nullptr || *text == '\0')
        return kDefaultSeconds;
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(seconds > 0.0))
        throw std::runtime_error(std::string("KORVANE_SOAK_SECONDS is not a positive number of seconds: \"") + text +
                                 "\"");
    return seconds;
}

// The resident set of this process, in KiB.
size_t ResidentKiB()
{
    std::ifstream statm("/proc/self/statm");
    size_t size = 0, resident = 0;
    if (!(statm >> size >> resident))
        throw std::runtime_error("cannot read the resident set from /proc/self/statm");
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) / 1024;
}

size_t LiveEntities(const X::Space& space)
{
    const X::Internal::EntityStore& store = space.GetEntityStore();
    return store.nextIndex - store.freeIndices.size();
}

size_t Subtree(X::Space& space, X::Entity root)
{
    size_t count = 1;
    if (space.HasComponent<CHierarchy>(root))
        for (X::Entity child : space.GetComponent<CHierarchy>(root).GetChildren())
            count += Subtree(space, child);
    return count;
}

// The entities the level's tile map put into the arena's world.
size_t LevelEntities(X::Space& world)
{
    size_t count = 0;
    X::Internal::Query<CName, CHierarchy>::ForEach(world,
                                                   [&](X::Entity entity, CName& name, CHierarchy& node)
                                                   {
                                                       if (name.name == "TileMap" && node.GetParent().IsNull())
                                                           count += Subtree(world, entity);
                                                   });
    return count;
}

using Counts = std::map<std::string, size_t>;

template <typename Event> void Listeners(Counts& counts, const std::string& name, const Event& event)
{
    counts["listeners of " + name] = event.ListenerCount();
}

// Everything that must come back to the same value at every round start of
// one kind, by name.
Counts Census(Engine& engine, ArenaScene& arena)
{
    Counts counts;
    Listeners(counts, "Engine::onFrame", engine.onFrame);
    Listeners(counts, "Engine::onFocusLost", engine.onFocusLost);
    Listeners(counts, "SceneManager::onSceneChanging", engine.sceneManager.onSceneChanging);
    Listeners(counts, "SceneManager::onScenePushed", engine.sceneManager.onScenePushed);
    Listeners(counts, "SceneManager::onScenePopping", engine.sceneManager.onScenePopping);
    Listeners(counts, "InputManager::OnDeviceConnected", Input::InputManager::OnDeviceConnected);
    Listeners(counts, "InputManager::OnDeviceDisconnected", Input::InputManager::OnDeviceDisconnected);
    Listeners(counts, "RoundStartEvent", RoundStartEvent);
    Listeners(counts, "PlayerDamagedEvent", PlayerDamagedEvent);
    Listeners(counts, "PlayerKilledEvent", PlayerKilledEvent);
    Listeners(counts, "ProtectionStartedEvent", ProtectionStartedEvent);
    Listeners(counts, "ProtectionEndedEvent", ProtectionEndedEvent);
    Listeners(counts, "ShurikenHitEvent", ShurikenHitEvent);
    Listeners(counts, "HeavyHitEvent", HeavyHitEvent);
    Listeners(counts, "MeleeHitEvent", MeleeHitEvent);
    Listeners(counts, "SwordThrownEvent", SwordThrownEvent);
    Listeners(counts, "SwordPickedUpEvent", SwordPickedUpEvent);
    Listeners(counts, "ShurikenRemovedEvent", ShurikenRemovedEvent);
    Listeners(counts, "ArenaBackdropSelected", ArenaBackdropSelected);
    const std::pair<const char*, const PlayerStateEvent*> stateEvents[] = {
        {"AnyStateEnteredEvent", &AnyStateEnteredEvent},
        {"AnyStateExitedEvent", &AnyStateExitedEvent},
        {"IdleEnteredEvent", &IdleEnteredEvent},
        {"IdleExitedEvent", &IdleExitedEvent},
        {"RunEnteredEvent", &RunEnteredEvent},
        {"RunExitedEvent", &RunExitedEvent},
        {"RunStartedEvent", &RunStartedEvent},
        {"RunStoppedEvent", &RunStoppedEvent},
        {"CrouchEnteredEvent", &CrouchEnteredEvent},
        {"CrouchExitedEvent", &CrouchExitedEvent},
        {"AirEnteredEvent", &AirEnteredEvent},
        {"AirExitedEvent", &AirExitedEvent},
        {"JumpedEvent", &JumpedEvent},
        {"JumpApexEvent", &JumpApexEvent},
        {"LandedEvent", &LandedEvent},
        {"DiveStartedEvent", &DiveStartedEvent},
        {"JetpackStartedEvent", &JetpackStartedEvent},
        {"JetpackStoppedEvent", &JetpackStoppedEvent},
        {"AttackDownEnteredEvent", &AttackDownEnteredEvent},
        {"AttackDownExitedEvent", &AttackDownExitedEvent},
        {"DownAttackImpactEvent", &DownAttackImpactEvent},
        {"AttackSlashEnteredEvent", &AttackSlashEnteredEvent},
        {"AttackSlashExitedEvent", &AttackSlashExitedEvent},
        {"SlashStartedEvent", &SlashStartedEvent},
        {"AttackShurikenEnteredEvent", &AttackShurikenEnteredEvent},
        {"AttackShurikenExitedEvent", &AttackShurikenExitedEvent},
        {"ShurikenThrowEvent", &ShurikenThrowEvent},
        {"ThrowSwordEnteredEvent", &ThrowSwordEnteredEvent},
        {"ThrowSwordExitedEvent", &ThrowSwordExitedEvent},
        {"DamagedEnteredEvent", &DamagedEnteredEvent},
        {"DamagedExitedEvent", &DamagedExitedEvent},
    };
    for (const auto& [name, event] : stateEvents)
        Listeners(counts, name, *event);

    if (auto* mode = dynamic_cast<KorvaneGameMode*>(engine.gameModeHolder->GetCurrentMode()))
    {
        Listeners(counts, "the mode's onStarted", mode->onStarted);
        Listeners(counts, "the mode's onStopping", mode->onStopping);
    }
    Listeners(counts, "the arena's onNext", arena.onNext);
    Listeners(counts, "the arena's onBack", arena.onBack);
    Listeners(counts, "the arena's onPushScene", arena.onPushScene);
    Listeners(counts, "the arena's onPopScene", arena.onPopScene);
    Listeners(counts, "the arena's onReplaceScenes", arena.onReplaceScenes);
    counts["timers of the arena"] = arena.timers.size();
    size_t damageListeners = 0;
    X::Internal::Query<CHealth>::ForEach(arena.world,
                                         [&](X::Entity, CHealth& health)
                                         {
                                             for (const CHealth::DamageEvent& event : health.events)
                                                 damageListeners += event.ListenerCount();
                                         });
    counts["listeners of the fighters' damage events"] = damageListeners;
    auto& input = *Input::InputManager::Get();
    for (int32_t device : input.GetDeviceIds())
        Listeners(counts, "device " + std::to_string(device) + "'s mapped input",
                  input.GetDevice(device)->GetMappedInputEvent());

    for (const auto& [name, queue] : Delegate::GetCountdownQueues())
    {
        counts["live entries of the countdown queue \"" + name + "\""] = queue.Size();
        counts["entries of the countdown queue \"" + name + "\""] = queue.entries.size();
    }

    counts["scenes on the stack"] = engine.sceneManager.GetStack().size();
    counts["entities of the engine's space"] = LiveEntities(engine.space);
    counts["entities of the arena's world outside the level"] = LiveEntities(arena.world) - LevelEntities(arena.world);
    counts["entities of the arena's UI"] = LiveEntities(arena.ui);
    return counts;
}

// What differs from the baseline, one line per count ("" when nothing).
std::string Differences(const Counts& baseline, const Counts& now)
{
    std::ostringstream out;
    const auto read = [](const Counts& counts, const std::string& name)
    {
        const auto found = counts.find(name);
        return found != counts.end() ? found->second : size_t{0};
    };
    Counts names = baseline;
    names.insert(now.begin(), now.end());
    for (const auto& [name, unused] : names)
    {
        const size_t was = read(baseline, name);
        const size_t is = read(now, name);
        if (was != is)
            out << "\n  " << name << (is > was ? " grew" : " shrank") << " from " << was << " to " << is;
    }
    return out.str();
}

const char* ModeName(int mode)
{
    return mode == 0 ? "Classic" : mode == 1 ? "Neo" : "another mode";
}

// One fighter's hands. On the other's level it runs at them, slashes at close
// range and now and then throws its sword along the floor; on another level
// it roams, turning at walls and every few seconds and jumping, so the one
// above walks off its ledge and the one below finds a way up; right above
// the other in the air it dives. Keys only change when the wish changes, as
// held keys would.
struct Fighter
{
    enum : size_t
    {
        kLeft,
        kRight,
        kJump,
        kCrouch,
        kAttack,
        kThrow,
        kButtons
    };

    bool keyboard = false;
    std::array<Button, kButtons> buttons{};
    int phase = 0; // so the two do not move in lockstep
    std::array<bool, kButtons> down{};
    float lastX = 0.0f;
    float lastY = 0.0f;
    int stuck = 0;
    int roam = 1;

    void Set(PlayerHands& hands, size_t which, bool wanted)
    {
        if (down[which] == wanted)
            return;
        down[which] = wanted;
        buttons[which].Set(hands, wanted);
    }

    void ReleaseAll(PlayerHands& hands)
    {
        for (size_t i = 0; i < down.size(); ++i)
            Set(hands, i, false);
        stuck = 0;
        roaming = 0;
        closest = 1e9f;
    }

    void Act(PlayerHands& hands, int frame, glm::vec2 me, glm::vec2 them)
    {
        const int t = frame + phase;
        const float dx = them.x - me.x;
        const float dy = them.y - me.y;
        const bool airborne = std::abs(me.y - lastY) > 0.5f;
        const bool wasRunning = down[kLeft] || down[kRight];
        stuck = wasRunning && std::abs(me.x - lastX) < 0.25f ? stuck + 1 : 0;
        lastX = me.x;
        lastY = me.y;
        // A chase that has not closed in for a while turns into roaming.
        if (t % 90 == 0)
        {
            if (roaming == 0 && std::abs(dx) > closest - 8.0f && std::abs(dx) > 30.0f)
                roaming = 150;
            closest = std::abs(dx);
        }
        if (std::abs(dy) <= 40.0f && roaming == 0)
        {
            const bool running = std::abs(dx) > 20.0f;
            roam = dx < 0.0f ? -1 : 1;
            Set(hands, kLeft, running && dx < 0.0f);
            Set(hands, kRight, running && dx > 0.0f);
            Set(hands, kJump, stuck > 10 && t % 40 < 22);
            Set(hands, kCrouch, false);
            Set(hands, kAttack, std::abs(dx) < 56.0f && t % 16 < 3);
            Set(hands, kThrow, std::abs(dy) < 20.0f && std::abs(dx) > 100.0f && t % 150 < 3);
            return;
        }
        roaming = std::max(0, roaming - 1);
        if (stuck > 10 || t % 240 == 0)
        {
            roam = -roam;
            stuck = 0;
        }
        const bool diving = dy < -20.0f && std::abs(dx) < 24.0f && airborne;
        Set(hands, kLeft, !diving && roam < 0);
        Set(hands, kRight, !diving && roam > 0);
        Set(hands, kJump, !diving && t % 36 < 22);
        Set(hands, kCrouch, diving);
        Set(hands, kAttack, std::abs(dx) < 56.0f && std::abs(dy) <= 40.0f && t % 16 < 3);
        Set(hands, kThrow, false);
    }

    int roaming = 0; // frames left to roam
    float closest = 1e9f;
};

class SoakTest : public MatchScenario
{
  protected:
    struct Standing
    {
        glm::vec2 at;
        bool dead;
    };

    std::optional<Standing> FighterOf(bool keyboard) const
    {
        std::optional<Standing> found;
        ArenaScene* arena = Arena();
        if (arena == nullptr)
            return found;
        X::Internal::Query<CPlayer, CTransform>::ForEach(
            arena->world,
            [&](X::Entity, CPlayer& player, CTransform& transform)
            {
                if ((player.playerId == KeyboardId()) == keyboard)
                    found = Standing{transform.GetPosition(), player.isDead};
            });
        return found;
    }

    int CurrentMode() const
    {
        auto* mode = dynamic_cast<KorvaneGameMode*>(game.engine->gameModeHolder->GetCurrentMode());
        return mode != nullptr ? mode->GetModeIndex() : -1;
    }

    std::string Kind() const
    {
        std::string kind = ModeName(CurrentMode());
        if (auto* neo = dynamic_cast<DeathmatchNeoGameMode*>(game.engine->gameModeHolder->GetCurrentMode()))
        {
            std::vector<int> applied = neo->appliedModifiers;
            std::sort(applied.begin(), applied.end());
            kind += " with modifiers {";
            for (size_t i = 0; i < applied.size(); ++i)
                kind += (i > 0 ? "," : "") + std::to_string(applied[i]);
            kind += "}";
        }
        return kind;
    }

    void ReleaseAll()
    {
        keys.ReleaseAll(hands);
        padHands.ReleaseAll(hands);
    }

    // The round has just started: compare with the first round start of its kind.
    void TakeCensus()
    {
        ArenaScene& arena = *Arena();
        bool loadsSomethingNew = ++roundsStarted[CurrentMode()] == 1;
        if (auto* neo = dynamic_cast<DeathmatchNeoGameMode*>(game.engine->gameModeHolder->GetCurrentMode());
            neo != nullptr && !neo->appliedModifiers.empty() && !modifierSeen)
            loadsSomethingNew = modifierSeen = true;
        if (loadsSomethingNew)
            newLoads.push_back(resident.size()); // this round start's sample is the first with it loaded
        ++roundsThisMatch;
        const std::string kind = Kind();
        const Counts now = Census(*game.engine, arena);
        const auto [baseline, first] = baselines.try_emplace(kind, now);
        if (!first)
        {
            const std::string differences = Differences(baseline->second, now);
            EXPECT_TRUE(differences.empty()) << "round start " << RoundsStarted() << " (" << kind
                                             << ") differs from the first round start of its kind:" << differences;
        }
        const size_t level = LevelEntities(arena.world);
        const auto [levelBaseline, firstOnLevel] = levelEntities.try_emplace(arena.GetTileMap(), level);
        EXPECT_EQ(level, levelBaseline->second)
            << "round start " << RoundsStarted() << ": the level's tile map put " << level
            << " entities into the arena's world, " << levelBaseline->second << " at its first round";
        if (!first)
            ++roundsCompared;
        resident.emplace_back(elapsed(), ResidentKiB());
    }

    int RoundsStarted() const
    {
        int total = 0;
        for (const auto& [mode, rounds] : roundsStarted)
            total += rounds;
        return total;
    }

    // One frame in a running arena.
    void Fight()
    {
        const std::optional<Standing> mine = FighterOf(true);
        const std::optional<Standing> theirs = FighterOf(false);
        if (!mine || !theirs || mine->dead || theirs->dead)
        {
            ReleaseAll();
            return;
        }
        keys.Act(hands, roundFrames, mine->at, theirs->at);
        padHands.Act(hands, roundFrames, theirs->at, mine->at);
    }

    // Leaves the running match as a player would: pause, EXIT TO MENU, CONFIRM.
    void LeaveThroughThePause()
    {
        ReleaseAll();
        ASSERT_TRUE(Play(hands, {Hold(Key(SDL_SCANCODE_P)), WaitForScene("Pause Scene")}));
        ASSERT_TRUE(Play(hands, ExitThroughThePauseMenu()));
        ++matchesLeft;
        wantedMode = 1 - wantedMode;
    }

    // At the player select: leave for the mode select when the other mode is
    // due, else join and ready whoever has not.
    void ChooseCharacters()
    {
        if (CurrentMode() != wantedMode)
        {
            const Button back = Pad(*stranger, SDL_CONTROLLER_BUTTON_B);
            ASSERT_TRUE(Play(hands, {
                                        Wait(50),
                                        Hold(back, 80),
                                        WaitForScene("GameMode Select Scene"),
                                    }));
            return;
        }
        auto* select = dynamic_cast<PlayerSelectScene*>(game.engine->sceneManager.GetTopScene());
        if (select == nullptr || select->IsCountdownRunning() || select->IsLeaving())
        {
            hands.Turn();
            return;
        }
        const std::pair<int32_t, Button> accepts[] = {
            {KeyboardId(), Key(SDL_SCANCODE_RETURN)},
            {padId, Pad(*pad, SDL_CONTROLLER_BUTTON_A)},
        };
        for (const auto& [device, accept] : accepts)
        {
            const UIPlayerSelect* panel = select->FindPanel(device);
            if (panel == nullptr || panel->GetState() != UIPlayerSelect::kReady)
            {
                ASSERT_TRUE(Play(hands, {Wait(20), Hold(accept)}));
                return;
            }
        }
        hands.Turn();
    }

    void ChooseMode()
    {
        std::vector<Step> steps = {Wait(50)};
        for (int row = 0; row < wantedMode; ++row)
            steps.push_back(Hold(Key(SDL_SCANCODE_DOWN)));
        steps.push_back(Hold(Key(SDL_SCANCODE_RETURN)));
        steps.push_back(WaitForScene("Player Select Scene"));
        ASSERT_TRUE(Play(hands, steps));
    }

    void PassTheControls()
    {
        ASSERT_TRUE(Play(hands,
                         {
                             WaitUntil("the controls picture has faded in",
                                       [this]
                                       {
                                           auto* controls =
                                               dynamic_cast<ControlsScene*>(game.engine->sceneManager.GetTopScene());
                                           return controls == nullptr || controls->IsReady();
                                       }),
                             Hold(Key(SDL_SCANCODE_RETURN)),
                         }));
    }

    // One step of the autopilot: whatever the screen on top asks for.
    void Autopilot()
    {
        const std::string top = TopSceneName(*game.engine);
        screenFrames = top == lastTop ? screenFrames + 1 : 0;
        if (top != lastTop && top == "Winner Scene")
        {
            ++matchesWon;
            wantedMode = 1 - wantedMode;
        }
        if (top != lastTop && top == "Player Select Scene")
            roundsThisMatch = 0;
        lastTop = top;

        if (top == "Arena Scene")
        {
            ArenaScene* arena = Arena();
            if (!arena->IsRoundRunning())
            {
                ReleaseAll();
                roundStarting = true;
                roundFrames = 0;
                hands.Turn();
                return;
            }
            if (roundStarting)
            {
                roundStarting = false;
                TakeCensus();
            }
            ++roundFrames;
            if (roundsThisMatch > kRoundsBeforeLeaving && roundFrames > 90 && !arena->IsRoundEnding())
            {
                LeaveThroughThePause();
                return;
            }
            if (roundFrames == kRoundFrameLimit)
            {
                ++roundsCutShort;
                ReleaseAll();
                hands.Press(SDL_SCANCODE_F1);
                return;
            }
            ASSERT_LT(roundFrames, kRoundFrameLimit + 60 * 10) << "the round did not end after the end-of-round key";
            Fight();
            hands.Turn();
            return;
        }
        ReleaseAll();
        ASSERT_LT(screenFrames, kScreenFrameLimit)
            << "the screen \"" << top << "\" kept the players for " << kScreenFrameLimit / 60 << " s";
        if (top == "Score Tally Scene" || top == "Modifier Scene" || top == "Winner Scene")
        {
            if (screenFrames % 30 == 29)
                hands.Press(SDL_SCANCODE_RETURN);
            else
                hands.Turn();
        }
        else if (top == "Player Select Scene")
            ChooseCharacters();
        else if (top == "GameMode Select Scene")
            ChooseMode();
        else if (top == "Controls Scene")
            PassTheControls();
        else
            hands.Turn(); // between screens
    }

    Fighter keys{true,
                 {Key(SDL_SCANCODE_A), Key(SDL_SCANCODE_D), Key(SDL_SCANCODE_W), Key(SDL_SCANCODE_S),
                  Key(SDL_SCANCODE_J), Key(SDL_SCANCODE_K)},
                 0};
    Fighter padHands{}; // made once the pad is open
    std::unique_ptr<VirtualController> stranger;
    int32_t padId = -1;
    int wantedMode = 0;
    std::string lastTop;
    int screenFrames = 0;
    int roundFrames = 0;
    bool roundStarting = false;
    int roundsThisMatch = 0;
    int roundsCutShort = 0;
    int roundsCompared = 0;
    int matchesWon = 0;
    int matchesLeft = 0;
    std::map<int, int> roundsStarted;
    std::map<std::string, Counts> baselines;
    std::map<const void*, size_t> levelEntities;
    // The resident memory at each round start, with the seconds since the start.
    std::vector<std::pair<double, size_t>> resident;
    // The samples of the round starts at which a mode or the first modifier
    // was loaded; what they keep is not growth.
    std::vector<size_t> newLoads;
    bool modifierSeen = false;
    Clock::time_point start = Clock::now();
    double elapsed() const { return std::chrono::duration<double>(Clock::now() - start).count(); }
};

TEST_F(SoakTest, ClassicAndNeoMatchesOneAfterAnotherLeaveNothingBehind)
{
    const double seconds = SoakSeconds();
    start = Clock::now();

    stranger = std::make_unique<VirtualController>();
    ASSERT_TRUE(Play(hands, ToTheArena(0)));
    ASSERT_TRUE(Play(hands, {WaitUntil("the stranger's pad is open", [this] { return hands.Opened(*stranger); })}));
    padId = static_cast<Input::WindowsInputManager*>(Input::InputManager::Get())->FindControllerSlot(pad->InstanceId());
    padHands = {false,
                {Pad(*pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT), Pad(*pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
                 Pad(*pad, SDL_CONTROLLER_BUTTON_A), Pad(*pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN),
                 Pad(*pad, SDL_CONTROLLER_BUTTON_X), Pad(*pad, SDL_CONTROLLER_BUTTON_Y)},
                7};
    ASSERT_NE(padId, -1) << "the joined pad has no device among the input manager's";
    lastTop = "Arena Scene";
    roundStarting = true;

    const double warmUp = std::min(kWarmUpSeconds, seconds / 3.0);
    double nextSample = elapsed();
    while (elapsed() < seconds && !HasFatalFailure() && !game.quit)
    {
        Autopilot();
        if (elapsed() >= nextSample)
        {
            std::cout << "soak: " << static_cast<int>(elapsed()) << " s, resident " << ResidentKiB() / 1024 << " MiB, "
                      << RoundsStarted() << " rounds" << std::endl;
            nextSample += 15.0;
        }
    }
    ASSERT_FALSE(game.quit) << "the program quit during the soak";
    ASSERT_FALSE(HasFatalFailure());

    // Round starts are compared with round starts: between them a round's
    // own allocations come and go.
    // From the first round start after the warm-up and after the latest new
    // load that a later round start follows; else from the first after the
    // warm-up.
    const auto afterWarmUp = [&](auto from)
    { return std::find_if(from, resident.end(), [&](const auto& sample) { return sample.first >= warmUp; }); };
    auto settled = resident.end();
    for (auto load = newLoads.rbegin(); load != newLoads.rend() && settled == resident.end(); ++load)
    {
        const auto candidate = afterWarmUp(resident.begin() + static_cast<std::ptrdiff_t>(std::min(*load, resident.size())));
        if (candidate != resident.end() && candidate + 1 != resident.end())
            settled = candidate;
    }
    if (settled == resident.end())
        settled = afterWarmUp(resident.begin());
    std::ostringstream summary;
    summary << "soak: " << static_cast<int>(elapsed()) << " s, " << roundsStarted[0] << " Classic and "
            << roundsStarted[1] << " Neo rounds (" << roundsCompared << " compared with a baseline, " << roundsCutShort
            << " ended by the end-of-round key), " << matchesWon << " matches won and " << matchesLeft << " left";
    ASSERT_TRUE(settled != resident.end() && settled + 1 < resident.end())
        << "fewer than two rounds started after the first " << warmUp << " s: " << summary.str();
    const size_t first = settled->second;
    const size_t last = resident.back().second;
    const double growth = (static_cast<double>(last) - static_cast<double>(first)) / static_cast<double>(first);
    summary << "; resident memory at the round starts " << first / 1024 << " MiB at "
            << static_cast<int>(settled->first) << " s, " << last / 1024 << " MiB at "
            << static_cast<int>(resident.back().first) << " s: " << std::showpos << growth * 100.0 << std::noshowpos
            << "%";
    std::cout << summary.str() << std::endl;
    RecordProperty("ResidentGrowthPercent", std::to_string(growth * 100.0));
    EXPECT_LE(growth, kAllowedGrowth) << summary.str();
    EXPECT_GT(roundsCompared, 0) << "no round start was compared with its kind's first: " << summary.str();
}
} // namespace
