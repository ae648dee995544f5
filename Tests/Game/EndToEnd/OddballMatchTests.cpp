// An Oddball match to its winner on the real program: the pad and the
// keyboard join, and each round the keyboard player goes to the ball, picks
// it up by touching it and carries it while the pad's player stands still,
// until the 25 s of holding have run out and the round is won. The panels
// count the holder's time down, the tally between rounds shows the round
// wins, and after the third win the winner scene shows the holder first.
//
// The ball waits on a platform the level chose at random, and the robot is
// wider than some gaps between platforms and taller than others: the way up
// is planned afresh every frame from the level's platforms. Below the
// ball's platform the robot flies up (the jump, then the jetpack) beside one
// of its ends, onto the platforms in that column first; where a platform
// overhead leaves no room to step onto it from the side, the robot comes
// down onto it from over that platform instead.

#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Game/EndToEnd/MatchScenario.h"
#include "Game/Levels/PlatformTile.h"
#include "Game/Levels/Tilemap.h"
#include "Game/Match/GameModeHolder.h"
#include "Game/Match/OddballGameMode.h"
#include "Game/Match/ScoreTallyScene.h"
#include "Game/Match/WinnerScene.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/UI/UIPlayerPortrait.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
using namespace EndToEnd;

// The robot's body box, as the player is made.
constexpr float kHalfWidth = 20.0f;
constexpr float kFeet = 31.5f; // from the transform's position down to the soles
constexpr float kHeight = 51.0f;
// How far beside a platform's end the robot flies up.
constexpr float kBeside = kHalfWidth + 5.0f;
constexpr float kWall = 16.0f; // the border's thickness
constexpr float kFullTank = 85.0f;

// A row of platform tiles side by side.
struct Ledge
{
    float left = 0.0f, right = 0.0f, top = 0.0f;
    float Bottom() const { return top - Tiles::kTileSize.y; }
    bool Covers(float x, float halfWidth) const { return x + halfWidth > left && x - halfWidth < right; }
    bool operator==(const Ledge&) const = default;
};

// Where the planner wants the robot to go this frame.
struct Plan
{
    float x = 0.0f;
    bool fly = false;
};

class OddballMatchTest : public MatchScenario
{
  protected:
    OddballGameMode* Mode() const
    {
        return dynamic_cast<OddballGameMode*>(game.engine->gameModeHolder->GetCurrentMode());
    }

    // To a running Oddball round, the run's seed again once the player select
    // is up, so the levels and the ball's tiles are those of every run.
    std::vector<Step> ToTheOddballArena()
    {
        std::vector<Step> steps = ToTheArena(2);
        const auto select =
            std::find_if(steps.begin(), steps.end(),
                         [](const Step& step) { return step.what == "wait for \"Player Select Scene\""; });
        steps.insert(select + 1, Reseed());
        return steps;
    }

    // The free ball, as the screen shows it.
    std::optional<glm::vec2> Ball() const
    {
        std::optional<glm::vec2> at;
        if (ArenaScene* arena = Arena())
            X::Internal::Query<CName, CTransform>::ForEach(arena->world,
                                                           [&](X::Entity, CName& name, CTransform& transform)
                                                           {
                                                               if (name.name == "Oddball")
                                                                   at = transform.GetPosition();
                                                           });
        return at;
    }

    X::Entity PlayerEntity(int32_t id) const
    {
        ArenaScene* arena = Arena();
        return arena != nullptr ? arena->GetPlayerManager().GetPlayerEntity(id) : X::NullEntity;
    }

    // The carried ball under the player.
    bool Carries(int32_t id) const
    {
        ArenaScene* arena = Arena();
        const X::Entity player = PlayerEntity(id);
        if (arena == nullptr || player.IsNull() || !arena->world.IsValid(player) ||
            !arena->world.HasComponent<CHierarchy>(player))
            return false;
        return !arena->world.GetComponent<CHierarchy>(player).FindChildByName("Held Oddball").IsNull();
    }

    float Fuel(int32_t id) const
    {
        const X::Entity player = PlayerEntity(id);
        return player.IsNull() ? 0.0f : Arena()->world.GetComponent<CPlayer>(player).jetpackFuel;
    }

    // What the player's panel shows of its hold time.
    std::string Counter(int32_t id) const
    {
        ArenaScene* arena = Arena();
        OddballGameMode* mode = Mode();
        if (arena == nullptr || mode == nullptr || !mode->hudRoots.contains(id))
            return {};
        const X::Entity counter =
            arena->ui.GetComponent<CHierarchy>(mode->hudRoots.at(id)).FindChildByName("ScoreCounter");
        return counter.IsNull() ? std::string{} : arena->ui.GetComponent<CTextBox>(counter).text;
    }

    static std::string Seconds(float left)
    {
        char text[16];
        std::snprintf(text, sizeof text, ":%02u", static_cast<unsigned>(std::ceil(std::max(left, 0.0f))));
        return text;
    }

    std::vector<Ledge> Ledges() const
    {
        std::vector<Ledge> ledges;
        Tiles::Tilemap* map = Arena()->GetTileMap();
        std::vector<const PlatformTile*> tiles;
        for (std::vector<PlatformTile>* layer : map->GetLayerTiles<PlatformTile>())
            for (const PlatformTile& tile : *layer)
                tiles.push_back(&tile);
        std::sort(tiles.begin(), tiles.end(),
                  [](const PlatformTile* a, const PlatformTile* b)
                  { return a->cell.y != b->cell.y ? a->cell.y < b->cell.y : a->cell.x < b->cell.x; });
        for (size_t i = 0; i < tiles.size(); ++i)
        {
            const PlatformTile& tile = *tiles[i];
            const bool joins = i > 0 && tiles[i - 1]->cell.y == tile.cell.y && tiles[i - 1]->cell.x + 1 == tile.cell.x;
            if (joins)
                ledges.back().right = tile.position.x + tile.size.x;
            else
                ledges.push_back({tile.position.x, tile.position.x + tile.size.x, tile.position.y + tile.size.y});
        }
        return ledges;
    }

    // The highest platform under a box at x (of that half width) whose top is
    // at or below y; none is the floor.
    static std::optional<Ledge> Under(const std::vector<Ledge>& ledges, float x, float y, float halfWidth)
    {
        std::optional<Ledge> best;
        for (const Ledge& ledge : ledges)
            if (ledge.Covers(x, halfWidth) && ledge.top <= y + 3.0f && (!best || ledge.top > best->top))
                best = ledge;
        return best;
    }

    // The platform in the way of the body walking from x to toX with its
    // soles at `feet`, if any.
    static std::optional<Ledge> Blocked(const std::vector<Ledge>& ledges, float x, float toX, float feet)
    {
        const float lo = std::min(x, toX) - kHalfWidth, hi = std::max(x, toX) + kHalfWidth;
        std::optional<Ledge> nearest;
        for (const Ledge& ledge : ledges)
            if (ledge.right > lo && ledge.left < hi && ledge.top > feet + 1.0f && ledge.Bottom() < feet + kHeight &&
                (!nearest || std::abs(ledge.left - x) < std::abs(nearest->left - x)))
                nearest = ledge;
        return nearest;
    }

    // Just past the left (side -1) or right end of the platform, where the
    // body no longer stands on it; the other end where a wall takes the room.
    float OffTheEnd(const Ledge& ledge, int side) const
    {
        const float leftEnd = ledge.left - kBeside - 6.0f, rightEnd = ledge.right + kBeside + 6.0f;
        const bool leftFree = leftEnd - kHalfWidth > kWall;
        const bool rightFree = rightEnd + kHalfWidth < Arena()->GetLevelSize().x - kWall;
        return (side < 0 && leftFree) || !rightFree ? leftEnd : rightEnd;
    }

    // The way onto `goal` (the floor when none) at `tx`, from where the robot
    // is now. `chain` holds the platforms already being climbed to.
    Plan Route(const Fighter& me, const std::vector<Ledge>& ledges, std::optional<Ledge> goal, float tx,
               std::vector<Ledge> chain) const
    {
        const float feet = me.at.y - kFeet;
        if (!goal || feet >= goal->top - 3.0f)
        {
            Plan plan{tx, false};
            // Standing on a platform over the goal: off its nearer end.
            const std::optional<Ledge> mine = Under(ledges, me.at.x, feet, kHalfWidth);
            if (me.grounded && mine && (!goal || mine->top > goal->top + 8.0f) && mine->Covers(tx, kHalfWidth))
                plan.x = OffTheEnd(*mine, me.at.x - mine->left < mine->right - me.at.x ? -1 : 1);
            // Beside the goal in the air: keep the height until over it.
            plan.fly = goal && !me.grounded && feet < goal->top + 12.0f && !goal->Covers(me.at.x, kHalfWidth - 4.0f);
            return plan;
        }
        chain.push_back(*goal);
        const bool leftFirst = std::abs(me.at.x - goal->left) < std::abs(me.at.x - goal->right);
        std::optional<Ledge> overhead;
        std::optional<float> overheadColumn;
        for (const bool left : {leftFirst, !leftFirst})
        {
            const float column = left ? goal->left - kBeside : goal->right + kBeside;
            if (column - kHalfWidth < kWall || column + kHalfWidth > Arena()->GetLevelSize().x - kWall)
                continue;
            std::optional<Ledge> head, below;
            for (const Ledge& ledge : ledges)
            {
                if (ledge == *goal || !ledge.Covers(column, kHalfWidth))
                    continue;
                if (ledge.top > goal->top + 1.0f && ledge.Bottom() < goal->top + kHeight + 4.0f)
                {
                    if (!head || ledge.top < head->top)
                        head = ledge;
                }
                else if (ledge.top > feet + 3.0f && ledge.top < goal->top - 1.0f && (!below || ledge.top < below->top))
                    below = ledge;
            }
            if (head)
            {
                if (!overhead)
                {
                    overhead = head;
                    overheadColumn = column;
                }
                continue;
            }
            if (below)
            {
                if (std::find(chain.begin(), chain.end(), *below) != chain.end())
                    continue;
                return Route(me, ledges, below, column, chain);
            }
            if (std::abs(me.at.x - column) > 4.0f)
                return {column, false};
            // Wait for a full tank on the ground before the climb.
            return {column, !me.grounded || Fuel(KeyboardId()) >= kFullTank};
        }
        // No room to step on from the side: over the platform above instead,
        // then off its end nearer the goal.
        if (overhead && std::find(chain.begin(), chain.end(), *overhead) == chain.end())
        {
            const float end = *overheadColumn < goal->left ? overhead->right - kHalfWidth : overhead->left + kHalfWidth;
            return Route(me, ledges, overhead, end, chain);
        }
        return {tx, true};
    }

    // Every frame: the keyboard's robot towards the ball, flying where the
    // plan says, hopping over whatever holds it up on the ground.
    Step FetchTheBall()
    {
        auto stuck = std::make_shared<int>(0);
        auto last = std::make_shared<float>(0.0f);
        auto jumping = std::make_shared<bool>(false);
        auto hop = std::make_shared<int>(0);
        return Steer(
            "the keyboard's player carries the ball",
            [this, stuck, last, jumping, hop]
            {
                const int32_t me = KeyboardId();
                const auto fighters = Fighters();
                const std::optional<glm::vec2> ball = Ball();
                if (!fighters.contains(me) || !ball)
                {
                    Drive({});
                    return;
                }
                const Fighter& f = fighters.at(me);
                const std::vector<Ledge> ledges = Ledges();
                const std::optional<Ledge> goal = Under(ledges, ball->x, ball->y, 0.0f);
                Plan plan = Route(f, ledges, goal, ball->x, {});
                // A platform in the way: a low one is jumped onto, one at
                // head height is left by the other end of the platform.
                const float feet = f.at.y - kFeet;
                if (const std::optional<Ledge> step = Blocked(ledges, f.at.x, plan.x, feet); f.grounded && step)
                {
                    const std::optional<Ledge> mine = Under(ledges, f.at.x, feet, kHalfWidth);
                    if (step->top < feet + kHeight * 0.6f)
                        plan.fly = true;
                    else if (mine)
                        plan.x = OffTheEnd(*mine, plan.x < f.at.x ? 1 : -1);
                }
                Moves moves;
                const float dx = plan.x - f.at.x;
                moves.left = dx < -3.0f;
                moves.right = dx > 3.0f;
                // Held up on the ground (the other robot, a step): hop.
                const bool wantsToMove = moves.left || moves.right;
                *stuck = f.grounded && wantsToMove && std::abs(f.at.x - *last) < 0.3f ? *stuck + 1 : 0;
                *last = f.at.x;
                if (*stuck > 12)
                    *hop = 20; // a whole jump, not a tap the jump cut shortens
                bool jump = plan.fly || *hop > 0;
                *hop = std::max(*hop - 1, 0);
                // A jump from the ground wants a fresh press.
                if (jump && f.grounded && *jumping)
                    jump = false;
                moves.jump = jump;
                *jumping = jump;
                Drive({{me, moves}});
            },
            [this] { return Carries(KeyboardId()); }, 15.0f);
    }

    // The C generator seeded for the given round before the tally lets the
    // players on: the level, the spawn points and the ball's tile of the
    // round follow from it. Foundry's lower left spawn point lies in a
    // pocket the robot's body cannot leave (the platforms around it leave
    // gaps lower than the robot is tall), so the rounds are dealt from seeds
    // whose spawns let the holder reach the ball.
    static Step DealTheNextRound(int round)
    {
        return {"seed the C generator for round " + std::to_string(round), [round](PlayerHands&, std::string&)
                {
                    std::srand(kSeed + static_cast<unsigned>(round));
                    return true;
                }};
    }

    // The tally's top text of the player's portrait.
    std::string TallyText(int32_t id) const
    {
        auto* tally = Top<ScoreTallyScene>();
        for (size_t k = 0; k < tally->records.size(); ++k)
            if (tally->records[k].id == id)
                return tally->world.GetComponent<CTextBox>(tally->GetPortraits()[k]->GetTopText()).text;
        return "(no portrait)";
    }
};

TEST_F(OddballMatchTest, TheBallsHolderWinsEveryRoundOnTimeAndTheWinnerSceneShowsThem)
{
    ASSERT_TRUE(Play(hands, ToTheOddballArena()));
    const int32_t holder = KeyboardId();
    const int32_t other = PadId(0);
    handsById[holder] = KeyboardHand();
    handsById[other] = PadHand(*pad);
    const Button accept = Key(SDL_SCANCODE_RETURN);

    for (int round = 1; round <= 3; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        if (round > 1)
            ASSERT_TRUE(Play(hands, {WaitForScene("Arena Scene"),
                                     WaitUntil(
                                         "the round ledges",
                                         [this] { return Arena() != nullptr && Arena()->IsRoundRunning(); }, 8.0f)}));
        ASSERT_NE(Mode(), nullptr);
        const std::optional<glm::vec2> ball = Ball();
        ASSERT_TRUE(ball.has_value()) << "a ball lies in the arena";
        std::printf("round %d on \"%s\": the ball at (%.1f, %.1f), the holder at (%.1f, %.1f)\n", round,
                    Arena()->GetTileMap()->name.c_str(), ball->x, ball->y, PlayerAt(true)->x, PlayerAt(true)->y);
        std::fflush(stdout); // a run stopped by its time limit still tells how far it came
        EXPECT_EQ(Counter(holder), ":25");
        EXPECT_EQ(Counter(other), ":25");

        ASSERT_TRUE(Play(hands, {FetchTheBall()}));
        Drive({});
        EXPECT_EQ(Mode()->holder, holder);
        EXPECT_FALSE(Ball().has_value()) << "the free ball is gone once carried";
        if (round == 1)
            Shot("01-pick-up");

        // The pad's robot stands where it spawned; the holder stands still.
        ASSERT_TRUE(Play(hands, {WaitUntil(
                                    "half the hold time has run",
                                    [this, holder] { return Mode()->holdTimers.at(holder) <= 12.5f; }, 15.0f)}));
        EXPECT_TRUE(Carries(holder));
        EXPECT_EQ(Counter(holder), Seconds(Mode()->holdTimers.at(holder)));
        EXPECT_NE(Counter(holder), ":25") << "the holder's panel counts down";
        EXPECT_EQ(Counter(other), ":25") << "time ledges only for the holder";
        if (round == 1)
            Shot("02-panels");

        ASSERT_TRUE(Play(hands, {WaitForScene("Score Tally Scene", 16.0f)}));
        // The tally keeps no score above the target (2): the third win
        // names the winner instead.
        EXPECT_EQ(Mode()->scores.at(holder).score, static_cast<uint32_t>(std::min(round, 2)))
            << "the round went to the holder";
        EXPECT_EQ(Mode()->scores.at(other).score, 0u);
        if (round == 3)
        {
            EXPECT_EQ(Top<ScoreTallyScene>()->winnerId, holder) << "the third round win wins the match";
            break;
        }

        ASSERT_TRUE(
            Play(hands, {WaitUntil("the tally waits for a player", [this]
                                   { return Top<ScoreTallyScene>() && Top<ScoreTallyScene>()->IsInputEnabled(); })}));
        EXPECT_EQ(Top<ScoreTallyScene>()->winnerId, -1);
        EXPECT_EQ(TallyText(holder), round == 1 ? "1 / 2" : "MATCH POINT");
        EXPECT_EQ(TallyText(other), "0 / 2");
        if (round == 1)
            Shot("03-tally", "OddballMatchTally");
        ASSERT_TRUE(Play(hands, {DealTheNextRound(round + 1), Hold(accept)}));
    }

    ASSERT_TRUE(Play(hands, {WaitForScene("Winner Scene", 8.0f),
                             WaitUntil("the winner scene lets a player continue", [this]
                                       { return Top<WinnerScene>() && Top<WinnerScene>()->IsInputEnabled(); })}));
    EXPECT_TRUE(WinnerScreenShows(
        {{holder, "P2", "the ball's holder, on the keyboard that joined second"}, {other, "P1", "the pad's player"}}));
    Shot("04-winner", "OddballMatchWinner");
}
} // namespace
