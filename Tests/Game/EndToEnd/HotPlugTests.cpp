// Pads plugged and unplugged while the real program runs, each story from its
// own start-up. Mid-round, the pad's player stands frozen while its pad is
// out (the keyboard's player plays on, the match marks the player absent)
// and plays again once the pad is back in the same slot. At the player
// select, with every input slot taken, one more pad is turned away, and a
// pad beyond the four panels joins nothing; unplugging a joined pad frees its
// panel at once and gives its slot to the pad that was turned away, which
// then joins on the freed panel.

#include "Game/EndToEnd/MatchScenario.h"
#include "Game/EndToEnd/Screenshots.h"
#include "Game/Match/GameModeHolder.h"
#include "Game/Match/KorvaneGameMode.h"
#include "Game/Match/UIPlayerSelect.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>

namespace
{
using namespace EndToEnd;

class HotPlugScenario : public MatchScenario
{
  protected:
    void SetUp() override
    {
        MatchScenario::SetUp();
        shots = std::make_unique<Screenshots>(game);
    }

    Input::WindowsInputManager& Input() const
    {
        return *static_cast<Input::WindowsInputManager*>(Input::InputManager::Get());
    }

    int32_t SlotOf(const VirtualController& controller) const
    {
        return Input().FindControllerSlot(controller.InstanceId());
    }

    // The match's record of the player of `device`; null while there is none.
    const PlayerInfo* Record(int32_t device) const
    {
        auto* mode = dynamic_cast<KorvaneGameMode*>(game.engine->gameModeHolder->GetCurrentMode());
        if (mode == nullptr)
            return nullptr;
        for (const PlayerInfo& player : mode->players)
            if (player.id == device)
                return &player;
        return nullptr;
    }

    PlayerSelectScene* Select() const
    {
        return dynamic_cast<PlayerSelectScene*>(game.engine->sceneManager.GetTopScene());
    }

    // The slot of the panel `device` has joined; -1 for none.
    int PanelOf(int32_t device) const
    {
        const UIPlayerSelect* panel = Select() != nullptr ? Select()->FindPanel(device) : nullptr;
        return panel != nullptr ? panel->GetSlot() : -1;
    }

    static Step Unplug(std::unique_ptr<VirtualController>& controller)
    {
        return {"unplug a pad", [&controller](PlayerHands&, std::string&)
                {
                    controller.reset();
                    return true;
                }};
    }

    static Step PlugIn(std::unique_ptr<VirtualController>& controller)
    {
        return {"plug in a pad", [&controller](PlayerHands&, std::string&)
                {
                    controller = std::make_unique<VirtualController>();
                    return true;
                }};
    }

    std::unique_ptr<Screenshots> shots;
};

using HotPlugTest = HotPlugScenario;

TEST_F(HotPlugTest, APadUnpluggedMidRoundFreezesItsPlayerAndPluggedBackResumesIt)
{
    ASSERT_TRUE(Play(hands, ToTheArena(0)));
    const int32_t padId = SlotOf(*pad);
    const float middle = Arena()->GetLevelSize().x / 2.0f;
    // Spawn points are dealt at random: each runs towards the level's middle.
    const auto inwards = [&](bool keyboard)
    {
        const bool leftOfMiddle = PlayerAt(keyboard)->x < middle;
        return keyboard ? Key(leftOfMiddle ? SDL_SCANCODE_D : SDL_SCANCODE_A)
                        : Pad(*pad, leftOfMiddle ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    };
    glm::vec2 padAt{}, keyboardAt{};
    const auto note = [&]
    {
        padAt = *PlayerAt(false);
        keyboardAt = *PlayerAt(true);
        return true;
    };
    const auto padMoved = [&] { return std::abs(PlayerAt(false)->x - padAt.x) > 8.0f; };
    const auto keyboardMoved = [&] { return std::abs(PlayerAt(true)->x - keyboardAt.x) > 8.0f; };

    const Button padRun = inwards(false);
    ASSERT_TRUE(Play(hands,
                     {
                         Expect("the pad's player is present", [&] { return Record(padId) && Record(padId)->present; }),
                         Expect("positions noted", note),
                         Press(padRun),
                         WaitUntil("the pad's player runs", padMoved, 2.0f),
                         // Out while the direction is held down.
                         Unplug(pad),
                         WaitUntil(
                             "the match marks the pad's player absent",
                             [&] { return Record(padId) != nullptr && !Record(padId)->present; }, 0.5f),
                         Expect("positions noted", note),
                         Wait(60),
                         Expect("the pad's player stood still for a second",
                                [&] { return std::abs(PlayerAt(false)->x - padAt.x) < 0.5f; }),
                         shots->Shot("pad unplugged mid-round"),
                     }));
    const Button keyboardRun = inwards(true);
    ASSERT_TRUE(Play(
        hands,
        {
            Press(keyboardRun),
            WaitUntil("the keyboard's player plays on", keyboardMoved, 2.0f),
            Release(keyboardRun),
            Expect("the pad's player is still where it stood",
                   [&] { return std::abs(PlayerAt(false)->x - padAt.x) < 0.5f; }),
            PlugIn(pad),
            WaitUntil(
                "the pad is open again", [&] { return hands.Opened(*pad); }, 1.0f),
            Expect("the pad is back in its slot", [&] { return SlotOf(*pad) == padId; }),
            Expect("the match marks the pad's player present again",
                   [&] { return Record(padId) && Record(padId)->present; }),
            Expect("the player stood still until now", [&] { return std::abs(PlayerAt(false)->x - padAt.x) < 0.5f; }),
        }));
    const Button padRunAgain = inwards(false);
    ASSERT_TRUE(Play(hands, {
                                Press(padRunAgain),
                                WaitUntil("the pad's player runs again", padMoved, 2.0f),
                                Release(padRunAgain),
                                shots->Shot("pad plugged back in"),
                            }));
}

TEST_F(HotPlugTest, APadBeyondTheSlotsIsTurnedAwayAndTakesTheSlotAPadFrees)
{
    // With the keyboard and these every input slot is taken.
    std::array<std::unique_ptr<VirtualController>, 4> more;
    for (auto& controller : more)
        controller = std::make_unique<VirtualController>();
    std::unique_ptr<VirtualController> late;
    const int32_t keyboard = KeyboardId();
    int32_t firstPad = -1;
    const auto joined = [this](size_t count)
    {
        return Expect(std::to_string(count) + " panels are taken",
                      [this, count] { return Select() && Select()->GetJoinedCount() == count; });
    };

    std::vector<Step> steps = ToTheMainMenu();
    const std::vector<Step> rest = {
        WaitUntil("every pad is open",
                  [&]
                  {
                      for (auto& controller : more)
                          if (!hands.Opened(*controller))
                              return false;
                      return true;
                  }),
        Hold(Key(SDL_SCANCODE_RETURN)), // START GAME
        WaitForScene("GameMode Select Scene"),
        Wait(30),
        Hold(Key(SDL_SCANCODE_RETURN)), // Classic
        WaitForScene("Player Select Scene"),
        Wait(30),
        Hold(Key(SDL_SCANCODE_RETURN)),
        Hold(Pad(*pad, SDL_CONTROLLER_BUTTON_A)),
        Hold(Pad(*more[0], SDL_CONTROLLER_BUTTON_A)),
        Hold(Pad(*more[1], SDL_CONTROLLER_BUTTON_A)),
        joined(4),
        Expect("they joined in slot order",
               [&]
               {
                   firstPad = SlotOf(*pad);
                   return PanelOf(keyboard) == 0 && PanelOf(firstPad) == 1 && PanelOf(SlotOf(*more[0])) == 2 &&
                          PanelOf(SlotOf(*more[1])) == 3;
               }),
        // A fifth player finds no panel.
        Hold(Pad(*more[2], SDL_CONTROLLER_BUTTON_A)),
        joined(4),
        Expect("the fifth pad has no panel", [&] { return PanelOf(SlotOf(*more[2])) == -1; }),
        // One pad more than there are slots.
        PlugIn(late),
        Wait(10),
        Expect("the pad beyond the slots is turned away", [&] { return !hands.Opened(*late); }),
        shots->Matches("four panels taken, a pad turned away", "PlayerSelectFull"),
        // The second panel's pad goes.
        Unplug(pad),
        Wait(2),
        Expect("its panel is free at once",
               [&] { return PanelOf(firstPad) == -1 && Select()->GetPanels()[1]->GetState() == 0; }),
        joined(3),
        WaitUntil(
            "the turned-away pad takes the freed slot", [&] { return hands.Opened(*late); }, 0.5f),
        Expect("in the slot the unplugged pad held", [&] { return SlotOf(*late) == firstPad; }),
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    ASSERT_TRUE(Play(hands, steps));
    ASSERT_TRUE(Play(hands,
                     {
                         Hold(Pad(*late, SDL_CONTROLLER_BUTTON_A)),
                         joined(4),
                         Expect("the late pad joins on the freed panel", [&] { return PanelOf(SlotOf(*late)) == 1; }),
                         Wait(20),
                         shots->Matches("the late pad on the freed panel", "PlayerSelectLateJoin"),
                     }));
}
} // namespace
