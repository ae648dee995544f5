#pragma once
// A Neo deathmatch of three players on the real program: two pads and the
// keyboard join from the mode select's second row, and every round is fought
// by scripted hands that only press buttons and read where the players stand.
//
// Every round is the hunt (HuntScenario.h): the keyboard's player kills the
// two pads' players, the fewest kills that end a round of three.
//
// Each story names two seeds of C `rand`: one sown as the controls scene
// arrives, the other as the screen before each later round (the roulette or
// the tally) is left. The levels and the spawns follow from them (and not
// from how many frames SDL took to open the pads, or how the roulette's hops
// drew), and the stories pick seeds whose levels the fight handles. The pool
// of modifiers is shuffled with a seed the test injects through the mode's
// own seam as soon as the mode exists.

#include "Engine/Source/ECS/CName.h"
#include "Game/EndToEnd/HuntScenario.h"
#include "Game/Match/DeathmatchNeoGameMode.h"
#include "Game/Match/GameModeHolder.h"
#include "Game/Match/ModifierScene.h"
#include "Game/Match/NeoRules.h"
#include "Game/Match/ScoreTallyScene.h"
#include "Game/Match/WinnerScene.h"
#include "Game/Rendering/CTextBox.h"

#include <algorithm>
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

class NeoScenario : public HuntScenario
{
  protected:
    NeoScenario() : HuntScenario(2) {}

    DeathmatchNeoGameMode* Mode() const
    {
        return game.engine->gameModeHolder
                   ? dynamic_cast<DeathmatchNeoGameMode*>(game.engine->gameModeHolder->GetCurrentMode())
                   : nullptr;
    }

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

    // The Neo target for three players.
    static constexpr uint32_t kTarget = 10;

    unsigned randSeed = kSeed;
    unsigned laterSeed = kSeed;
};
} // namespace EndToEnd
