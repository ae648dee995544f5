#pragma once
// "ARE YOU SURE?" above the main menu, with NO focused: YES ends the program,
// NO or Back closes the question. It lies above the menu on every layer it
// draws, and ignores input while it slides in, so the press that opened it
// cannot also answer it.

#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Input/MappedInput.h"
#include "Game/UI/MenuSkeleton.h"

#include <glm/vec2.hpp>
#include <memory>

class UIVirtualCursor;

class ExitConfirmationScene : public Scene<ExitConfirmationScene>
{
  public:
    static constexpr float kTransitionDepth = 1.0f;
    static constexpr float kCursorDepth = 0.96f;
    static constexpr float kLayer = 0.95f;
    static constexpr glm::vec2 kPointerOffset{-70.0f, 0.0f};

    ExitConfirmationScene();

    void HandleInput(const Input::MappedInput& input);
    void Update(float dt) override;

    X::Entity GetContextRoot() const { return m_contextRoot; }
    X::Entity GetYes() const { return m_yes; }
    X::Entity GetNo() const { return m_no; }
    X::Entity GetPointer() const { return m_pointer; }

  private:
    void Close();

    MenuSkeleton<ExitConfirmationScene> m_skeleton;
    X::Entity m_contextRoot = X::NullEntity;
    X::Entity m_yes = X::NullEntity;
    X::Entity m_no = X::NullEntity;
    X::Entity m_pointer = X::NullEntity;
    std::shared_ptr<UIVirtualCursor> m_cursor;
};
