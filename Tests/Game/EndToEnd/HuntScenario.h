#pragma once
// The hunt: a fight that ends every deathmatch round by kills, whatever the
// mode. All the players make their way down to the floor (the fixture's
// steering), then the keyboard's player, the hunter, turns to the side where
// more of the others stand level with it and throws its sword, which flies
// through every player in its way; whoever it missed the hunter runs at and
// strikes, or, if it cannot walk up to them, throws at from where it stopped.
// The others stand still once on the floor, so a round ends with the
// hunter's kills alone, the fewest that end it.
//
// The kills are read from the game's own kill event (who was credited with
// whose death), so a story holds the tally to the kills that happened, not to
// the ones the script meant. Which levels and spawns the hunt handles depends
// on C `rand`'s seed as the arena is pushed; a story sows a fixed one there.

#include "Game/EndToEnd/MatchScenario.h"
#include "Game/EndToEnd/Screenshots.h"
#include "Game/Players/PlayerEvents.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace EndToEnd
{
// A kill as the game credited it (rounds count from 1).
struct Kill
{
    int32_t killer;
    int32_t victim;
    int round;
};

class HuntScenario : public MatchScenario
{
  protected:
    explicit HuntScenario(int pads) : MatchScenario(pads) {}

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
            +[](HuntScenario* self, X::EntityRef, X::EntityRef victim, int32_t killerId)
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

    // The C generator sown with `seed`, so that the level and the spawns of
    // the arena pushed next follow from it.
    static Step SowSeed(unsigned seed)
    {
        return {"sow the seed " + std::to_string(seed), [seed](PlayerHands&, std::string&)
                {
                    std::srand(seed);
                    return true;
                }};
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
    // alone stands). A stalled descent or fight leaves a picture and names
    // where everyone stood.
    std::vector<Step> Fight(std::string what, std::function<bool()> done = {}, float seconds = 10.0f)
    {
        if (!done)
            done = [this] { return AlivePrey() == 0; };
        Step toTheFloor = AllToTheFloor();
        toTheFloor.run = [this, run = toTheFloor.run](PlayerHands& playing, std::string& why)
        {
            if (run(playing, why))
                return true;
            why += "; " + Positions();
            shots->Take("not all on the floor");
            return false;
        };
        return {
            toTheFloor,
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

    // The kills credited to each player so far; a death by one's own hand
    // (a fall, a hazard) credits nobody.
    std::map<int32_t, uint32_t> KillsBy() const
    {
        std::map<int32_t, uint32_t> by;
        for (const Kill& kill : kills)
            if (kill.killer != kill.victim)
                ++by[kill.killer];
        return by;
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

    std::optional<Screenshots> shots;
    int32_t hunter = -1;
    std::vector<Kill> kills;
    Delegate::EventHandle killHandle;
    int frames = 0;
    std::chrono::steady_clock::time_point started;
};
} // namespace EndToEnd
