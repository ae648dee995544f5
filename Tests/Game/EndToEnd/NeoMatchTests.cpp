// The Neo deathmatch on the real program, three players from the start-up on.
//
// A modifier per story: the pool seed of the row makes the first tally draw
// that modifier; the story plays the first round (the hunter's two kills),
// the tally shows those kills, the roulette lands on the drawn modifier, and
// the second round shows what the modifier does on screen. One story per
// CTest entry: the program is sharded by story. Even the shortest story is
// some 1,250 frames, most of them the screens' own times (the READY count
// twice, the round's end, the tally, the roulette), so the program runs with
// the whole matches, beside the optimised build.

#include "Engine/Source/Core/FlagRegistry.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/Physics/CircleCollider.h"
#include "Game/EndToEnd/NeoScenario.h"
#include "Game/Match/CrushersModifier.h"
#include "Game/Match/FloodModifier.h"
#include "Game/Players/CSword.h"
#include "Game/Players/SwordManager.h"
#include "Game/Rendering/CUniformsForward.h"

#include <algorithm>
#include <array>

namespace
{
using namespace EndToEnd;

struct ModifierRow;

class NeoModifierStory : public NeoScenario
{
  public:
    // The first round to the tally, the roulette, and what the row's
    // modifier does in the second round.
    void TellTheStory(const ModifierRow& row);

  protected:
    CPlayer& Record(int32_t id) const
    {
        CPlayer* found = nullptr;
        X::Internal::Query<CPlayer>::ForEach(Arena()->world,
                                             [&](X::Entity, CPlayer& player)
                                             {
                                                 if (player.playerId == id)
                                                     found = &player;
                                             });
        return *found;
    }

    float TopGroundSpeed() const
    {
        float top = 0.0f;
        for (const auto& [id, f] : Fighters())
            if (!f.dead && f.grounded)
                top = std::max(top, std::abs(f.velocity.x));
        return top;
    }

    // Every player runs at the one farthest from it: ground to cover.
    Step RunAtEachOther(std::string what, std::function<bool()> done, float seconds)
    {
        return Steer(
            std::move(what),
            [this]
            {
                const auto f = Fighters();
                std::map<int32_t, Moves> wanted;
                for (const auto& [id, me] : f)
                {
                    const Fighter* farthest = nullptr;
                    for (const auto& [other, them] : f)
                        if (other != id && (farthest == nullptr ||
                                            std::abs(them.at.x - me.at.x) > std::abs(farthest->at.x - me.at.x)))
                            farthest = &them;
                    if (farthest != nullptr)
                        wanted[id] = Approach(me, *farthest, 30.0f);
                }
                Drive(wanted);
            },
            std::move(done), seconds);
    }

    // The horizontal velocity of the fastest sword that is not held (a fallen
    // player's sword lies about too); 0 for none.
    float SwordSpeed() const
    {
        float speed = 0.0f;
        if (ArenaScene* arena = Arena())
            X::Internal::Query<CSword, CPhysics>::ForEach(arena->world,
                                                          [&](X::Entity, CSword&, CPhysics& body)
                                                          {
                                                              if (std::abs(body.GetVelocity().x) > std::abs(speed))
                                                                  speed = body.GetVelocity().x;
                                                          });
        return speed;
    }

    float FloodTop() const
    {
        auto* flood = static_cast<FloodModifier*>(Mode()->GetModifier(NeoRules::kFlood));
        const CTransform& water = Arena()->world.GetComponent<CTransform>(flood->flood);
        return water.GetPosition().y + 0.5f * water.GetScale().y;
    }

    std::array<glm::vec2, 2> CrusherXs() const
    {
        auto* crushers = static_cast<CrushersModifier*>(Mode()->GetModifier(NeoRules::kCrushers));
        X::Space& world = Arena()->world;
        return {glm::vec2(world.GetComponent<CTransform>(crushers->left).GetPosition()),
                glm::vec2(world.GetComponent<CTransform>(crushers->right).GetPosition())};
    }

    bool NoteHeights()
    {
        heights.clear();
        for (const auto& [id, f] : Fighters())
            heights[id] = f.at.y;
        return true;
    }
    // No one went down, and someone with room above went up by `by`.
    bool AllRose(float by) const
    {
        bool rose = false;
        for (const auto& [id, f] : Fighters())
        {
            if (f.at.y < heights.at(id) - 1.0f)
                return false;
            rose = rose || f.at.y > heights.at(id) + by;
        }
        return rose;
    }
    bool Flipped(int32_t id) const { return Record(id).gravityFlipped; }

  public:
    // What each modifier does in the second round (the tables below name them).
    std::vector<Step> SeenOverclock()
    {
        return {
            Expect("every player runs at 1.5 times the speed with afterimages",
                   [this]
                   {
                       for (const auto& [id, hand] : handsById)
                           if (Record(id).speedFactor != 1.5f || !Record(id).afterimages)
                               return false;
                       return Arena()->GetPlayerManager().moveSpeedFactor == 1.5f;
                   }),
            RunAtEachOther(
                "a player runs past the normal top speed of 292.5", [this] { return TopGroundSpeed() > 292.5f * 1.4f; },
                4.0f),
            shots->Shot("overclocked run"),
        };
    }

    std::vector<Step> SeenBoomerang()
    {
        std::vector<Step> steps = {
            Expect("the swords are boomerangs", [this] { return Arena()->GetPlayerManager().GetSwordManager().boomerang; }),
        };
        const std::vector<Step> out = Fight("the hunter's sword flies out at more than its normal 650 a second",
                                            [this]
                                            {
                                                outward = SwordSpeed();
                                                return std::abs(outward) > 1000.0f;
                                            });
        steps.insert(steps.end(), out.begin(), out.end());
        steps.push_back(shots->Shot("boomerang sword out"));
        steps.push_back(WaitUntil(
            "the sword comes back", [this] { return SwordSpeed() * outward < -200.0f * std::abs(outward); }, 3.0f));
        steps.push_back(shots->Shot("boomerang sword back"));
        return steps;
    }

    std::vector<Step> SeenCrushers()
    {
        return {
            Expect("two crushers stand just outside the level's sides",
                   [this]
                   {
                       const auto [left, right] = CrusherXs();
                       start = {left.x, right.x};
                       const float width = Arena()->GetLevelSize().x;
                       // Each as wide as the level, less the time already run.
                       return left.x < -0.5f * width + 1.0f && right.x > 1.5f * width - 1.0f;
                   }),
            Wait(60),
            Expect("both crushers moved in at 5 units a second",
                   [this]
                   {
                       const auto [left, right] = CrusherXs();
                       return std::abs(left.x - start.x - 5.0f) < 0.5f && std::abs(start.y - right.x - 5.0f) < 0.5f;
                   }),
            shots->Shot("crushers closing in"),
        };
    }

    std::vector<Step> SeenFlood()
    {
        return {
            Expect("the flood's top is just over the floor's foot",
                   [this]
                   {
                       start.x = FloodTop();
                       return start.x >= 8.0f && start.x < 9.0f;
                   }),
            Wait(60),
            Expect("the water rose 5 units a second", [this] { return std::abs(FloodTop() - start.x - 5.0f) < 0.5f; }),
            shots->Shot("flooding"),
        };
    }

    std::vector<Step> SeenDebris()
    {
        return {
            WaitUntil(
                "debris falls from above the level",
                [this]
                {
                    const std::vector<X::Entity> debris = Named("Debris");
                    if (debris.empty())
                        return false;
                    start.x = Arena()->world.GetComponent<CTransform>(debris.front()).GetPosition().y;
                    return true;
                },
                2.0f),
            Expect("it starts 32 above the level's top",
                   [this] { return std::abs(start.x - (Arena()->GetLevelSize().y + 32.0f)) < 3.0f; }),
            Wait(30),
            Expect("the debris fell at 120 units a second",
                   [this]
                   {
                       const std::vector<X::Entity> debris = Named("Debris");
                       if (debris.empty())
                           return false;
                       const float y = Arena()->world.GetComponent<CTransform>(debris.front()).GetPosition().y;
                       return std::abs(start.x - y - 60.0f) < 3.0f;
                   }),
            shots->Shot("debris falling"),
        };
    }

    std::vector<Step> SeenLastResort()
    {
        std::vector<Step> steps = Fight("the hunter's sword has taken both others",
                                        [this]
                                        {
                                            for (const auto& [id, f] : Fighters())
                                                if (!f.dead)
                                                    fallen[id] = f.at;
                                            return AlivePrey() == 0;
                                        });
        steps.push_back(WaitUntil(
            "a bomb lies where each of the two fell",
            [this]
            {
                const std::vector<X::Entity> bombs = Named("Bomb");
                if (bombs.size() != 2)
                    return false;
                for (int32_t id : Prey())
                {
                    bool near = false;
                    for (const X::Entity bomb : bombs)
                        near |= glm::distance(glm::vec2(Arena()->world.GetComponent<CTransform>(bomb).GetPosition()),
                                              fallen.at(id)) < 48.0f;
                    if (!near)
                        return false;
                }
                return true;
            },
            0.5f));
        steps.push_back(Expect("each bomb lies lit with its blast hidden and harmless under it",
                               [this]
                               {
                                   X::Space& world = Arena()->world;
                                   for (const X::Entity bomb : Named("Bomb"))
                                   {
                                       const X::Entity blast = world.GetComponent<CHierarchy>(bomb).GetChild(0);
                                       if (world.GetComponent<CUniformsForward>(bomb).colour.a != 1.0f ||
                                           world.GetComponent<CUniformsForward>(blast).colour.a != 0.0f ||
                                           world.GetComponent<CircleCollider>(blast).IsEnabled())
                                           return false;
                                   }
                                   return true;
                               }));
        steps.push_back(shots->Shot("bombs dropped"));
        return steps;
    }

    std::vector<Step> SeenGravityShift()
    {
        return {
            WaitUntil(
                "every player's gravity flips",
                [this]
                {
                    for (const auto& [id, hand] : handsById)
                        if (!Flipped(id))
                            return false;
                    return true;
                },
                6.0f),
            Expect("heights noted", [this] { return NoteHeights(); }),
            Wait(30),
            Expect("everyone falls upwards, or already lies against what is above", [this] { return AllRose(20.0f); }),
            shots->Shot("gravity shifted"),
        };
    }

    std::vector<Step> SeenGravityJump()
    {
        return {
            WaitUntil(
                "the first pad's player stands", [this] { return Fighters().at(PadId(0)).grounded; }, 3.0f),
            Expect("heights noted", [this] { return NoteHeights(); }),
            Hold(PadHand(PadAt(0)).jump, 3),
            Expect("the jumper's gravity flipped, no one else's",
                   [this] { return Flipped(PadId(0)) && !Flipped(PadId(1)) && !Flipped(hunter); }),
            Wait(40),
            Expect("the jumper falls upwards", [this] { return Fighters().at(PadId(0)).at.y > heights.at(PadId(0)) + 60.0f; }),
            shots->Shot("gravity jumped"),
        };
    }

    std::vector<Step> SeenSwap()
    {
        return {
            WaitUntil(
                "two players change places",
                [this]
                {
                    std::map<int32_t, glm::vec2> now;
                    for (const auto& [id, f] : Fighters())
                        now[id] = f.at;
                    bool swapped = false;
                    if (places.size() == now.size())
                        for (const auto& [i, was] : places)
                            for (const auto& [j, wasJ] : places)
                                swapped |= i < j && glm::distance(was, wasJ) > 40.0f &&
                                           glm::distance(now[i], wasJ) < 8.0f && glm::distance(now[j], was) < 8.0f;
                    places = now;
                    return swapped;
                },
                6.0f),
            shots->Shot("swapped"),
        };
    }

    std::vector<Step> SeenMomentum()
    {
        return {
            Expect("every player has momentum",
                   [this]
                   {
                       for (const auto& [id, hand] : handsById)
                           if (!Record(id).momentum)
                               return false;
                       return Arena()->GetPlayerManager().momentumEnabled;
                   }),
            RunAtEachOther(
                "a player runs as a missile, with afterimages",
                [this]
                {
                    for (const auto& [id, f] : Fighters())
                        if (!f.dead && std::abs(f.velocity.x) > 585.0f && Record(id).afterimages)
                            return true;
                    return false;
                },
                6.0f),
            shots->Shot("momentum missile"),
        };
    }

    std::vector<Step> SeenCannibalize()
    {
        std::vector<Step> steps = Fight("the hunter's first kill", [this] { return AlivePrey() < 2; });
        steps.push_back(Expect("the hunter wears the shield",
                               [this]
                               {
                                   X::Space& world = Arena()->world;
                                   X::Entity self;
                                   X::Internal::Query<CPlayer>::ForEach(world,
                                                                        [&](X::Entity entity, CPlayer& player)
                                                                        {
                                                                            if (player.playerId == hunter)
                                                                                self = entity;
                                                                        });
                                   const X::Entity overlay = world.GetComponent<CHierarchy>(self).GetChild(1);
                                   return world.GetComponent<CHealth>(self).shield &&
                                          world.GetComponent<CUniformsForward>(overlay).colour.a == 1.0f;
                               }));
        steps.push_back(Wait(2));
        steps.push_back(shots->Shot("shielded"));
        return steps;
    }

    glm::vec2 start{0.0f};
    float outward = 0.0f;
    std::map<int32_t, glm::vec2> fallen;
    std::map<int32_t, float> heights;
    std::map<int32_t, glm::vec2> places;
};

struct ModifierRow
{
    const char* name;
    uint32_t poolSeed; // the pool shuffle that puts the modifier last, so drawn first
    // C `rand`'s seeds for the first round and for the second (sown as the
    // roulette is left): levels and spawns the fight handles.
    unsigned randSeed;
    unsigned laterSeed;
    int modifier;
    std::vector<Step> (NeoModifierStory::*seen)();
    const char* golden; // the wheel's stop held to a golden, or none
};

void PrintTo(const ModifierRow& row, std::ostream* out) { *out << row.name << " (pool seed " << row.poolSeed << ")"; }

void NeoModifierStory::TellTheStory(const ModifierRow& row)
{
    std::vector<Step> steps = ToTheNeoArena(row.poolSeed, row.randSeed);
    laterSeed = row.laterSeed;
    steps.push_back(shots->Shot("round one"));
    const std::vector<Step> round = PlayRoundToTally();
    steps.insert(steps.end(), round.begin(), round.end());
    steps.push_back(TallyShowsTheKills(1));
    steps.push_back(shots->Shot("first tally"));
    const std::vector<Step> roulette =
        ThroughTheRoulette(row.modifier, 0, "roulette", row.golden != nullptr ? row.golden : "");
    steps.insert(steps.end(), roulette.begin(), roulette.end());
    steps.push_back(shots->Shot("round two"));
    const std::vector<Step> seen = (this->*row.seen)();
    steps.insert(steps.end(), seen.begin(), seen.end());
    EXPECT_TRUE(Play(hands, Timed(steps)));
}


// Second rounds on levels whose floor the hunter's sword crosses, or where
// the modifier shows without a fight.
constexpr unsigned kLaterSeed = 4100;
constexpr unsigned kOpenFloorSeed = 7;

const ModifierRow kModifierRows[] = {
    {"Overclock", 3, kSeed, kLaterSeed, NeoRules::kOverclock, &NeoModifierStory::SeenOverclock, nullptr},
    {"Boomerang", 8, kSeed, kOpenFloorSeed, NeoRules::kBoomerang, &NeoModifierStory::SeenBoomerang, nullptr},
    {"Crushers", 6, kSeed, kLaterSeed, NeoRules::kCrushers, &NeoModifierStory::SeenCrushers, nullptr},
    {"Flood", 5, kSeed, kLaterSeed, NeoRules::kFlood, &NeoModifierStory::SeenFlood, "RouletteStoppedOnFlood"},
    {"FallingDebris", 15, kSeed, kLaterSeed, NeoRules::kFallingDebris, &NeoModifierStory::SeenDebris, nullptr},
    {"LastResort", 11, kSeed, kOpenFloorSeed, NeoRules::kLastResort, &NeoModifierStory::SeenLastResort, nullptr},
    {"GravityShift", 4, kSeed, kLaterSeed, NeoRules::kGravityShift, &NeoModifierStory::SeenGravityShift, nullptr},
    {"GravityJump", 10, kSeed, kLaterSeed, NeoRules::kGravityJump, &NeoModifierStory::SeenGravityJump, nullptr},
    {"Swap", 28, kSeed, kLaterSeed, NeoRules::kSwap, &NeoModifierStory::SeenSwap, nullptr},
    {"Momentum", 1, kSeed, kLaterSeed, NeoRules::kMomentum, &NeoModifierStory::SeenMomentum, nullptr},
    {"Cannibalize", 9, kSeed, kOpenFloorSeed, NeoRules::kCannibalize, &NeoModifierStory::SeenCannibalize, nullptr},
};

class NeoModifierTest : public NeoModifierStory, public testing::WithParamInterface<ModifierRow>
{
};

TEST_P(NeoModifierTest, TheFirstTallyDrawsTheSeededModifierAndTheSecondRoundShowsIt) { TellTheStory(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Seeded, NeoModifierTest, testing::ValuesIn(kModifierRows),
                         [](const testing::TestParamInfo<ModifierRow>& info) { return std::string(info.param.name); });
} // namespace

namespace
{
// The whole match: six rounds to the winner (two points a round towards a
// target of 10, then one more round survived at match point), with the
// roulette shown after the first tally, after the tally that crosses half
// the target and after the one that reaches it; every tally's numbers are
// the kills that happened (up to the target, above which a tally keeps no
// score). The winner screen puts the hunter first, and its CONTINUE leads
// to a new match's player select, from which the players back out to the
// main menu. Some 4,300 frames: the program's CTest entry of its own.
class NeoMatchTest : public NeoScenario
{
  protected:
    static bool MatchMusicPlaying()
    {
        const auto flag = FlagRegistry().find(kMatchMusicPlaying);
        return flag != FlagRegistry().end() && flag->second.value;
    }
};

// The pool seed that draws BOOMERANG first, CANNIBALIZE at half the target
// and LAST RESORT at the target: modifiers under which the same fight still
// ends each round.
constexpr uint32_t kMatchPoolSeed = 67;

TEST_F(NeoMatchTest, ThreePlayersPlayAMatchToTheWinnerWithTheRouletteBetweenRounds)
{
    ASSERT_TRUE(Play(hands, Timed(ToTheNeoArena(kMatchPoolSeed, kSeed))));
    laterSeed = kOpenFloorSeed;
    struct Between
    {
        int drawn; // shown by the roulette after this round's tally; -1 for none
        int standing;
        const char* golden;
    };
    const Between between[] = {
        {NeoRules::kBoomerang, 0, nullptr},                 // the first tally always draws
        {-1, 0, nullptr},                                   // 4 of 10: nothing crossed
        {NeoRules::kCannibalize, 1, nullptr},               // 6 crosses half the target
        {-1, 0, nullptr},                                   // 8
        {NeoRules::kLastResort, 2, "RouletteStoppedOnTwo"}, // 10 reaches it: match point
    };
    for (int played = 1; played <= 5; ++played)
    {
        SCOPED_TRACE("round " + std::to_string(played));
        std::vector<Step> story = PlayRoundToTally();
        story.push_back(TallyShowsTheKills(played));
        story.push_back(Expect("no one has won yet", [this] { return Top<ScoreTallyScene>()->winnerId == -1; }));
        const Between& next = between[played - 1];
        if (next.drawn >= 0)
        {
            const std::vector<Step> roulette =
                ThroughTheRoulette(next.drawn, next.standing, "roulette after round " + std::to_string(played),
                                   next.golden != nullptr ? next.golden : "");
            story.insert(story.end(), roulette.begin(), roulette.end());
        }
        else
        {
            const size_t applied = played == 2 ? 1u : 2u;
            story.insert(story.end(), {
                                          Sow(true),
                                          Hold(KeyboardHand().accept),
                                          WaitForRound(),
                                          Expect("no modifier was drawn, and no roulette came between",
                                                 [this, applied] { return Mode()->appliedModifiers.size() == applied; }),
                                      });
        }
        ASSERT_TRUE(Play(hands, Timed(story)));
    }
    // At match point, surviving one more round wins: the tally that names
    // the winner leaves for the winner screen by itself.
    std::vector<Step> last = Fight("the hunter alone stands at match point");
    last.insert(last.end(),
                {
                    WaitForScene("Score Tally Scene", 8.0f),
                    TallyShowsTheKills(6),
                    Expect("the tally names the hunter the winner",
                           [this] { return Top<ScoreTallyScene>()->winnerId == hunter; }),
                    Wait(30), // slid in, before it leaves by itself
                    shots->Shot("last tally"),
                    WaitForScene("Winner Scene", 10.0f),
                    ExpectTheWinnerScreen("the winner screen puts the hunter, who made every kill, first, the pads "
                                          "after it in the order they joined",
                                          {{hunter, "P3", "the hunter, on the keyboard that joined last"},
                                           {PadId(0), "P1", "the first pad's player"},
                                           {PadId(1), "P2", "the second pad's player"}}),
                    WaitUntil(
                        "the winner screen takes input", [this] { return Top<WinnerScene>()->IsInputEnabled(); }, 5.0f),
                    shots->Matches("winner", "NeoMatchWinner"),
                    Expect("the match music plays on the winner screen", [] { return MatchMusicPlaying(); }),
                    // CONTINUE: a new match of the mode, whose player select
                    // the keyboard backs out of (Back held), then the mode
                    // select.
                    Hold(KeyboardHand().accept),
                    WaitForScene("Player Select Scene"),
                    Expect("a new Neo match begins, with none of the last one's modifiers",
                           [this] { return Mode() != nullptr && Mode()->appliedModifiers.empty(); }),
                    Expect("leaving the winner screen ended the match music", [] { return !MatchMusicPlaying(); }),
                    Wait(20),
                    Hold(KeyboardHand().back, 75),
                    WaitForScene("GameMode Select Scene"),
                    Wait(50),
                    Hold(KeyboardHand().back),
                    WaitForScene("Game Main Menu Scene"),
                    Wait(15),
                    shots->Shot("main menu again"),
                });
    EXPECT_TRUE(Play(hands, Timed(last)));
}
} // namespace
