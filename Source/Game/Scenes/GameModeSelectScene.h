#pragma once
// The list of game modes, one button per catalogue row, with the focused
// mode's description below. A mode button covers the screen and only then
// asks for the mode, which the holder installs at the end of that frame
// (taking this scene off with the rest of the stack). Back returns to the main
// menu; pressed during a mode's exit it still wins, as the last stored leave
// step is the one that runs.

#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Input/MappedInput.h"
#include "Game/UI/MenuSkeleton.h"
#include "Game/UI/UISelectableGroup.h"

#include <memory>
#include <string>
#include <vector>

class UIPrompt;
class UIVirtualCursor;

class GameModeSelectScene : public Scene<GameModeSelectScene>
{
  public:
    static constexpr float kCursorDepth = 0.1f;
    // The buttons hang under their root, one below the other.
    static constexpr float kButtonSpacing = 40.0f;

    struct Row
    {
        std::string text;
        std::string description;
        int mode;
    };

    GameModeSelectScene();

    void HandleInput(const Input::MappedInput& input);
    void Update(float dt) override;

    const std::vector<Row>& GetRows() const { return m_rows; }
    const UISelectableGroup& GetButtons() const { return m_buttons; }
    X::Entity GetContextRoot() const { return m_contextRoot; }
    X::Entity GetDescription() const { return m_description; }
    X::Entity GetHighlight() const { return m_highlight; }
    bool IsLeaving() const { return m_skeleton.IsLeaving(); }

  private:
    void BuildButton(X::Space& space, X::Entity entity, int index);
    void Back();

    std::vector<Row> m_rows;
    X::Entity m_contextRoot = X::NullEntity;
    X::Entity m_description = X::NullEntity;
    X::Entity m_buttonsRoot = X::NullEntity;
    X::Entity m_highlight = X::NullEntity;
    X::Entity m_backgroundOverlay = X::NullEntity;
    MenuSkeleton<GameModeSelectScene> m_skeleton;
    UISelectableGroup m_buttons;
    std::shared_ptr<UIVirtualCursor> m_cursor;
    std::shared_ptr<UIPrompt> m_prompt;
};
