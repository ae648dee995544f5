#pragma once
// The hub of the front end: the title over a pulsing background, a column of
// rows bracketed by two flairs on the focused one, the version and the cursor.
// Every row covers the screen before it leaves; EXIT GAME and Back open the
// exit question above the menu, which then stays on the stack deaf (both
// scenes hear every device) until it is the top again and has been idle for
// the block length. Two hidden direction sequences open the small games.
//
// The rows are a table and their layout a function of the row index, so a
// screen that joins the front end is one more row.

#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Input/MappedInput.h"
#include "Game/UI/InputSequence.h"
#include "Game/UI/MenuSkeleton.h"
#include "Game/UI/UISelectableGroup.h"

#include <array>
#include <memory>
#include <string_view>

class UIGameVersion;
class UIVirtualCursor;

class GameMainMenuScene : public Scene<GameMainMenuScene>
{
  public:
    static constexpr float kInputBlockLength = 0.5f;
    static constexpr float kCursorDepth = 0.2f;

    enum class RowLeave
    {
        Replace,        // replace the stack with the row's scene
        CreditsReplace, // swap the menu music for the credits' first
        PushExitQuestion,
    };
    struct Row
    {
        const char* text;
        const char* entityName;
        std::string_view scene; // the registered name of the row's screen
        RowLeave leave;
    };
    static const std::array<Row, 6> kRows;

    // Signed screen height of row i's centre.
    static float RowY(int row) { return 0.05f - 0.18f * static_cast<float>(row); }

    // The two hidden sequences; they differ from their first step on.
    static const std::array<const char*, 8> kPongSequence;
    static const std::array<const char*, 8> kTicTacToeSequence;

    GameMainMenuScene();

    // Where every front-end screen returns: the stack replaced by a new menu.
    static void ReplaceAllWithNew();

    void HandleInput(const Input::MappedInput& input);
    void Update(float dt) override;

    bool IsInputBlocked() const { return m_inputBlocked; }
    bool IsLeaving() const { return m_skeleton.IsLeaving(); }
    const UISelectableGroup& GetButtons() const { return m_buttons; }
    X::Entity GetContextRoot() const { return m_contextRoot; }
    X::Entity GetFlairRoot() const { return m_flairRoot; }
    const UIGameVersion& GetVersion() const { return *m_version; }

  private:
    void BuildRow(X::Space& space, X::Entity entity, int index);
    void AcceptRow(int index);
    void OpenExitQuestion();
    void SetButtonsVisible(bool visible);

    X::Entity m_contextRoot = X::NullEntity;
    X::Entity m_flairRoot = X::NullEntity;
    X::Entity m_backgroundOverlay = X::NullEntity;
    UISelectableGroup m_buttons;
    bool m_firstSelect = true;
    MenuSkeleton<GameMainMenuScene> m_skeleton;
    InputSequence m_ticTacToeSequence;
    InputSequence m_pongSequence;
    float m_inputBlockTimer = kInputBlockLength;
    bool m_inputBlocked = false;
    std::shared_ptr<UIVirtualCursor> m_cursor;
    std::shared_ptr<UIGameVersion> m_version;
};
