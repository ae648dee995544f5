#pragma once
// A Neo deathmatch of three players on the real program: two pads and the
// keyboard join from the mode select's second row, and every round is fought
// by scripted hands that only press buttons and read where the players stand.
//
// The fight: all three make their way down to the floor (the fixture's
// steering), then the keyboard's player, the hunter, turns to the side where
// more of the others stand and throws its sword, which flies through every
// player in its way; whoever it missed the hunter runs at and strikes, or,
// if it cannot walk up to them, throws at from where it stopped. The pads'
// players stand still once on the floor. So a round ends with the hunter's
// two kills, the fewest that end a round of three.
//
// Each story names two seeds of C `rand`: one sown as the controls scene
// arrives, the other as the screen before each later round (the roulette or
// the tally) is left. The levels and the spawns follow from them (and not
// from how many frames SDL took to open the pads, or how the roulette's hops
// drew), and the stories pick seeds whose levels the fight handles. The pool
// of modifiers is shuffled with a seed the test injects through the mode's
// own seam as soon as the mode exists.

#include "Engine/Source/ECS/CName.h"
#include "Game/EndToEnd/MatchScenario.h"
#include "Game/EndToEnd/Screenshots.h"
#include "Game/Match/DeathmatchNeoGameMode.h"
#include "Game/Match/GameModeHolder.h"
#include "Game/Match/ModifierScene.h"
#include "Game/Match/NeoRules.h"
#include "Game/Match/ScoreTallyScene.h"
#include "Game/Match/WinnerScene.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Rendering/CTextBox.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace EndToEnd
{
// The pool seed the mode reads through its seam (a plain function pointer).
inline uint32_t& InjectedPoolSeed()
{
    static uint32_t seed = 0;
    return seed;
}
inline uint32_t ReadInjectedPoolSeed() { return InjectedPoolSeed(); }

struct Kill
{
    int32_t killer;
    int32_t victim;
    int round;
};

class NeoScenario : public MatchScenario
{
  protected:
    NeoScenario() : MatchScenario(2) {}

    void SetUp() override
    {
        MatchScenario::SetUp();
        shots.emplace(game);
        hands.watch = [this]
        {
            NoteDeaths();
            ++frames;
        };
        started = std::chrono::steady_clock::now();
        killHandle = PlayerKilledEvent.Subscribe(
            this,
            +[](NeoScenario* self, X::EntityRef, X::EntityRef victim, int32_t killerId)
            { self->kills.push_back({killerId, victim.GetComponent<CPlayer>().playerId, self->round}); },
            9);
    }

    void TearDown() override
    {
        // The story's length, for keeping each entry short.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("story: %d frames in %.1f s\n", frames, seconds);
        PlayerKilledEvent.Unsubscribe(killHandle);
        MatchScenario::TearDown();
    }

    DeathmatchNeoGameMode* Mode() const
    {
        return game.engine->gameModeHolder
                   ? dynamic_cast<DeathmatchNeoGameMode*>(game.engine->gameModeHolder->GetCurrentMode())
                   : nullptr;
    }

    template <typename T> T* Top() const { return dynamic_cast<T*>(game.engine->sceneManager.GetTopScene()); }

    // The C generator sown with the story's seed for the first round, or
    // (`later`) for the rounds after it.
    Step Sow(bool later = false)
    {
        return {"sow the story's seed", [this, later](PlayerHands&, std::string&)
                {
                    std::srand(later ? laterSeed : randSeed);
                    return true;
                }};
    }

    // From the intro to a running first round: the pads join and ready up
    // first, the keyboard last; the keyboard passes the controls.
    std::vector<Step> ToTheNeoArena(uint32_t poolSeed, unsigned seed)
    {
        InjectedPoolSeed() = poolSeed;
        randSeed = seed;
        const Hand keys = KeyboardHand();
        std::vector<Step> steps = {
            WaitForScene("Intro Scene"),
            WaitUntil("both pads are open", [this] { return AllPadsOpen(); }),
            Wait(5),
            Hold(keys.accept),
            Hold(keys.accept),
            Hold(keys.accept),
            Hold(keys.accept), // through the intro's cards
            WaitForScene("Game Main Menu Scene"),
            Wait(15),
            Hold(keys.accept), // START GAME
            WaitForScene("GameMode Select Scene"),
            Wait(50),
            Hold(keys.down), // NEO DEATHMATCH
            Hold(keys.accept),
            WaitForScene("Player Select Scene"),
            Expect("the Neo deathmatch is the mode, and takes the test's pool seed",
                   [this]
                   {
                       DeathmatchNeoGameMode* mode = Mode();
                       if (mode == nullptr)
                           return false;
                       mode->poolSeed = &ReadInjectedPoolSeed;
                       return true;
                   }),
            Wait(20),
            Hold(PadHand(PadAt(0)).accept),
            Hold(PadHand(PadAt(1)).accept),
            Hold(keys.accept),
            Expect("three panels are taken",
                   [this]
                   {
                       auto* select = Top<PlayerSelectScene>();
                       return select != nullptr && select->GetJoinedCount() == 3;
                   }),
            Hold(PadHand(PadAt(0)).accept), // READY
            Hold(PadHand(PadAt(1)).accept),
            Hold(keys.start),
            WaitForScene("Controls Scene"),
            Sow(),
            Expect("the hands know their players",
                   [this]
                   {
                       hunter = KeyboardId();
                       handsById[hunter] = KeyboardHand();
                       for (int i = 0; i < 2; ++i)
                           handsById[PadId(i)] = PadHand(PadAt(i));
                       return handsById.size() == 3;
                   }),
            WaitUntil("the controls picture has faded in",
                      [this] { return Top<ControlsScene>() != nullptr && Top<ControlsScene>()->IsReady(); }),
            Hold(keys.accept),
            WaitForRound(),
        };
        return steps;
    }

    Step WaitForRound()
    {
        return WaitUntil(
            "a round runs with its three players",
            [this]
            {
                ArenaScene* arena = Arena();
                if (arena == nullptr || Top<ArenaScene>() != arena || !arena->IsRoundRunning())
                    return false;
                const auto fighters = Fighters();
                size_t alive = 0;
                for (const auto& [id, f] : fighters)
                    alive += f.dead ? 0 : 1;
                return alive == 3;
            },
            8.0f);
    }

    std::vector<int32_t> Prey() const
    {
        std::vector<int32_t> prey;
        for (const auto& [id, hand] : handsById)
            if (id != hunter)
                prey.push_back(id);
        return prey;
    }

    int AlivePrey() const
    {
        int alive = 0;
        for (int32_t id : Prey())
            alive += Alive(id) ? 1 : 0;
        return alive;
    }

    // One frame of the hunter's hands: with its sword, turn to the side where
    // more of the others stand level with it and throw; else run at the
    // nearest and strike. One the hunter cannot walk up to (it runs on the
    // spot, against a ledge too low to pass beneath, say) it throws at from
    // where it stands: its sword if it holds it again, else shurikens, which
    // fly low enough to pass beneath.
    void Hunt()
    {
        const auto f = Fighters();
        std::map<int32_t, Moves> wanted;
        if (!f.contains(hunter) || f.at(hunter).dead)
        {
            Drive(wanted);
            return;
        }
        const Fighter& me = f.at(hunter);
        int left = 0, right = 0;
        std::optional<Fighter> nearest, nearestLeft, nearestRight;
        int32_t nearestId = -1;
        for (int32_t id : Prey())
        {
            if (!f.contains(id) || f.at(id).dead)
                continue;
            const Fighter& them = f.at(id);
            const float dx = them.at.x - me.at.x;
            if (!nearest || std::abs(dx) < std::abs(nearest->at.x - me.at.x))
            {
                nearest = them;
                nearestId = id;
            }
            if (std::abs(them.at.y - me.at.y) > 20.0f)
                continue;
            std::optional<Fighter>& side = dx < 0.0f ? nearestLeft : nearestRight;
            (dx < 0.0f ? left : right) += 1;
            if (!side || std::abs(dx) < std::abs(side->at.x - me.at.x))
                side = them;
        }
        if (!nearest)
        {
            Drive(wanted);
            return;
        }
        Moves& moves = wanted[hunter];
        if (me.hasSword && (left > 0 || right > 0))
        {
            const Fighter& target = right >= left ? *nearestRight : *nearestLeft;
            moves = Approach(me, target, std::abs(target.at.x - me.at.x) + 1.0f); // only turns
            moves.throwSword = Facing(me, target) && Pulse();
        }
        else if (Unreachable(me, nearestId))
        {
            moves = Approach(me, *nearest, std::abs(nearest->at.x - me.at.x) + 1.0f); // only turns
            const bool aimed =
                Facing(me, *nearest) && !nearest->invulnerable && std::abs(nearest->at.y - me.at.y) < 30.0f && Pulse();
            moves.throwSword = aimed && me.hasSword;
            moves.attack = aimed && !me.hasSword;
        }
        else
        {
            const float apart = std::abs(nearest->at.x - me.at.x);
            moves = Approach(me, *nearest, 35.0f, 20.0f);
            moves.attack = apart < 45.0f && apart >= 20.0f && Facing(me, *nearest) && !nearest->invulnerable &&
                           std::abs(nearest->at.y - me.at.y) < 30.0f && Pulse();
            const bool running = moves.left || moves.right;
            blocked.frames =
                running && me.grounded && std::abs(me.at.x - blocked.lastX) < 0.5f ? blocked.frames + 1 : 0;
            if (blocked.frames > kBlockedFrames)
            {
                // Which rounds the fallback fights, in the story's output.
                if (blocked.target != nearestId)
                    std::printf("round %d: the hunter cannot walk up to player %d at (%.0f, %.0f); "
                                "it throws from x %.0f\n",
                                round, nearestId, nearest->at.x, nearest->at.y, me.at.x);
                blocked.from = me.at.x;
                blocked.target = nearestId;
            }
        }
        blocked.lastX = me.at.x;
        Drive(wanted);
    }

    // The hunter ran on the spot at this target, and still stands where it
    // stopped.
    bool Unreachable(const Fighter& me, int32_t target) const
    {
        return blocked.target == target && std::abs(me.at.x - blocked.from) < 8.0f;
    }

    // All to the floor, then the hunt until `done` (by default: the hunter
    // alone stands).
    std::vector<Step> Fight(std::string what, std::function<bool()> done = {}, float seconds = 10.0f)
    {
        if (!done)
            done = [this] { return AlivePrey() == 0; };
        return {
            AllToTheFloor(),
            {"fight until " + what, [this, done, seconds, what](PlayerHands& playing, std::string& why)
             {
                 std::string unused;
                 blocked = {};
                 const bool fought = Steer(what, [this] { Hunt(); }, done, seconds).run(playing, unused);
                 Drive({});
                 if (!fought)
                 {
                     why = "not so after " + std::to_string(seconds) + " s; " + Positions();
                     shots->Take("fight stalled");
                 }
                 return fought;
             }},
        };
    }

    std::string Positions() const
    {
        std::ostringstream text;
        text << "top \"" << TopSceneName(*game.engine) << "\"";
        for (const auto& [id, f] : Fighters())
            text << "; player " << id << (id == hunter ? " (hunter)" : "") << (f.dead ? " dead" : "") << " at ("
                 << f.at.x << ", " << f.at.y << ")" << (f.grounded ? " grounded" : " in the air")
                 << (f.hasSword ? " with its sword" : "");
        return text.str();
    }

    // The hunter's two kills end the round; on to the score tally, ready
    // for input.
    std::vector<Step> PlayRoundToTally()
    {
        std::vector<Step> steps = Fight("the hunter alone stands");
        steps.push_back(WaitForScene("Score Tally Scene", 8.0f));
        steps.push_back(WaitUntil(
            "the tally takes input", [this] { return Top<ScoreTallyScene>() && Top<ScoreTallyScene>()->IsInputEnabled(); },
            8.0f));
        return steps;
    }

    // The tally on top after `rounds` rounds the hunter won with two kills
    // each, none of the others on a streak: its records are those kills, up
    // to the target (a tally keeps no score above it).
    Step TallyShowsTheKills(int rounds)
    {
        const uint32_t points = std::min(2u * static_cast<uint32_t>(rounds), kTarget);
        return {"expect the tally's scores are the kills: " + std::to_string(points) + " for the hunter",
                [this, rounds, points](PlayerHands&, std::string& why)
                {
                    auto* tally = Top<ScoreTallyScene>();
                    if (tally == nullptr || tally->records.size() != 3 || tally->target != kTarget)
                    {
                        why = "no tally of three records towards " + std::to_string(kTarget) + " on top; " +
                              Positions();
                        return false;
                    }
                    std::ostringstream seen;
                    seen << kills.size() << " kills seen:";
                    bool holds = kills.size() == static_cast<size_t>(2 * rounds);
                    for (const Kill& kill : kills)
                    {
                        seen << " " << kill.killer << " took " << kill.victim << " in round " << kill.round << ";";
                        holds = holds && kill.killer == hunter;
                    }
                    seen << " the tally:";
                    for (const PlayerScore& record : tally->records)
                    {
                        const uint32_t wanted = record.id == hunter ? points : 0u;
                        seen << " player " << record.id << " " << record.score << (record.alive ? " alive" : " dead")
                             << ";";
                        holds = holds && record.score == wanted && record.alive == (record.id == hunter);
                    }
                    why = seen.str() + " the hunter is " + std::to_string(hunter);
                    return holds;
                }};
    }

    ModifierScene* Roulette() const { return Top<ModifierScene>(); }

    // From the tally's CONTINUE through the roulette that lands on `modifier`
    // (on top of `standing` blocks) to the next running round. If a golden is
    // named, the wheel's stop is held to it: the frame in which the block
    // starts to fall shows the drawn name over the stack.
    std::vector<Step> ThroughTheRoulette(int modifier, int standing, const std::string& picture,
                                         const std::string& golden = {})
    {
        const std::string name(NeoRules::kModifierNames[static_cast<size_t>(modifier)]);
        std::vector<Step> steps = {
            Hold(KeyboardHand().accept),
            WaitForScene("Modifier Scene"),
            WaitUntil("the wheel stops and the block falls", [this] { return Roulette() && Roulette()->IsDropping(); }),
        };
        steps.push_back(golden.empty() ? shots->Shot(picture + ", stopped")
                                       : shots->Matches(picture + ", stopped", golden));
        steps.insert(steps.end(),
                     {
                         WaitUntil("the block has landed", [this] { return Roulette()->IsLanded(); }),
                         Expect("the roulette landed on " + name + " on top of " + std::to_string(standing) + " more",
                                [this, modifier, standing, name]
                                {
                                    ModifierScene* roulette = Roulette();
                                    const X::Entity text = roulette->TextOf(roulette->fallingBlock);
                                    const float y = roulette->world.GetComponent<CTransform>(roulette->fallingBlock)
                                                        .GetPosition()
                                                        .y;
                                    return roulette->chosenIndex == modifier &&
                                           roulette->world.GetComponent<CTextBox>(text).text == name &&
                                           roulette->world.GetComponent<CTextBox>(roulette->modifierText).text ==
                                               NeoRules::kModifierDescriptions[static_cast<size_t>(modifier)] &&
                                           y == 30.0f + 40.0f * static_cast<float>(standing) &&
                                           Mode()->IsModifierApplied(modifier);
                                }),
                         shots->Shot(picture + ", landed"),
                         Sow(true),
                         Hold(KeyboardHand().accept),
                         WaitForRound(),
                     });
        return steps;
    }

    // With KORVANE_STORY_TIMES set, each step prints the frames it took:
    // where a story's time goes.
    std::vector<Step> Timed(std::vector<Step> steps)
    {
        if (std::getenv("KORVANE_STORY_TIMES") == nullptr)
            return steps;
        for (Step& step : steps)
            step.run = [this, what = step.what, run = step.run](PlayerHands& playing, std::string& why)
            {
                const int before = frames;
                const bool done = run(playing, why);
                std::printf("%5d frames: %s\n", frames - before, what.c_str());
                return done;
            };
        return steps;
    }

    // Entities of the arena's world with this name.
    std::vector<X::Entity> Named(const std::string& name) const
    {
        std::vector<X::Entity> found;
        if (ArenaScene* arena = Arena())
            X::Internal::Query<CName>::ForEach(arena->world,
                                               [&](X::Entity entity, CName& named)
                                               {
                                                   if (named.name == name)
                                                       found.push_back(entity);
                                               });
        return found;
    }

    // How long the hunter has run on the spot, and at whom it gave up
    // walking, from where.
    static constexpr int kBlockedFrames = 30;
    struct Blocked
    {
        int frames = 0;
        float lastX = 0.0f;
        float from = 0.0f;
        int32_t target = -1;
    };
    Blocked blocked;

    // The Neo target for three players.
    static constexpr uint32_t kTarget = 10;

    std::optional<Screenshots> shots;
    unsigned randSeed = kSeed;
    unsigned laterSeed = kSeed;
    int32_t hunter = -1;
    std::vector<Kill> kills;
    Delegate::EventHandle killHandle;
    int frames = 0;
    std::chrono::steady_clock::time_point started;
};
} // namespace EndToEnd
