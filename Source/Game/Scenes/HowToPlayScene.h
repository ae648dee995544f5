#pragma once
// Five instruction pages, one shown at a time, with a row of five radio
// buttons under them that tells which; Left and Right turn the pages round in
// a ring, and each page plays its own clip from the animation sheet, from its
// first frame every time the page comes back. Back returns to the main menu.

#include "Engine/Source/Core/CAnimation.h"
#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Input/MappedInput.h"
#include "Game/UI/MenuSkeleton.h"
#include "Game/UI/UISelectableGroup.h"

#include <array>
#include <memory>

class UIPrompt;
class UIVirtualCursor;

class HowToPlayScene : public Scene<HowToPlayScene>
{
  public:
    static constexpr int kPages = 5;
    static constexpr float kCursorDepth = 0.2f;
    // Every frame of a clip lasts the base time; its first and its last four
    // times as long (a one-frame clip's only frame is both).
    static constexpr int32_t kFrameMs = 20;
    static constexpr int32_t kEndFrameFactor = 4;

    HowToPlayScene();

    void HandleInput(const Input::MappedInput& input);
    void Update(float dt) override;

    // The clip of page `page`, as the library holds it.
    static CAnimation MakeClip(int page, int32_t textureIndex);

    const UISelectableGroup& GetPages() const { return m_pages; }
    const UISelectableGroup& GetRadios() const { return m_radios; }
    X::Entity GetContextRoot() const { return m_contextRoot; }
    X::Entity GetAnimation() const { return m_animation; }
    const CAnimation& GetClip(int page) const { return m_clips[static_cast<size_t>(page)]; }
    bool IsLeaving() const { return m_skeleton.IsLeaving(); }

  private:
    void BuildRadio(X::Space& space, X::Entity entity, int index);
    void ShowPage(int page, bool shown);

    MenuSkeleton<HowToPlayScene> m_skeleton;
    X::Entity m_contextRoot = X::NullEntity;
    UISelectableGroup m_pages;
    UISelectableGroup m_radios;
    X::Entity m_animation = X::NullEntity;
    std::array<CAnimation, kPages> m_clips{};
    std::shared_ptr<UIVirtualCursor> m_cursor;
    std::shared_ptr<UIPrompt> m_prompt;
};
