#pragma once
// The fixture of a match scenario: the game's own start-up on a copy of the
// asset tree with its own save folder, the keyboard behind a fake key state,
// one to three virtual pads, the frame step fixed at 1/60 s and `rand`
// seeded. The way from the intro to a running arena with the pad and the
// keyboard joined is one table, for the scenarios that play a round. One
// scenario per test program: the engine is built once per process.
//
// Each player's controls on its device are a Hand; what a scenario reads of
// the fighters each frame (where they stand, whether they hold their sword)
// is a Fighter, and the deaths of every round are written down after every
// frame, so a scenario can hold the score tally to the kills it saw.

#include "Engine/Renderer/Support/GpuTest.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Game/EndToEnd/Script.h"
#include "Game/Match/ArenaScene.h"
#include "Game/Match/ControlsScene.h"
#include "Game/Match/PlayerSelectScene.h"
#include "Game/Match/WinnerScene.h"
#include "Game/Players/CHealth.h"
#include "Game/Players/CPlayer.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/Support/GoldenImage.h"
#include "Game/Rendering/Support/SceneCapture.h"
#include "Game/UI/UIPlayerPortrait.h"
#include "Support/TestSupport.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace EndToEnd
{
using namespace Script;

inline constexpr float kFrame = 1.0f / 60.0f;
inline constexpr unsigned kSeed = 4100;

// One player's controls: the arena's moves and the menus' keys on its device.
struct Hand
{
    Button jump, left, right, crouch, attack, throwSword;
    Button accept, back, up, down, menuLeft, menuRight, start;
};

inline Hand KeyboardHand()
{
    return {Key(SDL_SCANCODE_W),  Key(SDL_SCANCODE_A),    Key(SDL_SCANCODE_D),      Key(SDL_SCANCODE_S),
            Key(SDL_SCANCODE_J),  Key(SDL_SCANCODE_K),    Key(SDL_SCANCODE_RETURN), Key(SDL_SCANCODE_BACKSPACE),
            Key(SDL_SCANCODE_UP), Key(SDL_SCANCODE_DOWN), Key(SDL_SCANCODE_LEFT),   Key(SDL_SCANCODE_RIGHT),
            Key(SDL_SCANCODE_P)};
}

inline Hand PadHand(VirtualController& pad)
{
    const auto b = [&pad](SDL_GameControllerButton button) { return Pad(pad, button); };
    return {b(SDL_CONTROLLER_BUTTON_A),         b(SDL_CONTROLLER_BUTTON_DPAD_LEFT), b(SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
            b(SDL_CONTROLLER_BUTTON_DPAD_DOWN), b(SDL_CONTROLLER_BUTTON_X),         b(SDL_CONTROLLER_BUTTON_Y),
            b(SDL_CONTROLLER_BUTTON_A),         b(SDL_CONTROLLER_BUTTON_B),         b(SDL_CONTROLLER_BUTTON_DPAD_UP),
            b(SDL_CONTROLLER_BUTTON_DPAD_DOWN), b(SDL_CONTROLLER_BUTTON_DPAD_LEFT), b(SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
            b(SDL_CONTROLLER_BUTTON_START)};
}

// What a player sees of one fighter on the screen.
struct Fighter
{
    glm::vec2 at{0.0f};
    glm::vec2 velocity{0.0f};
    bool grounded = false;
    bool hasSword = false;
    bool dead = false;
    bool invulnerable = false;
    int32_t health = 0;
    int32_t facing = 1;
};

// The arena moves a fighter wants this frame.
struct Moves
{
    bool left = false, right = false, jump = false, crouch = false, attack = false, throwSword = false;
};

// One place on the winner screen, best first: the player ranked there, the
// label over its portrait ("P1" for whoever joined first) and who that is in
// the story, for the failure message.
struct Placing
{
    int32_t id = -1;
    std::string label;
    std::string who;
};

// A death seen in a round (rounds count from 1).
struct Death
{
    int round = 0;
    int32_t victim = -1;
};

class MatchScenario : public GpuTest::Test
{
  protected:
    // With `pads` virtual pads (1 to 3), all plugged in before the first frame.
    explicit MatchScenario(int pads = 1) : padCount(pads) {}

    void SetUp() override
    {
        PlayerHands::PrepareProgramFolder(root);
        Game::Startup(game);
        hands.InstallKeyboard();
        pad = std::make_unique<VirtualController>();
        for (int i = 1; i < padCount; ++i)
            morePads.push_back(std::make_unique<VirtualController>());
        game.engine->fixedDeltaTime = kFrame;
        std::srand(kSeed);
        hands.watch = [this] { NoteDeaths(); };
    }

    void TearDown() override
    {
        hands.watch = nullptr;
        morePads.clear();
        pad.reset();
        if (!shutDown)
            Game::Shutdown(game);
    }

    // The program's own end (the window closed), after which the save folder
    // holds what it wrote at exit.
    void ShutDown()
    {
        hands.watch = nullptr;
        Game::Shutdown(game);
        shutDown = true;
    }

    // Pad i (0 is `pad`).
    VirtualController& PadAt(int i) { return i == 0 ? *pad : *morePads.at(static_cast<size_t>(i - 1)); }

    int32_t PadId(int i)
    {
        auto& input = *static_cast<Input::WindowsInputManager*>(Input::InputManager::Get());
        return input.FindControllerSlot(PadAt(i).InstanceId());
    }

    bool AllPadsOpen()
    {
        for (int i = 0; i < padCount; ++i)
            if (!hands.Opened(PadAt(i)))
                return false;
        return true;
    }

    // The fighters standing in the arena by player id.
    std::map<int32_t, Fighter> Fighters() const
    {
        std::map<int32_t, Fighter> fighters;
        ArenaScene* arena = Arena();
        if (arena == nullptr)
            return fighters;
        X::Internal::Query<CPlayer, CTransform>::ForEach(arena->world,
                                                         [&](X::Entity entity, CPlayer& player, CTransform& transform)
                                                         {
                                                             Fighter& f = fighters[player.playerId];
                                                             f.at = transform.GetPosition();
                                                             f.hasSword = player.hasSword;
                                                             f.dead = player.isDead;
                                                             f.facing = player.facing;
                                                             if (arena->world.HasComponent<CPhysics>(entity))
                                                             {
                                                                 const CPhysics& body =
                                                                     arena->world.GetComponent<CPhysics>(entity);
                                                                 f.velocity = body.GetVelocity();
                                                                 f.grounded = body.IsGrounded();
                                                             }
                                                             if (arena->world.HasComponent<CHealth>(entity))
                                                             {
                                                                 const CHealth& health =
                                                                     arena->world.GetComponent<CHealth>(entity);
                                                                 f.health = health.health;
                                                                 f.invulnerable = health.invulnerable;
                                                             }
                                                         });
        return fighters;
    }

    // Sets each hand's arena buttons to the moves wanted this frame; a hand
    // not named lets go of everything. Only changes reach the devices.
    void Drive(const std::map<int32_t, Moves>& wanted)
    {
        for (auto& [id, hand] : handsById)
        {
            const auto found = wanted.find(id);
            const Moves moves = found != wanted.end() ? found->second : Moves{};
            Moves& was = held[id];
            const auto set = [&](const Button& button, bool now, bool& before)
            {
                if (now != before)
                    button.Set(hands, now);
                before = now;
            };
            set(hand.left, moves.left, was.left);
            set(hand.right, moves.right, was.right);
            set(hand.jump, moves.jump, was.jump);
            set(hand.crouch, moves.crouch, was.crouch);
            set(hand.attack, moves.attack, was.attack);
            set(hand.throwSword, moves.throwSword, was.throwSword);
        }
    }

    // The presented image of this moment, kept in the scenario's output
    // folder under `name`; compared with the golden of that name when one
    // is given.
    void Shot(const std::string& name, const std::string& golden = {}, Golden::Tolerance tolerance = {2, 0})
    {
        if (grabber == nullptr)
            grabber = static_cast<SceneCapture::FrameGrabber*>(
                game.engine->AddRenderingContext(new SceneCapture::FrameGrabber(*game.engine)));
        Game::Render(game);
        const Golden::Pixels frame = grabber->LastFrame();
        Golden::WritePng(OutputFolder() / (name + ".png"), frame);
        if (!golden.empty())
            EXPECT_TRUE(Golden::MatchesGolden(frame, golden, tolerance));
    }
    Step ShotStep(const std::string& name, const std::string& golden = {}, Golden::Tolerance tolerance = {2, 0})
    {
        return {"take the picture \"" + name + "\"", [this, name, golden, tolerance](PlayerHands&, std::string&)
                {
                    Shot(name, golden, tolerance);
                    return true;
                }};
    }

    // $KORVANE_BINARY_DIR/Scenarios/<suite>.<test>, else under the temporary folder.
    static std::filesystem::path OutputFolder()
    {
        const char* binary = std::getenv("KORVANE_BINARY_DIR");
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        return std::filesystem::path(binary != nullptr ? binary : std::filesystem::temp_directory_path().string()) /
               "Scenarios" / (std::string(info->test_suite_name()) + "." + info->name());
    }

    // After every frame: a fighter of this round gone from the arena, or
    // marked dead, died.
    void NoteDeaths()
    {
        ArenaScene* arena = Arena();
        if (arena == nullptr)
        {
            inRound = false;
            return;
        }
        std::map<int32_t, Fighter> now = Fighters();
        if (!inRound)
        {
            inRound = true;
            ++round;
            standing.clear();
        }
        for (const auto& [id, fighter] : now)
            if (!fighter.dead)
                standing.insert(id);
        for (auto it = standing.begin(); it != standing.end();)
        {
            const auto found = now.find(*it);
            if (found == now.end() || found->second.dead)
            {
                deaths.push_back({round, *it});
                it = standing.erase(it);
            }
            else
                ++it;
        }
    }

    template <typename T> T* Top() const { return dynamic_cast<T*>(game.engine->sceneManager.GetTopScene()); }

    // The winner screen on top ranks exactly the players of `order`, best
    // first, each portrait reading its place ("1ST", "2ND", ...) under it and
    // its player's label over it. A failure names every place that differs.
    testing::AssertionResult WinnerScreenShows(const std::vector<Placing>& order) const
    {
        static constexpr std::array<const char*, 4> kPlaces = {"1ST", "2ND", "3RD", "4TH"};
        const WinnerScene* winner = Top<WinnerScene>();
        if (winner == nullptr)
            return testing::AssertionFailure()
                   << "no winner screen on top; the top scene is \"" << TopSceneName(*game.engine) << "\"";
        if (order.size() > kPlaces.size())
            return testing::AssertionFailure()
                   << "the story wants " << order.size() << " places; the screen has " << kPlaces.size() << " at most";
        if (winner->rows.size() != order.size() || winner->GetPortraits().size() != order.size())
            return testing::AssertionFailure()
                   << "the winner screen ranks " << winner->rows.size() << " players with "
                   << winner->GetPortraits().size() << " portraits, wanted " << order.size();
        const auto text = [winner](X::Entity entity) { return winner->world.GetComponent<CTextBox>(entity).text; };
        std::ostringstream wrong;
        for (size_t place = 0; place < order.size(); ++place)
        {
            const Placing& wanted = order[place];
            const int32_t id = winner->rows[place].id;
            const std::string over = text(winner->GetPortraits()[place]->GetTopText());
            const std::string under = text(winner->GetPortraits()[place]->GetBottomText());
            if (id != wanted.id || over != wanted.label || under != kPlaces[place])
                wrong << "; " << kPlaces[place] << " should be " << wanted.who << " (player " << wanted.id << ") as \""
                      << wanted.label << "\" over \"" << kPlaces[place] << "\", but is player " << id << " as \""
                      << over << "\" over \"" << under << "\"";
        }
        if (wrong.tellp() == 0)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the winner screen's places differ" << wrong.str();
    }
    Step ExpectTheWinnerScreen(std::string what, std::vector<Placing> order) const
    {
        return {"expect " + std::move(what), [this, order = std::move(order)](PlayerHands&, std::string& why)
                {
                    const testing::AssertionResult shown = WinnerScreenShows(order);
                    if (!shown)
                        why = shown.message();
                    return static_cast<bool>(shown);
                }};
    }

    ArenaScene* Arena() const
    {
        for (IScene* scene : game.engine->sceneManager.GetStack())
            if (auto* arena = dynamic_cast<ArenaScene*>(scene))
                return arena;
        return nullptr;
    }

    int32_t KeyboardId() const
    {
        return static_cast<Input::WindowsInputManager*>(Input::InputManager::Get())->GetKeyboardDeviceId();
    }

    // Where the live player of the keyboard (or else of the pad) stands.
    std::optional<glm::vec2> PlayerAt(bool keyboard) const
    {
        std::optional<glm::vec2> at;
        ArenaScene* arena = Arena();
        if (arena == nullptr)
            return at;
        X::Internal::Query<CPlayer, CTransform>::ForEach(arena->world,
                                                         [&](X::Entity, CPlayer& player, CTransform& transform)
                                                         {
                                                             if ((player.playerId == KeyboardId()) == keyboard)
                                                                 at = transform.GetPosition();
                                                         });
        return at;
    }

    // From the intro, skipped card by card with Accept, to the main menu
    // ready for input (its 0.2 s enter slide over), START GAME focused.
    std::vector<Step> ToTheMainMenu()
    {
        const Button enter = Key(SDL_SCANCODE_RETURN);
        return {
            WaitForScene("Intro Scene"),
            WaitUntil("the pad is open", [this] { return hands.Opened(*pad); }),
            Wait(5),
            Hold(enter), Hold(enter), Hold(enter), Hold(enter), // through the intro's cards
            WaitForScene("Game Main Menu Scene"),
            Wait(15),
        };
    }

    // From the intro to a running round of the mode on the given row of the
    // mode select: the pad joins first, the keyboard second, both ready up,
    // the keyboard passes the controls.
    std::vector<Step> ToTheArena(int modeRow)
    {
        const Button enter = Key(SDL_SCANCODE_RETURN);
        const Button padA = Pad(*pad, SDL_CONTROLLER_BUTTON_A);
        std::vector<Step> steps = ToTheMainMenu();
        steps.insert(steps.end(), {
                                      Hold(enter), // START GAME
                                      WaitForScene("GameMode Select Scene"),
                                      Wait(50),
                                  });
        for (int row = 0; row < modeRow; ++row)
            steps.push_back(Hold(Key(SDL_SCANCODE_DOWN)));
        const std::vector<Step> rest = {
            Hold(enter),
            WaitForScene("Player Select Scene"),
            Wait(50),
            Hold(padA), // the pad joins
            Hold(enter), // the keyboard joins
            Expect("the keyboard has a panel",
                   [this]
                   {
                       auto* select = dynamic_cast<PlayerSelectScene*>(game.engine->sceneManager.GetTopScene());
                       return select != nullptr && select->FindPanel(KeyboardId()) != nullptr;
                   }),
            Hold(padA), // READY
            Hold(enter), // READY
        };
        steps.insert(steps.end(), rest.begin(), rest.end());
        const std::vector<Step> controls = PassTheControls();
        steps.insert(steps.end(), controls.begin(), controls.end());
        steps.insert(steps.end(),
                     {
                         WaitUntil("both players stand in the arena",
                                   [this] { return PlayerAt(true) && PlayerAt(false); }),
                         WaitUntil(
                             "the round runs", [this] { return Arena() != nullptr && Arena()->IsRoundRunning(); },
                             8.0f),
                     });
        return steps;
    }

    // Where a standing fighter's feet are on the level's floor: the lowest
    // spawn point, with some height for the body.
    float FloorTop() const
    {
        float lowest = 1e9f;
        for (const Tiles::SpawnPoint& spawn : Arena()->GetPlayerManager().spawnPoints)
            lowest = std::min(lowest, spawn.point.y);
        return lowest + 30.0f;
    }
    bool OnTheFloor(const Fighter& f) const { return f.grounded && f.at.y < FloorTop(); }

    // Every fighter runs towards the middle until it walks off its platform,
    // and on over the ones below, to the floor; one that lands on another's
    // head is let down by the one below stepping aside.
    Step AllToTheFloor()
    {
        auto heading = std::make_shared<std::map<int32_t, int>>();
        auto stuck = std::make_shared<std::map<int32_t, int>>();
        auto last = std::make_shared<std::map<int32_t, float>>();
        return Steer(
            "everyone stands on the floor",
            [this, heading, stuck, last]
            {
                std::map<int32_t, Moves> wanted;
                const std::map<int32_t, Fighter> fighters = Fighters();
                for (const auto& [id, f] : fighters)
                {
                    if (OnTheFloor(f))
                    {
                        // Someone landed on this one's head: step out from
                        // under it, towards the middle.
                        for (const auto& [other, o] : fighters)
                            if (other != id && !OnTheFloor(o) && std::abs(o.at.x - f.at.x) < 40.0f &&
                                o.at.y > f.at.y && o.at.y < f.at.y + 60.0f)
                            {
                                const bool leftHalf = f.at.x < Arena()->GetLevelSize().x / 2.0f;
                                wanted[id].right = leftHalf;
                                wanted[id].left = !leftHalf;
                            }
                        continue;
                    }
                    if (!heading->contains(id))
                        (*heading)[id] = f.at.x < Arena()->GetLevelSize().x / 2.0f ? 1 : -1;
                    // Stuck against a wall, or on a ledge that runs on too
                    // long (another fighter's head, a platform with walls):
                    // turn round.
                    const bool still = f.grounded && std::abs(f.at.x - (*last)[id]) < 0.5f;
                    (*stuck)[id] = still ? (*stuck)[id] + 8 : (*stuck)[id] + 1;
                    if ((*stuck)[id] > 160)
                    {
                        (*heading)[id] = -(*heading)[id];
                        (*stuck)[id] = 0;
                    }
                    (*last)[id] = f.at.x;
                    wanted[id].left = (*heading)[id] < 0;
                    wanted[id].right = (*heading)[id] > 0;
                }
                Drive(wanted);
            },
            [this]
            {
                const auto fighters = Fighters();
                for (const auto& [id, f] : fighters)
                    if (!OnTheFloor(f))
                        return false;
                return true;
            },
            10.0f);
    }

    // The fighters from left to right.
    std::vector<int32_t> LeftToRight() const
    {
        std::vector<std::pair<float, int32_t>> order;
        for (const auto& [id, f] : Fighters())
            order.push_back({f.at.x, id});
        std::sort(order.begin(), order.end());
        std::vector<int32_t> ids;
        for (const auto& [x, id] : order)
            ids.push_back(id);
        return ids;
    }

    bool Alive(int32_t id) const
    {
        const auto fighters = Fighters();
        const auto found = fighters.find(id);
        return found != fighters.end() && !found->second.dead;
    }

    // A button pressed on one frame and let go on the next, again and again.
    bool Pulse() { return (++pulse % 4) == 0; }

    // Moves that bring `me` face to face with `target`: run until within
    // `reach`, back off when closer than `gap` (a blade swings in front),
    // then turn to it and stand.
    static Moves Approach(const Fighter& me, const Fighter& target, float reach, float gap = 0.0f)
    {
        Moves moves;
        const float dx = target.at.x - me.at.x;
        const bool towards = std::abs(dx) > reach || !Facing(me, target);
        const bool away = std::abs(dx) < gap;
        if (away)
        {
            moves.left = dx >= 0.0f;
            moves.right = dx < 0.0f;
        }
        else if (towards)
        {
            moves.left = dx < 0.0f;
            moves.right = dx > 0.0f;
        }
        return moves;
    }
    static bool Facing(const Fighter& me, const Fighter& target) { return (target.at.x < me.at.x) == (me.facing < 0); }

    // The run's seed again: how many frames SDL takes to open the pads
    // varies, and the draws of the menus before must not move the level,
    // the spawns or the rain that follow.
    static Step Reseed()
    {
        return {"seed the C generator again", [](PlayerHands&, std::string&)
                {
                    std::srand(kSeed);
                    return true;
                }};
    }

    // On the pause menu: EXIT TO MENU, then CONFIRM. The match ends and a new
    // one of the mode starts at the player select (or, in a test play, the
    // editor comes back).
    static std::vector<Step> ExitThroughThePauseMenu(const std::string& next = "Player Select Scene")
    {
        const Button down = Key(SDL_SCANCODE_DOWN);
        const Button enter = Key(SDL_SCANCODE_RETURN);
        return {
            Wait(30),
            Hold(down), // CONTROLS
            Hold(down), // EXIT TO MENU
            Hold(enter),
            Wait(10),
            Hold(down), // KEEP PLAYING to CONFIRM
            Hold(enter),
            WaitForScene(next, 5.0f),
        };
    }

    // From the controls scene's arrival to the arena's: the picture fades in,
    // the keyboard passes it.
    std::vector<Step> PassTheControls()
    {
        return {
            WaitForScene("Controls Scene"),
            WaitUntil("the controls picture has faded in",
                      [this]
                      {
                          auto* controls = dynamic_cast<ControlsScene*>(game.engine->sceneManager.GetTopScene());
                          return controls != nullptr && controls->IsReady();
                      }),
            Hold(Key(SDL_SCANCODE_RETURN)),
            WaitForScene("Arena Scene"),
        };
    }
    TestSupport::TempDir root{"korvane-e2e-match"};
    Game game{};
    PlayerHands hands{game};
    int padCount = 1;
    std::unique_ptr<VirtualController> pad; // plugged in before the first frame
    std::vector<std::unique_ptr<VirtualController>> morePads;
    bool shutDown = false;
    SceneCapture::FrameGrabber* grabber = nullptr;

    // The hand of each joined player id, filled by the scenario; what each
    // hand holds down now.
    std::map<int32_t, Hand> handsById;
    std::map<int32_t, Moves> held;

    int pulse = 0;
    int round = 0; // the rounds begun so far
    bool inRound = false;
    std::set<int32_t> standing;
    std::vector<Death> deaths;
};
} // namespace EndToEnd
